// Field editor: picture classes and laying a value into the picture.
#include "screen/field_edit_internal.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Bytes of 128-255 count as the byte with bit 7 cleared for letters and
// the space.  Digits and signs of the numeric positions are ASCII only, so
// that a number field never takes a line-drawing glyph for a digit.
bool is_letter(uint8_t ch) {
    uint8_t c = ch & 0x7F;
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool is_digit7(uint8_t ch) { return (ch & 0x7F) >= '0' && (ch & 0x7F) <= '9'; }
bool is_space7(uint8_t ch) { return (ch & 0x7F) == ' '; }
bool is_ascii_digit(uint8_t ch) { return ch >= '0' && ch <= '9'; }
bool is_sign(uint8_t ch) { return ch == '+' || ch == '-' || ch == '.'; }

// Powers of ten from 1e-15 to 1e15 exactly as the compiler rounds them.
const double kTens[31] = {
    1e-15, 1e-14, 1e-13, 1e-12, 1e-11, 1e-10, 1e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0,
    1e1,   1e2,   1e3,   1e4,   1e5,   1e6,   1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
};

double power_of_ten(int e) {
    if (e >= -15 && e <= 15) return kTens[e + 15];
    return std::pow(10.0, e);
}

// Every placeholder shows '*' (a number that does not fit).
void fill_stars(FieldText& f) {
    for (int i = 0; i < f.n; ++i)
        if (pic_is_placeholder(f.pic[i])) f.text[i] = '*';
}

// Right-aligns `digits` into the digit positions before `point`.  The
// caller has checked that they fit.
void place_before_point(FieldText& f, int point, const char* digits) {
    int k = static_cast<int>(std::strlen(digits));
    for (int i = point - 1; i >= 0 && k > 0; --i)
        if (pic_takes_digits(f.pic[i])) f.text[i] = static_cast<uint8_t>(digits[--k]);
}

int digit_positions(const FieldText& f, int from, int to) {
    int count = 0;
    for (int i = from; i < to; ++i)
        if (pic_takes_digits(f.pic[i])) ++count;
    return count;
}

int picture_point(const FieldText& f) {
    for (int i = 0; i < f.n; ++i)
        if (f.pic[i] == FLD_POINT) return i;
    return f.n;
}

// A number of the caller's, wherever it is stored; null is 0.
template <typename T>
T value_of(const void* value) {
    T v{};
    if (value) std::memcpy(&v, value, sizeof v);
    return v;
}

} // namespace

bool pic_is_placeholder(uint8_t pic) {
    switch (pic) {
    case PIC_ALPHA:
    case PIC_ALNUM:
    case PIC_DIGIT:
    case PIC_FLOAT:
    case PIC_LOWER:
    case PIC_NUMBER:
    case PIC_ANY:
    case PIC_SIGNED:
    case PIC_UPPER: return true;
    default: return false;
    }
}

bool pic_accepts(uint8_t pic, uint8_t ch) {
    switch (pic) {
    case PIC_ALPHA: return is_letter(ch) || is_space7(ch);
    case PIC_ALNUM: return is_letter(ch) || is_digit7(ch) || is_space7(ch);
    case PIC_DIGIT:
    case PIC_FLOAT:
    case PIC_SIGNED: return is_ascii_digit(ch) || is_sign(ch);
    case PIC_NUMBER: return is_ascii_digit(ch);
    case PIC_LOWER:
    case PIC_ANY:
    case PIC_UPPER: return true;
    default: return ch == pic;
    }
}

uint8_t pic_transform(uint8_t pic, uint8_t ch) {
    if (pic == PIC_LOWER && ch >= 'A' && ch <= 'Z') return static_cast<uint8_t>(ch + 32);
    if (pic == PIC_UPPER && ch >= 'a' && ch <= 'z') return static_cast<uint8_t>(ch - 32);
    return ch;
}

bool pic_takes_digits(uint8_t pic) { return pic_is_placeholder(pic) && pic != PIC_ALPHA; }

bool fld_is_word_char(uint8_t ch) { return is_letter(ch) || is_digit7(ch) || ch == '#' || ch == '\'' || ch == '"'; }

bool fld_is_numeric_type(int type) {
    return type == FLD_INT || type == FLD_UNSIGNED || type == FLD_REAL || type == FLD_REAL_ALT;
}

