// The PC video memory and video BIOS functions on a terminal.
#include "video.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "term_internal.h"
#include "terminal.h"
#include "video_encode.h"

namespace {

constexpr int kUnknown = -1;

struct VideoState {
    uint8_t memory[VID_CELLS * 2];
    VidEncoder encoder;
    int mode = kUnknown; // last mode set
    bool taken = false;  // the alternate screen is in use
    int cursorRow = VID_ROWS - 1;
    int cursorCol = 0;
    int cursorStart = kUnknown; // kUnknown: the start-up shape (see start_shape)
    int cursorEnd = kUnknown;
    int sentShape = kUnknown;   // DECSCUSR code last sent
    int sentVisible = kUnknown; // 1 shown, 0 hidden
    int termCols = VID_COLS;    // the terminal's size when last looked at
    int termRows = VID_ROWS;
    bool tooSmall = false; // the terminal shows only the notice of its size
    VideoState() { blank_memory(); }
    void blank_memory() {
        for (int i = 0; i < VID_CELLS; ++i) {
            memory[2 * i] = 0x20;
            memory[2 * i + 1] = 0x07;
        }
    }
};

VideoState v;

bool mono_cells() { return v.mode == 2 || term_mono(); }

// The shape the BIOS reports before the program changes it: the underline
// of the adapter's cell.
void start_shape(int* start, int* end) {
    bool mono = (vid_equipment_list() & 0x30) == 0x30;
    *start = mono ? 11 : 6;
    *end = mono ? 12 : 7;
}

void current_shape(int* start, int* end) {
    if (v.cursorStart == kUnknown)
        start_shape(start, end);
    else {
        *start = v.cursorStart;
        *end = v.cursorEnd;
    }
}

// Lines of the character cell the shape is drawn in: an end line of 10 or
// more is a monochrome adapter's 14-line cell, otherwise the colour
// adapter's 8-line cell (either table may be used on either adapter).
int cell_height(int end) { return (end & 0x1F) >= 10 ? 14 : 8; }

bool cursor_visible() {
    int start, end;
    current_shape(&start, &end);
    return (start & 0x20) == 0 && (start & 0x1F) < cell_height(end);
}

// DECSCUSR code: 4 steady underline for a cursor of at most a quarter of the
// cell, 2 steady block otherwise.
int cursor_style() {
    int start, end;
    current_shape(&start, &end);
    int lines = (end & 0x1F) - (start & 0x1F) + 1;
    return lines >= 1 && lines <= cell_height(end) / 4 ? 4 : 2;
}

void append_cursor(std::string* out) {
    bool visible = cursor_visible();
    if (visible) {
        int cell = v.cursorRow * VID_COLS + v.cursorCol;
        if (v.encoder.cursorCell != cell) vid_encode_move(&v.encoder, cell, out);
        int style = cursor_style();
        if (style != v.sentShape) {
            out->append("\x1b[");
            out->push_back(static_cast<char>('0' + style));
            out->append(" q");
            v.sentShape = style;
        }
    }
    if ((visible ? 1 : 0) != v.sentVisible) {
        out->append(visible ? "\x1b[?25h" : "\x1b[?25l");
        v.sentVisible = visible ? 1 : 0;
    }
}

// Clears the terminal to blanks of attribute 07h.  The character set is set
// to ASCII first (SI, then ESC ( B): a program before, or binary output, may
// have left the line-drawing set selected, which would turn letters into
// lines.
void append_clear(std::string* out) {
    out->append("\x0f\x1b(B");
    v.encoder.lastAttr = -1;
    vid_encode_attr(v.encoder, 0x07, out);
    out->append("\x1b[2J");
    vid_encoder_cleared(&v.encoder);
}

void find_size() { term_size(&v.termCols, &v.termRows); }

bool size_enough() { return v.termCols >= VID_COLS && v.termRows >= VID_MIN_ROWS; }

// Screen rows the terminal shows: all of them, or on a terminal of 24 lines
// rows 1-24, and rows 2-25 while the cursor shows on row 25.
int view_rows() { return v.termRows < VID_ROWS ? v.termRows : VID_ROWS; }

int view_top() {
    int rows = view_rows();
    return rows < VID_ROWS && cursor_visible() && v.cursorRow >= rows ? v.cursorRow - rows + 1 : 0;
}

bool terminal_big_enough() {
    find_size();
    if (size_enough()) return true;
    char message[200];
    int n = snprintf(message, sizeof message,
                     "%s needs a terminal of at least 80 columns and 24 lines; this one has %dx%d\n",
                     term_program_name(), v.termCols, v.termRows);
    if (n > 0) {
        ssize_t ignored =
            write(2, message, static_cast<size_t>(n) < sizeof message ? static_cast<size_t>(n) : sizeof message - 1);
        (void)ignored;
    }
    return false;
}

// The cursor is hidden while cells are drawn, so that it does not flit
// across the screen when the terminal shows an update in parts;
// append_cursor shows it again at its place.
void append_hidden_while_drawing(const std::string& cells, std::string* out) {
    if (cells.empty()) return;
    if (v.sentVisible == 1) {
        out->append("\x1b[?25l");
        v.sentVisible = 0;
    }
    out->append(cells);
}

void prepare_encoder() {
    v.encoder.mono = mono_cells();
    v.encoder.utf8 = term_utf8();
}

// The whole screen again from video memory, on a cleared terminal, the
// cursor hidden meanwhile.
void append_full_paint(std::string* out) {
    prepare_encoder();
    out->append("\x1b[?25l");
    append_clear(out);
    v.sentShape = kUnknown;
    v.sentVisible = 0;
    v.encoder.rows = view_rows();
    v.encoder.top = view_top();
    vid_encode_cells(&v.encoder, v.memory, out);
    append_cursor(out);
}

// A terminal too small for the screen: cleared, and one line in its middle
// says what size it needs.  The cells are painted again when it is enlarged.
void append_size_notice(std::string* out) {
    out->append("\x1b[?25l");
    v.sentVisible = 0;
    append_clear(out);
    std::string text = "The window must be at least 80 columns by 24 lines";
    if (static_cast<int>(text.size()) > v.termCols) text = "At least 80x24";
    if (static_cast<int>(text.size()) > v.termCols) text.resize(static_cast<size_t>(v.termCols));
    int row = (v.termRows + 1) / 2, col = (v.termCols - static_cast<int>(text.size())) / 2 + 1;
    out->append("\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H" + text);
    v.encoder.cursorCell = -1;
}

} // namespace

