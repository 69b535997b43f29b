// Modal state guard, key lists and the mouse cell of modal routines.
#include "screen/modal.h"

// Each setter returns the value it replaces, so one call both saves and sets; the -1 only queries,
// which leaves the caller's attribute current.
ModalState::ModalState(int cursorShape, uint16_t mouseMask)
    : attr_(scr_set_attr(-1)), shape_(scr_cursor_shape(cursorShape)), echo_(key_set_echo(0)),
      mask_(kbd_mouse_on(mouseMask)) {}

ModalState::~ModalState() {
    scr_set_attr(attr_);
    // With a mouse present this also discards an event not yet taken, so it cannot reach the
    // caller.
    kbd_mouse_on(mask_);
    key_set_echo(echo_);
    scr_cursor_shape(shape_);
}

bool key_in_list(const KeyCode* list, KeyCode k) {
    if (!list) return false;
    for (; *list != 0; ++list)
        if (*list == k) return true;
    return false;
}

void MouseCell::capture() {
    MouseEvent ev = kbd_mouse_event();
    if (ev.row < 1 || ev.row > SCR_ROWS || ev.column < 1 || ev.column > SCR_COLS) return;
    held_ = true;
    row_ = ev.row;
    col_ = ev.column;
}

bool MouseCell::show() {
    if (!held_) return false;
    scr_goto(row_, col_);
    held_ = false;
    return true;
}
