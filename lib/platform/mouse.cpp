// The PC mouse driver on a terminal's SGR mouse reports.
#include "mouse.h"

#include <string>

#include "term_internal.h"
#include "video.h"

namespace {

struct MouseState {
    MouseHandler handler = nullptr;
    uint16_t mask = 0;
    uint16_t buttons = 0; // buttons held, as the driver reports them
    int x = 0;            // pointer position in pixels
    int y = 0;
    int reporting = 0; // terminal mode switched on: 0 off, 1002 or 1003
};

MouseState m;

int wanted_reporting() {
    if (m.handler == nullptr || m.mask == 0 || !term_mouse_allowed()) return 0;
    return (m.mask & MOUSE_MOVED) ? 1003 : 1002; // any motion, or motion with a button held
}

void append_enable(int mode, std::string* out) {
    out->append(mode == 1003 ? "\x1b[?1000h\x1b[?1003h\x1b[?1006h" : "\x1b[?1000h\x1b[?1002h\x1b[?1006h");
}

void update_reporting() {
    int wanted = wanted_reporting();
    if (wanted == m.reporting) return;
    std::string out;
    if (wanted == 0)
        out = kMouseReportsOff;
    else {
        if (m.reporting != 0) out = kMouseReportsOff;
        append_enable(wanted, &out);
        term_note_mouse_reporting();
    }
    m.reporting = wanted;
    term_write(out);
}

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// Condition bit of a button press (release: the next bit).
uint16_t press_bit(int button) {
    switch (button) {
    case 0: return MOUSE_LEFT_PRESSED;
    case 1: return MOUSE_MIDDLE_PRESSED;
    default: return MOUSE_RIGHT_PRESSED;
    }
}

uint16_t button_bit(int button) {
    switch (button) {
    case 0: return MOUSE_BUTTON_LEFT;
    case 1: return MOUSE_BUTTON_MIDDLE;
    default: return MOUSE_BUTTON_RIGHT;
    }
}

// A terminal larger than the screen has blank room beside and below it, a
// place the PC's pointer could never reach.
bool off_screen(const MouseReport& report) { return report.col > VID_COLS || report.row + video_view_top() > VID_ROWS; }

// A motion with a button held, or the release of one, that was pressed on
// the screen: reported at the screen's edge, as the PC's pointer stops
// there.  Anything else off the screen (a press, a pointer moving there) is
// no event of the screen: a click below a menu would choose its last item.
bool drag_or_release(const MouseReport& report) {
    int button = report.code & 3;
    if (button == 3) {
        if (report.code & 32) m.buttons = 0; // a motion with no button held
        return report.release && m.buttons != 0;
    }
    return (report.release || (report.code & 32)) && (m.buttons & button_bit(button)) != 0;
}

} // namespace

void mouse_state_reset() { m = MouseState(); }

bool mouse_vector_present() {
    term_backend();
    return term_mouse_allowed();
}

int mouse_reset() {
    term_backend();
    if (!term_mouse_allowed()) return -1;
    m.handler = nullptr;
    m.mask = 0;
    m.buttons = 0;
    update_reporting();
    return 0;
}

void mouse_set_pointer(int x, int y) {
    term_backend();
    m.x = clamp(x, 0, 639);
    m.y = clamp(y, 0, 199);
}

void mouse_set_handler(uint16_t mask, MouseHandler handler) {
    term_backend();
    m.handler = handler;
    m.mask = handler ? mask : 0;
    update_reporting();
}

// ---- internal interface ----

bool mouse_reporting() { return m.reporting != 0; }

void mouse_append_modes(std::string* out) {
    if (m.reporting != 0) append_enable(m.reporting, out);
}

bool mouse_deliver(const MouseReport& report) {
    if (m.reporting == 0 || m.handler == nullptr) return false;
    if (report.code & (64 | 128)) return false; // wheel, buttons 4-11: the PC mouse has none
    if (off_screen(report) && !drag_or_release(report)) return false;
    m.x = 8 * (clamp(report.col, 1, 80) - 1);
    // The terminal's first line shows the screen row in view at the top.
    m.y = 8 * (clamp(report.row + video_view_top(), 1, 25) - 1);
    int button = report.code & 3;
    uint16_t condition;
    if (report.code & 32) { // motion: the low bits name the button held, 3 none
        condition = MOUSE_MOVED;
        if (button == 3)
            m.buttons = 0;
        else
            m.buttons |= button_bit(button);
    } else if (report.release) {
        if (button == 3) { // a release that does not say which button
            condition = 0;
            for (int b = 0; b < 3; ++b)
                if (m.buttons & button_bit(b)) condition |= static_cast<uint16_t>(press_bit(b) << 1);
            m.buttons = 0;
        } else {
            condition = static_cast<uint16_t>(press_bit(button) << 1);
            m.buttons &= static_cast<uint16_t>(~button_bit(button));
        }
    } else {
        if (button == 3) return false;
        condition = press_bit(button);
        m.buttons |= button_bit(button);
    }
    if ((condition & m.mask) == 0) return false;
    m.handler(condition, m.buttons, m.x, m.y);
    return true;
}