void video_state_reset() { v = VideoState(); }

uint16_t vid_equipment_list() {
    // Bits 4-5: initial video mode, 11 = 80 x 25 monochrome, 10 = 80 x 25 colour.
    return term_mono() ? 0x0030 : 0x0020;
}

uint8_t* vid_memory(uint16_t) {
    term_backend();
    return v.memory;
}

void vid_present() {
    if (term_backend() == TermBackend::HOST) video_handle_signal_notes();
    if (!v.taken || v.tooSmall) return;
    std::string cells, out;
    if (view_top() != v.encoder.top) {
        append_full_paint(&out); // the cursor went to a row out of view
    } else {
        prepare_encoder();
        vid_encode_cells(&v.encoder, v.memory, &cells);
        append_hidden_while_drawing(cells, &out);
        append_cursor(&out);
    }
    if (out.empty()) return;
    term_write(out);
    if (term_backend() == TermBackend::VIRTUAL) vterm_note_present();
}

int vid_set_mode(int mode) {
    term_backend();
    if (!terminal_big_enough()) return -1;
    term_take_modes();
    v.mode = mode;
    v.tooSmall = false;
    prepare_encoder();
    v.encoder.rows = view_rows();
    v.encoder.top = 0;
    v.blank_memory();
    std::string out;
    if (!v.taken) out.append("\x1b[?1049h");
    mouse_append_modes(&out);
    append_clear(&out);
    v.sentShape = kUnknown;
    v.sentVisible = kUnknown;
    v.taken = true;
    term_note_screen_taken(true);
    append_cursor(&out);
    term_write(out);
    return 0;
}

void vid_select_page(int) {}

void vid_get_cursor(int* row, int* col, int* start, int* end) {
    term_backend();
    if (row) *row = v.cursorRow;
    if (col) *col = v.cursorCol;
    int s, e;
    current_shape(&s, &e);
    if (start) *start = s;
    if (end) *end = e;
}

void vid_set_cursor_pos(int row, int col) {
    term_backend();
    if (row < 0) row = 0;
    if (row >= VID_ROWS) row = VID_ROWS - 1;
    if (col < 0) col = 0;
    if (col >= VID_COLS) col = VID_COLS - 1;
    v.cursorRow = row;
    v.cursorCol = col;
}

void vid_set_cursor_shape(int start, int end) {
    term_backend();
    v.cursorStart = start & 0xFF;
    v.cursorEnd = end & 0xFF;
}

void vid_scroll_up(int lines, int top, int left, int bottom, int right, uint8_t attr) {
    term_backend();
    if (top < 0) top = 0;
    if (left < 0) left = 0;
    if (bottom >= VID_ROWS) bottom = VID_ROWS - 1;
    if (right >= VID_COLS) right = VID_COLS - 1;
    if (top > bottom || left > right) return;
    int height = bottom - top + 1;
    if (lines <= 0 || lines > height) lines = height;
    int width = right - left + 1;
    for (int row = top; row <= bottom; ++row) {
        uint8_t* dst = v.memory + 2 * (row * VID_COLS + left);
        int from = row + lines;
        if (from <= bottom) {
            memmove(dst, v.memory + 2 * (from * VID_COLS + left), static_cast<size_t>(2 * width));
        } else {
            for (int i = 0; i < width; ++i) {
                dst[2 * i] = 0x20;
                dst[2 * i + 1] = attr;
            }
        }
    }
}

void vid_restore() {
    term_backend();
    video_release();
    term_release_modes();
}

// ---- internal interface ----

void video_release() {
    if (!v.taken) return;
    v.taken = false;
    v.encoder.lastAttr = -1;
    v.encoder.cursorCell = -1;
    term_write(kScreenGivenBack);
    term_note_screen_taken(false);
}

bool video_screen_taken() { return v.taken; }

void video_handle_signal_notes() {
    std::string notes = term_take_signal_notes();
    if (notes.find('C') != std::string::npos) { // back from a stop (raw mode is back already)
        video_repaint_all(true);
    } else if (notes.find('W') != std::string::npos) {
        video_repaint_all(false);
    }
}

void video_repaint_all(bool reenter) {
    if (!v.taken) return;
    std::string out;
    if (reenter) {
        out.append("\x1b[?1049h");
        mouse_append_modes(&out);
        term_note_screen_taken(true);
    }
    find_size();
    v.tooSmall = !size_enough();
    if (v.tooSmall)
        append_size_notice(&out);
    else
        append_full_paint(&out);
    term_write(out);
}

bool video_too_small() { return v.taken && v.tooSmall; }

int video_view_top() { return v.encoder.top; }

const uint8_t* video_shown_cells() { return v.encoder.front; }

void video_cursor_state(int* row, int* col, bool* visible, int* start, int* end) {
    *row = v.cursorRow;
    *col = v.cursorCol;
    *visible = cursor_visible();
    current_shape(start, end);
}

int video_mode() { return v.mode; }
