// Mouse state: the driver's event handler, taking an event for the key
// reader, arming and disarming the driver.
//
// The host driver calls the handler from inside its input services (on the
// thread that reads keys), so the handler and the reader never run at the
// same time and need no interrupt masking.
#include "screen/screen_internal.h"

#include "platform/mouse.h"

namespace {

KbdMouseState g_mouse;

enum : int { CELL_PIXELS = 8 };

bool only_movement(uint16_t condition) { return (condition & ~KBD_MOUSE_MOVED) == 0; }

int clamp(int v, int low, int high) { return v < low ? low : v > high ? high : v; }

bool driver_present() { return mouse_vector_present() && mouse_reset() != -1; }

} // namespace

KbdMouseState& kbd_mouse_state() { return g_mouse; }

void kbd_mouse_state_reset() { g_mouse = KbdMouseState(); }

// Stores the event unless a button event is still waiting to be taken; a
// newer movement replaces an older one.
void mouse_event_handler(uint16_t condition, uint16_t buttons, int x, int y) {
    KbdMouseState& ms = g_mouse;
    if (!only_movement(ms.rawCondition)) return;
    ms.rawCondition = condition;
    ms.rawButtons = buttons;
    ms.rawX = x;
    ms.rawY = y;
    ms.pending = true;
}

bool mouse_take_event() {
    KbdMouseState& ms = g_mouse;
    if (!ms.pending) return false;
    uint16_t condition = ms.rawCondition;
    uint16_t buttons = ms.rawButtons;
    int x = ms.rawX, y = ms.rawY;
    ms.rawCondition = 0;
    ms.pending = false;

    int column = clamp(x / CELL_PIXELS + 1, 1, SCR_COLS);
    int row = clamp(y / CELL_PIXELS + 1, 1, SCR_ROWS);
    if (only_movement(condition) && column == ms.last.column && row == ms.last.row) return false;
    ms.last = MouseEvent{condition, buttons, column, row};
    return true;
}

void mouse_suspend() {
    KbdMouseState& ms = g_mouse;
    if (ms.installed) mouse_reset();
    ms.pending = false;
    ms.rawCondition = 0;
}

void mouse_open() {
    KbdMouseState& ms = g_mouse;
    ms.present = driver_present();
    ms.installed = false;
    ms.mask = 0;
    ms.pending = false;
}

uint16_t kbd_mouse_on(uint16_t mask) {
    KbdMouseState& ms = g_mouse;
    uint16_t previous = ms.mask;
    if (!ms.present) return previous;
    const ScreenState& st = screen_state();
    ms.last.column = st.pos % SCR_COLS + 1;
    ms.last.row = st.pos / SCR_COLS + 1;
    ms.pending = false;
    ms.rawCondition = 0;
    ms.rawX = CELL_PIXELS * (ms.last.column - 1);
    ms.rawY = CELL_PIXELS * (ms.last.row - 1);
    mouse_set_pointer(ms.rawX, ms.rawY);
    mouse_set_handler(mask, mouse_event_handler);
    ms.previousMask = previous;
    ms.mask = mask;
    ms.installed = true;
    return previous;
}

void kbd_mouse_off() {
    mouse_suspend();
    g_mouse.installed = false;
    g_mouse.mask = 0;
}

void kbd_mouse_restore() {
    KbdMouseState& ms = g_mouse;
    ms.present = driver_present();
    if (ms.present && ms.installed) {
        mouse_set_pointer(ms.rawX, ms.rawY);
        mouse_set_handler(ms.mask, mouse_event_handler);
    }
}

MouseEvent kbd_mouse_event() { return g_mouse.last; }
