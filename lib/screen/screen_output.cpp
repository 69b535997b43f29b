// Attributes (with the monochrome mapping and reversing), the output
// position with its pending scroll, writing cells, clearing the screen and
// clearing rectangles.
#include "screen/screen_internal.h"

#include <cstring>

namespace {

// Luminance rank of colours 0-7 (black darkest, light grey brightest).
const int kRank[8] = {0, 1, 5, 6, 2, 4, 3, 7};

// Foreground values carry 0x0100 and background values 0x1000 beside their colour bits, so even
// black is non-zero.
const Attr kFgLightGrey = 0x0107;
const Attr kFgBlack = 0x0100;
const Attr kBgLightGrey = 0x1070;
const Attr kBgBlack = 0x1000;
const Attr kFgPart = 0x0107;
const Attr kBgPart = 0x1070;

uint8_t* cell(int index) { return screen_state().shadow.get() + index * 2; }

// Advances past the cell just written; past the last cell the position
// rests on row 25, column 1 with a scroll pending.
void advance(ScreenState& st) {
    if (++st.pos >= SCR_CELLS) {
        st.pos = (SCR_ROWS - 1) * SCR_COLS;
        st.scrollPending = true;
    }
}

// The flag is not cleared here; that is left to scr_scroll_up.
void perform_pending_scroll() {
    if (screen_state().scrollPending) scr_scroll_up();
}

// Codes above 127 are passed on as positive values, even where char is signed. Null text writes
// nothing.
void put_text(const char* text, void (*put)(int)) {
    if (text == nullptr) return;
    for (const char* p = text; *p != '\0'; ++p) put(static_cast<unsigned char>(*p));
}

} // namespace

// Only the ranks decide: colour 4 on 1 (ranks 2 and 1) gives light grey on black, 1 on 2 (ranks 1
// and 5) black on light grey. Equal ranks give black on black.
Attr attr_map_mono(Attr a) {
    int fg = kRank[a & 0x07];
    int bg = kRank[(a >> 4) & 0x07];
    Attr fgPart = fg > bg ? kFgLightGrey : kFgBlack;
    Attr bgPart = fg < bg ? kBgLightGrey : kBgBlack;
    return static_cast<Attr>((a & ATTR_KEEP_PART) | fgPart | bgPart);
}

Attr scr_set_attr(int a) {
    ScreenState& st = screen_state();
    Attr previous = st.attr;
    if (a == -1) return previous;
    Attr next = static_cast<Attr>(a & st.allowed);
    // A value without colours changes only the other bits. The old colours are merged before the
    // monochrome mapping, which needs both to compare.
    if ((next & ATTR_COLOUR_PART) == 0) next |= previous & ATTR_COLOUR_PART;
    if (!st.colourFg) next = attr_map_mono(next);
    st.attr = next;
    return previous;
}

Attr scr_reverse() {
    ScreenState& st = screen_state();
    Attr a = st.attr;
    Attr keep = a & ATTR_KEEP_PART;
    Attr fg = a & kFgPart;
    Attr bg = a & kBgPart;
    if (st.colourFg) {
        // Colour bits and their marks move together by four: 0x1117 becomes 0x1171.
        st.attr = static_cast<Attr>(keep | (bg >> 4) | (fg << 4));
    } else {
        Attr newFg = fg == kFgBlack ? kFgLightGrey : kFgBlack;
        Attr newBg = bg == kBgBlack ? kBgLightGrey : kBgBlack;
        st.attr = static_cast<Attr>(keep | newFg | newBg);
    }
    return st.attr;
}

void scr_goto(int row, int col) {
    ScreenState& st = screen_state();
    // The pending scroll is dropped even when the target is rejected below and the position stays.
    st.scrollPending = false;
    // A negative index turns into a huge unsigned one, so a single comparison rejects both ends.
    unsigned index = static_cast<unsigned>((row - 1) * SCR_COLS + (col - 1));
    if (index < static_cast<unsigned>(SCR_CELLS)) st.pos = static_cast<int>(index);
}

void scr_goto_pos(ScreenPos pos) { scr_goto(scr_pos_row(pos), scr_pos_col(pos)); }

// Asking for the position can scroll the screen, as a pending scroll is carried out first.
ScreenPos scr_where() {
    perform_pending_scroll();
    const ScreenState& st = screen_state();
    return scr_pos(st.pos / SCR_COLS + 1, st.pos % SCR_COLS + 1);
}

int scr_row() { return scr_pos_row(scr_where()); }

int scr_col() { return scr_pos_col(scr_where()); }

void scr_put_cell(int ch, Attr a) {
    ScreenState& st = screen_state();
    if (!st.shadow) return;
    perform_pending_scroll();
    uint8_t c = static_cast<uint8_t>(ch);
    // A newline writes no cell; on the last row it scrolls at once instead of leaving a scroll
    // pending.
    if (c == '\n') {
        if (st.pos / SCR_COLS < SCR_ROWS - 1)
            st.pos = (st.pos / SCR_COLS + 1) * SCR_COLS;
        else
            scr_scroll_up();
        return;
    }
    uint8_t* p = cell(st.pos);
    uint8_t attrByte = static_cast<uint8_t>(a);
    // Rewriting identical contents marks nothing as changed, but the position still advances.
    if (p[0] != c || p[1] != attrByte) {
        p[0] = c;
        p[1] = attrByte;
        screen_mark_changed(st.pos, st.pos);
    }
    advance(st);
}

void scr_put_char(int ch) { scr_put_cell(ch, screen_state().attr); }

void scr_put_text(const char* text) { put_text(text, scr_put_char); }

void scr_put_char_keep(int ch) {
    ScreenState& st = screen_state();
    if (!st.shadow) return;
    Attr a = st.attr;
    // Takes the colours already in the cell and the rest from the current attribute. With a scroll
    // pending, the cell at the position is about to move away, so the current attribute serves
    // whole.
    if (!st.scrollPending) a = static_cast<Attr>((st.attr & ATTR_KEEP_PART) | (cell(st.pos)[1] & 0x77));
    scr_put_cell(ch, a);
}

void scr_put_text_keep(const char* text) { put_text(text, scr_put_char_keep); }

void scr_clear() {
    ScreenState& st = screen_state();
    if (!st.shadow) return;
    uint8_t blank = static_cast<uint8_t>(st.attr);
    for (int i = 0; i < SCR_CELLS; ++i) {
        cell(i)[0] = 0;
        cell(i)[1] = blank;
    }
    st.pos = 0;
    st.scrollPending = false;
    st.clearAttr = blank;
    st.clearPending = true;
    // With low above high the changed range is empty: the pending clear replaces earlier cell
    // changes.
    st.low = SCR_CELLS;
    st.high = 0;
    st.dirty = false;
}

int scr_clear_area(ScreenPos from, ScreenPos to) {
    if (!screen_state().shadow) return -1;
    // A zero `from` means the current position, a zero `to` the bottom right corner.
    if (from == 0) from = scr_where();
    if (to == 0) to = scr_pos(SCR_ROWS, SCR_COLS);
    int top = scr_pos_row(from), left = scr_pos_col(from);
    int bottom = scr_pos_row(to), right = scr_pos_col(to);
    if (top < 1 || top > bottom || bottom > SCR_ROWS || left < 1 || left > right || right > SCR_COLS) return -1;
    for (int row = top; row <= bottom; ++row) {
        scr_goto(row, left);
        for (int col = left; col <= right; ++col) scr_put_char(' ');
    }
    // Besides homing to the corner, this cancels the scroll left pending when the last screen cell
    // was filled.
    scr_goto(top, left);
    return 0;
}
