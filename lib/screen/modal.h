// Modal state: what a modal routine (the field editor, a menu, a help
// viewer, a dialogue) sets for itself and gives back to its caller on every
// way out: the attribute, the cursor shape, the echo flag and the mouse
// mask.  A ModalState object saves the four when it is made and puts them
// back when it goes, so a return from anywhere inside the routine restores
// them:
//
//   KeyCode show_help(...) {
//       ModalState modal(1, KBD_MOUSE_MOVED | KBD_MOUSE_LEFT_RELEASED);
//       ...                           // draw, read keys, return at any point
//   }
//
// Also here, for the key loops of such routines: a test of zero-terminated
// key lists, and the cell of the last mouse event, where the hardware
// cursor is shown until the next key.
#ifndef KOVA_SCREEN_MODAL_H
#define KOVA_SCREEN_MODAL_H

#include "screen/keys.h"
#include "screen/screen.h"

#include <cstdint>

class ModalState {
public:
    // Saves the attribute, cursor shape, echo flag and mouse mask, then sets
    // the cursor shape (scr_cursor_shape), echo off and the mouse mask.
    ModalState(int cursorShape, uint16_t mouseMask);
    // Puts back the attribute, the mouse mask, the echo flag and the cursor
    // shape of the caller.
    ~ModalState();
    ModalState(const ModalState&) = delete;
    ModalState& operator=(const ModalState&) = delete;

    // The caller's attribute, as it was when the routine started.
    Attr caller_attr() const { return attr_; }

private:
    Attr attr_;
    int shape_;
    int echo_;
    uint16_t mask_;
};

// Whether k is in the zero-terminated list; a null list is empty.
bool key_in_list(const KeyCode* list, KeyCode k);

// The screen cell of the last mouse event (FMOUSE), where a modal routine
// shows the hardware cursor in place of its own until the next key.
class MouseCell {
public:
    // Takes the cell of the last mouse event; an event off the screen
    // leaves the cell as it was.
    void capture();
    // Moves the output position to the captured cell and forgets it; false,
    // with nothing moved, when no cell is held.
    bool show();

private:
    bool held_ = false;
    int row_ = 0;
    int col_ = 0;
};

#endif
