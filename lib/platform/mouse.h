// Host mouse driver (interrupt 33h): the terminal's mouse reports, in the
// 640 x 200 pixel space of the PC driver (column c, row r of the text screen
// is x = 8 * (c - 1), y = 8 * (r - 1)).
//
// The terminal reports the mouse (xterm SGR mode) only while a handler is
// installed with a non-zero mask; the reports are parsed out of the input
// before the keyboard sees them and handed to the handler one at a time, in
// their place among the keys (console.h).
//
// Switching it off: when the environment variable KOVA_NOMOUSE is set (to any
// value, also empty) there is no mouse driver, so the terminal's own text
// selection keeps working.  There is none either when standard input is not
// a terminal.
#ifndef KOVA_PLATFORM_MOUSE_H
#define KOVA_PLATFORM_MOUSE_H

#include <cstdint>

// Condition mask bits of the handler call (function 0Ch).
enum : uint16_t {
    MOUSE_MOVED = 1,
    MOUSE_LEFT_PRESSED = 2,
    MOUSE_LEFT_RELEASED = 4,
    MOUSE_RIGHT_PRESSED = 8,
    MOUSE_RIGHT_RELEASED = 16,
    MOUSE_MIDDLE_PRESSED = 32,
    MOUSE_MIDDLE_RELEASED = 64,
};
// Button state bits.
enum : uint16_t { MOUSE_BUTTON_LEFT = 1, MOUSE_BUTTON_RIGHT = 2, MOUSE_BUTTON_MIDDLE = 4 };

// Event handler the driver calls with condition mask, buttons, x and y.
using MouseHandler = void (*)(uint16_t condition, uint16_t buttons, int x, int y);

bool mouse_vector_present();          // interrupt vector 33h non-null
int mouse_reset();                    // function 0: -1 when absent; removes the handler
void mouse_set_pointer(int x, int y); // function 4
// Function 0Ch: the handler is called for events whose condition has a bit
// of the mask; mask 0 or a null handler switches reporting off.
void mouse_set_handler(uint16_t mask, MouseHandler handler);

#endif
