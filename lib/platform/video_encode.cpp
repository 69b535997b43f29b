// The cell diff and the escape sequences of the screen.
#include "video_encode.h"

#include <cstring>

#include "cp437.h"

namespace {

// PC colour numbers have blue in bit 0 and red in bit 2; ANSI the opposite.
int ansi_colour(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2); }

// Monochrome adapter styles.
enum : int { MONO_BOLD = 1, MONO_UNDERLINE = 2, MONO_REVERSE = 4, MONO_HIDDEN = 8 };

int mono_style(uint8_t attr) {
    int fg = attr & 7, bg = (attr >> 4) & 7;
    bool bright = (attr & 8) != 0;
    if (fg == 0 && bg == 7) return MONO_REVERSE | (bright ? MONO_BOLD : 0);
    if (fg == 0 && bg == 0) return MONO_HIDDEN;
    return (fg == 1 ? MONO_UNDERLINE : 0) | (bright ? MONO_BOLD : 0);
}

// What an attribute looks like; equal looks need no new sequence.
int attr_look(bool mono, uint8_t attr) {
    if (mono) return 0x100 | mono_style(attr);
    return attr & 0x7F; // blink ignored
}

void append_number(std::string* out, int n) {
    if (n >= 100) out->push_back(static_cast<char>('0' + n / 100));
    if (n >= 10) out->push_back(static_cast<char>('0' + (n / 10) % 10));
    out->push_back(static_cast<char>('0' + n % 10));
}

bool same_cell(const uint8_t* a, const uint8_t* b) {
    uint8_t ca = a[0] == 0 ? 0x20 : a[0];
    uint8_t cb = b[0] == 0 ? 0x20 : b[0];
    return ca == cb && a[1] == b[1];
}

const char* glyph(const VidEncoder& e, uint8_t code, char* ascii) {
    if (e.utf8) return cp437_utf8(code);
    ascii[0] = cp437_ascii(code);
    ascii[1] = '\0';
    return ascii;
}

// The cells in view: [view_begin, view_end).
int view_begin(const VidEncoder& e) { return e.top * VID_COLS; }
int view_end(const VidEncoder& e) { return (e.top + e.rows) * VID_COLS; }

size_t move_length(const VidEncoder& e, int cell) {
    int row = cell / VID_COLS - e.top + 1, col = cell % VID_COLS + 1;
    size_t n = 3; // ESC [ H
    if (row > 1 || col > 1) n += row >= 10 ? 2 : 1;
    if (col > 1) n += col >= 10 ? 3 : 2;
    return n;
}

// A short stretch of unchanged cells between the cursor and the next changed
// cell on the same line is cheaper to send again than to jump over, when it
// needs no other attribute.  Returns the bytes from the cursor at `from`, or
// an empty string.
std::string gap_fill(const VidEncoder& e, int from, int cell) {
    std::string fill;
    if (from < 0 || from >= cell || from / VID_COLS != cell / VID_COLS || e.lastAttr < 0) return fill;
    size_t limit = move_length(e, cell);
    int look = attr_look(e.mono, static_cast<uint8_t>(e.lastAttr));
    char ascii[2];
    for (int c = from; c < cell; ++c) {
        const uint8_t* f = e.front + 2 * c;
        if (attr_look(e.mono, f[1]) != look) return std::string();
        fill += glyph(e, f[0], ascii);
        if (fill.size() >= limit) return std::string();
    }
    return fill;
}

bool is_blank(const uint8_t* cell) { return cell[0] == 0x20 || cell[0] == 0; }

size_t digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

// Bytes of the cheapest way from the cursor at `from` (-1 unknown) to `cell`.
size_t move_cost(const VidEncoder& e, int from, int cell) {
    if (from == cell) return 0;
    std::string fill = gap_fill(e, from, cell);
    return fill.empty() ? move_length(e, cell) : fill.size();
}

// A blank shows the same erased (ECH) as written when the terminal keeps its
// look through the erase: the three terminals erase in the background colour
// in force, but without reverse video or underline.
bool erases_alike(const VidEncoder& e, uint8_t attr) {
    return !e.mono || (mono_style(attr) & (MONO_REVERSE | MONO_UNDERLINE)) == 0;
}

