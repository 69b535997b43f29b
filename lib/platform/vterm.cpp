// The virtual terminal backend for tests.
#include "vterm.h"

#include <deque>
#include <string>

#include "term_internal.h"
#include "video.h"

namespace {

// One scripted delivery of input, taken whole; `terminal` travels with the bytes so the taker can
// tell terminal sequences from bytes to pass on as they are.
struct Burst {
    std::string bytes;
    bool terminal;
};

struct VtermState {
    VtermOptions options;
    std::deque<Burst> script;
    VtermIdleHook hook = nullptr;
    void* hookContext = nullptr;
    int beeps = 0;
    int presents = 0;
    std::string console;
    std::string output;
};

VtermState vt;

} // namespace

void vterm_open(const VtermOptions& options) {
    term_select_virtual();
    // Assigning a fresh state drops the script, hook, counters and captured output of an earlier
    // session; the options must be stored after it or they would be wiped too.
    vt = VtermState();
    vt.options = options;
}

void vterm_close() {
    term_deselect_virtual();
    vt = VtermState();
}

void vterm_feed_keys(std::string_view dosBytes) {
    // Empty bursts are never queued, so a non-empty script always holds at least one byte.
    if (!dosBytes.empty()) vt.script.push_back({std::string(dosBytes), false});
}

void vterm_feed_terminal(std::string_view terminalBytes) {
    if (terminalBytes.empty()) return;
    // Redirected input passes every byte on unchanged.
    vt.script.push_back({std::string(terminalBytes), vt.options.inputIsDevice});
}

// Code 0 at column 5, row 3 gives ESC [<0;5;3M for a press, and the same with a final m for a
// release.
std::string vterm_mouse_report(int code, int col, int row, bool release) {
    return "\x1b[<" + std::to_string(code) + ";" + std::to_string(col) + ";" + std::to_string(row) +
           (release ? "m" : "M");
}

size_t vterm_pending_input() {
    size_t n = 0;
    for (const Burst& b : vt.script) n += b.bytes.size();
    return n;
}

void vterm_set_idle_hook(VtermIdleHook hook, void* context) {
    vt.hook = hook;
    vt.hookContext = context;
}

// A cell is two bytes, character first, then attribute: with 80 columns, row 1, column 2 has its
// character at offset 164 and its attribute at 165. Positions off the screen read as 0.
uint8_t vterm_char(int row, int col) {
    if (row < 0 || row >= VID_ROWS || col < 0 || col >= VID_COLS) return 0;
    return video_shown_cells()[2 * (row * VID_COLS + col)];
}

uint8_t vterm_attr(int row, int col) {
    if (row < 0 || row >= VID_ROWS || col < 0 || col >= VID_COLS) return 0;
    return video_shown_cells()[2 * (row * VID_COLS + col) + 1];
}

// A row off the screen gives all blanks, since vterm_char returns 0 there.
std::string vterm_row_text(int row) {
    std::string text;
    for (int col = 0; col < VID_COLS; ++col) {
        uint8_t c = vterm_char(row, col);
        text.push_back(static_cast<char>(c == 0 ? ' ' : c));
    }
    return text;
}

bool vterm_row_contains(int row, std::string_view text) { return vterm_row_text(row).find(text) != std::string::npos; }

void vterm_cursor(int* row, int* col, bool* visible, int* start, int* end) {
    int r, c, s, e;
    bool vis;
    video_cursor_state(&r, &c, &vis, &s, &e);
    if (row) *row = r;
    if (col) *col = c;
    if (visible) *visible = vis;
    if (start) *start = s;
    if (end) *end = e;
}

int vterm_beeps() { return vt.beeps; }
std::string vterm_console_output() { return vt.console; }
std::string vterm_terminal_output() { return vt.output; }
void vterm_clear_terminal_output() { vt.output.clear(); }
int vterm_video_mode() { return video_mode(); }
int vterm_presents() { return vt.presents; }
bool vterm_mouse_reporting() { return mouse_reporting(); }

void vterm_resize(int cols, int rows) {
    // The new size is stored before the repaint, so size queries made during it get the new
    // values.
    vt.options.cols = cols;
    vt.options.rows = rows;
    video_repaint_all(false);
}

// ---- internal interface ----

const VtermOptions& vterm_current_options() { return vt.options; }

// With an empty script both outputs stay untouched. The front burst is popped last because both
// its fields are read in place.
bool vterm_take_burst(std::string* bytes, bool* terminal) {
    if (vt.script.empty()) return false;
    *bytes = std::move(vt.script.front().bytes);
    *terminal = vt.script.front().terminal;
    vt.script.pop_front();
    return true;
}

// True needs both the hook's consent and a non-empty script; a hook that returns true without
// feeding anything counts as false.
bool vterm_run_idle_hook() {
    if (vt.hook == nullptr) return false;
    if (!vt.hook(vt.hookContext)) return false;
    return !vt.script.empty();
}

// Here the hook's answer alone decides, whether or not it fed input.
bool vterm_run_held_hook() { return vt.hook != nullptr && vt.hook(vt.hookContext); }

void vterm_note_console_byte(uint8_t byte) {
    vt.console.push_back(static_cast<char>(byte));
    if (byte == 7) ++vt.beeps;
}

void vterm_note_present() { ++vt.presents; }
void vterm_append_output(const std::string& bytes) { vt.output += bytes; }
int vterm_option_cols() { return vt.options.cols; }
int vterm_option_rows() { return vt.options.rows; }
