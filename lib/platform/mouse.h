// Host mouse driver (interrupt 33h): the terminal's mouse reports, in the
// 640 x 200 pixel space of the PC driver.  Switched off by the environment
// variable KOVA_NOMOUSE (so the terminal's own text selection works).
#ifndef KOVA_PLATFORM_MOUSE_H
#define KOVA_PLATFORM_MOUSE_H

#include <cstdint>

// Event handler the driver calls with condition mask, buttons, x and y.
using MouseHandler = void (*)(uint16_t condition, uint16_t buttons, int x, int y);

bool mouse_vector_present();                  // interrupt vector 33h non-null
int mouse_reset();                            // function 0: -1 when absent; removes the handler
void mouse_set_pointer(int x, int y);         // function 4
void mouse_set_handler(uint16_t mask, MouseHandler handler);  // function 0Ch

#endif