// The number of cells from `cell` (a changed cell, the cursor on it, its
// attribute in force) to erase with one ECH: a run of blanks of the same
// look on the line, ending with a changed cell, when erasing it and moving on
// costs fewer bytes than writing it.  0: write the cells.
int blank_run_to_erase(const VidEncoder& e, const uint8_t* memory, int cell) {
    const uint8_t* m = memory + 2 * cell;
    if (!is_blank(m) || !erases_alike(e, m[1])) return 0;
    int look = attr_look(e.mono, m[1]), lineEnd = (cell / VID_COLS + 1) * VID_COLS;
    int end = cell, changedEnd = cell;
    while (end < lineEnd && is_blank(memory + 2 * end) && attr_look(e.mono, memory[2 * end + 1]) == look) {
        if (!same_cell(memory + 2 * end, e.front + 2 * end)) changedEnd = end + 1;
        ++end;
    }
    int run = changedEnd - cell;
    int next = changedEnd, viewEnd = view_end(e);
    while (next < viewEnd && same_cell(memory + 2 * next, e.front + 2 * next)) ++next;
    // Written, the run leaves the cursor after it (or at the margin: a move).
    int cursorAfter = changedEnd % VID_COLS == 0 ? -1 : changedEnd;
    size_t writeCost = static_cast<size_t>(run) + (next < viewEnd ? move_cost(e, cursorAfter, next) : 0);
    size_t eraseCost = 3 + digits(run) + (next < viewEnd ? move_length(e, next) : 0);
    return eraseCost < writeCost ? run : 0;
}

} // namespace

void vid_encoder_reset(VidEncoder* e) {
    e->frontKnown = false;
    e->cursorCell = -1;
    e->lastAttr = -1;
}

void vid_encoder_cleared(VidEncoder* e) {
    for (int i = 0; i < VID_CELLS; ++i) {
        e->front[2 * i] = 0x20;
        e->front[2 * i + 1] = 0x07;
    }
    e->frontKnown = true;
    e->cursorCell = -1;
    e->lastAttr = 0x07;
}

void vid_encode_attr(const VidEncoder& e, uint8_t attr, std::string* out) {
    out->append("\x1b[");
    if (e.mono) {
        int style = mono_style(attr);
        out->push_back('0');
        if (style & MONO_BOLD) out->append(";1");
        if (style & MONO_UNDERLINE) out->append(";4");
        if (style & MONO_REVERSE) out->append(";7");
        if (style & MONO_HIDDEN) out->append(";8");
        out->push_back('m');
        return;
    }
    int fg = (attr & 8 ? 90 : 30) + ansi_colour(attr & 7);
    int bg = 40 + ansi_colour((attr >> 4) & 7);
    if (e.lastAttr < 0) {
        out->append("0;");
        append_number(out, fg);
        out->push_back(';');
        append_number(out, bg);
    } else {
        uint8_t last = static_cast<uint8_t>(e.lastAttr);
        bool fgChanged = (last & 0x0F) != (attr & 0x0F);
        bool bgChanged = (last & 0x70) != (attr & 0x70);
        if (fgChanged) append_number(out, fg);
        if (fgChanged && bgChanged) out->push_back(';');
        if (bgChanged) append_number(out, bg);
    }
    out->push_back('m');
}

void vid_encode_move(VidEncoder* e, int cell, std::string* out) {
    int row = cell / VID_COLS - e->top, col = cell % VID_COLS;
    out->append("\x1b[");
    if (row != 0 || col != 0) {
        append_number(out, row + 1);
        if (col != 0) {
            out->push_back(';');
            append_number(out, col + 1);
        }
    }
    out->push_back('H');
    e->cursorCell = cell;
}

void vid_encode_cells(VidEncoder* e, const uint8_t* memory, std::string* out) {
    for (int cell = view_begin(*e), end = view_end(*e); cell < end; ++cell) {
        const uint8_t* m = memory + 2 * cell;
        uint8_t* f = e->front + 2 * cell;
        if (e->frontKnown && same_cell(m, f)) continue;
        if (e->cursorCell != cell) {
            std::string fill = gap_fill(*e, e->cursorCell, cell);
            if (fill.empty())
                vid_encode_move(e, cell, out);
            else
                out->append(fill);
        }
        if (e->lastAttr < 0 || attr_look(e->mono, static_cast<uint8_t>(e->lastAttr)) != attr_look(e->mono, m[1])) {
            vid_encode_attr(*e, m[1], out);
        }
        e->lastAttr = m[1];
        int run = e->frontKnown ? blank_run_to_erase(*e, memory, cell) : 0;
        if (run > 0) {
            // Erasing leaves the cursor where it is, at the start of the run.
            out->append("\x1b[");
            append_number(out, run);
            out->push_back('X');
            std::memcpy(f, m, static_cast<size_t>(2 * run));
            cell += run - 1;
            continue;
        }
        char ascii[2];
        out->append(glyph(*e, m[0], ascii));
        f[0] = m[0];
        f[1] = m[1];
        // After the last column the terminal's cursor waits at the margin: its
        // place is not the next cell, so the next write moves explicitly.
        e->cursorCell = (cell + 1) % VID_COLS == 0 ? -1 : cell + 1;
    }
    e->frontKnown = true;
}
