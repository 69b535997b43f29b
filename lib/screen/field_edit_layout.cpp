// Field editor: the text at the end of an edit (point alignment, trimming,
// the layout of numbers in E6h and F3h positions).
#include "screen/field_edit_internal.h"

#include <cstdint>

namespace {

bool is_number_position(uint8_t pic) { return pic == PIC_FLOAT || pic == PIC_SIGNED; }
bool is_digit(uint8_t ch) { return ch >= '0' && ch <= '9'; }

// Cuts the run of empty placeholders at the end; inner empty ones become
// spaces.  Returns the length.
int trim_text(FieldText& f) {
    int len = f.n;
    while (len > 0 && pic_is_placeholder(f.pic[len - 1]) && f.text[len - 1] == 0) --len;
    for (int i = 0; i < len; ++i)
        if (f.text[i] == 0) f.text[i] = ' ';
    f.text[len] = 0;
    return len;
}

// A literal between two number positions is blanked unless digits stand on
// both sides.  The decimal point itself stays while a digit stands on
// either side, so that ".5" keeps its value.
void blank_separators(FieldText& f, int len) {
    for (int i = 0; i < len; ++i) {
        if (pic_is_placeholder(f.pic[i])) continue;
        int l = field_previous_placeholder(f, i);
        int r = field_next_placeholder(f, i);
        if (l < 0 || r >= f.n || !is_number_position(f.pic[l]) || !is_number_position(f.pic[r])) continue;
        // Only literals change here, so the neighbours are as typed.
        bool leftDigit = is_digit(f.text[l]);
        bool rightDigit = r < len && is_digit(f.text[r]);
        bool keepIt = f.pic[i] == FLD_POINT ? (leftDigit || rightDigit) : (leftDigit && rightDigit);
        if (!keepIt) f.text[i] = ' ';
    }
}

// A '-' in a number position followed by a space moves right.
void move_signs(FieldText& f, int len) {
    for (int i = 0; i + 1 < len; ++i) {
        if (is_number_position(f.pic[i]) && f.text[i] == '-' && f.text[i + 1] == ' ') {
            f.text[i] = ' ';
            f.text[i + 1] = '-';
        }
    }
}

// Leading spaces in E6h positions: the literal prefix of the picture moves
// right, next to the first character, and the start fills with spaces.
void float_prefix(FieldText& f, int len) {
    int prefix = 0;
    while (prefix < len && !pic_is_placeholder(f.pic[prefix])) ++prefix;
    if (prefix == 0 || prefix >= len || f.pic[prefix] != PIC_FLOAT) return;
    int j = prefix;
    while (j < len && f.text[j] == ' ' && (f.pic[j] == PIC_FLOAT || !pic_is_placeholder(f.pic[j]))) ++j;
    if (j == prefix || j >= len) return;
    int shift = j - prefix;
    for (int i = prefix - 1; i >= 0; --i) f.text[i + shift] = f.text[i];
    for (int i = 0; i < shift; ++i) f.text[i] = ' ';
}

} // namespace

int field_next_placeholder(const FieldText& f, int i) {
    for (++i; i < f.n; ++i)
        if (pic_is_placeholder(f.pic[i])) return i;
    return f.n;
}

int field_previous_placeholder(const FieldText& f, int i) {
    for (--i; i >= 0; --i)
        if (pic_is_placeholder(f.pic[i])) return i;
    return -1;
}

void field_align_point(FieldText& f, int point) {
    if (point > f.n) point = f.n;
    // Right to left, each character goes to the rightmost free placeholder
    // before the point; that one is never left of the character itself.
    int w = point - 1;
    for (int r = point - 1; r >= 0; --r) {
        if (!pic_is_placeholder(f.pic[r]) || f.text[r] == 0) continue;
        while (!pic_is_placeholder(f.pic[w])) --w;
        uint8_t c = f.text[r];
        f.text[r] = 0;
        f.text[w--] = c;
    }
    for (int i = point + 1; i < f.n; ++i)
        if (pic_takes_digits(f.pic[i]) && f.text[i] == 0) f.text[i] = '0';
}

int field_finish_text(FieldText& f, int type, int point) {
    if (fld_is_numeric_type(type)) field_align_point(f, point);
    int len = trim_text(f);
    blank_separators(f, len);
    move_signs(f, len);
    float_prefix(f, len);
    return len;
}