void field_lay_text(FieldText& f, const char* value) {
    const uint8_t* v = reinterpret_cast<const uint8_t*>(value ? value : "");
    for (int i = 0; i < f.n && *v; ++i) {
        uint8_t p = f.pic[i];
        if (pic_is_placeholder(p)) {
            if (pic_accepts(p, *v)) f.text[i] = pic_transform(p, *v++);
        } else if (*v == p) {
            ++v;
        }
    }
}

void field_lay_integer(FieldText& f, long value) {
    int point = picture_point(f);
    char digits[24];
    std::snprintf(digits, sizeof digits, "%ld", value);
    if (static_cast<int>(std::strlen(digits)) > digit_positions(f, 0, point)) {
        fill_stars(f);
        return;
    }
    place_before_point(f, point, digits);
    for (int i = point + 1; i < f.n; ++i)
        if (pic_takes_digits(f.pic[i])) f.text[i] = '0';
}

bool fixed_point_text(char* out, int whole, int decimals, double x) {
    int len = whole + (decimals > 0 ? decimals + 1 : 0);
    std::memset(out, ' ', static_cast<size_t>(len));
    out[len] = 0;
    if (whole > 0) out[whole - 1] = '0';
    if (decimals > 0) {
        out[whole] = FLD_POINT;
        std::memset(out + whole + 1, '0', static_cast<size_t>(decimals));
    }
    if (!std::isfinite(x)) return false;

    double m = std::fabs(x);
    double a = m + m * 1e-16 + 0.5 * power_of_ten(-decimals);
    double ip = std::floor(a);
    double frac = a - ip;
    for (int k = 0; k < decimals && frac != 0.0; ++k) {
        frac *= 10.0;
        double d = std::floor(frac);
        frac -= d;
        if (d > 9.0) d = 9.0;
        out[whole + 1 + k] = static_cast<char>('0' + static_cast<int>(d));
    }

    int first = whole - 1; // leftmost digit written
    if (ip >= 1.0) {
        int at = whole - 1;
        while (ip >= 1.0) {
            if (at <= 0) return false; // the first character stays free
            double d = std::fmod(ip, 10.0);
            out[at] = static_cast<char>('0' + static_cast<int>(d));
            first = at--;
            ip = std::floor(ip / 10.0);
        }
    } else if (whole == 0) {
        return !(x < 0); // no room for a sign, and a 0 needs none
    }
    if (x < 0) {
        if (first <= 0) return false;
        out[first - 1] = '-';
    }
    return true;
}

void field_lay_real(FieldText& f, double value) {
    int point = picture_point(f);
    int whole = digit_positions(f, 0, point);
    int decimals = point < f.n ? digit_positions(f, point + 1, f.n) : 0;
    if (whole > 255) whole = 255;
    if (decimals > 255 - whole) decimals = 255 - whole;

    // One character more than there are positions: the conversion keeps its
    // first character free, and a number that fills every position (as one
    // typed into the field may) must still be shown.  The integer part and
    // its sign then have to fit the positions, as for integers.
    char buf[262];
    if (!fixed_point_text(buf, whole + 1, decimals, value)) {
        fill_stars(f);
        return;
    }
    buf[whole + 1] = 0;
    const char* integer = buf;
    while (*integer == ' ') ++integer;
    if (whole == 0 && std::strcmp(integer, "0") == 0) ++integer; // ".50"
    if (static_cast<int>(std::strlen(integer)) > whole) {
        fill_stars(f);
        return;
    }
    place_before_point(f, point, integer);

    const char* dec = buf + whole + 2;
    int k = 0;
    for (int i = point + 1; i < f.n; ++i) {
        if (!pic_takes_digits(f.pic[i])) continue;
        f.text[i] = k < decimals ? static_cast<uint8_t>(dec[k]) : '0';
        ++k;
    }
}

void field_lay_value(FieldText& f, const void* value, int type) {
    std::memcpy(f.text, f.pic, static_cast<size_t>(f.n));
    f.text[f.n] = 0;
    for (int i = 0; i < f.n; ++i)
        if (pic_is_placeholder(f.pic[i])) f.text[i] = 0;

    switch (type) {
    case FLD_INT: field_lay_integer(f, value_of<int16_t>(value)); break;
    case FLD_UNSIGNED: field_lay_integer(f, value_of<uint16_t>(value)); break;
    case FLD_REAL:
    case FLD_REAL_ALT: field_lay_real(f, value_of<double>(value)); break;
    default: field_lay_text(f, static_cast<const char*>(value)); break;
    }
}

int field_point_position(const FieldText& f) {
    for (int i = 0; i < f.n; ++i)
        if (f.text[i] == FLD_POINT) return i;
    return f.n;
}
