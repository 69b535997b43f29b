// Host console services: the keyboard bytes DOS delivers (direct console
// input, function 06h), the device test of standard input (IOCTL 4400h)
// and direct console output.
//
// On a terminal the platform plays the PC keyboard: terminal key sequences
// become the bytes DOS would deliver (0 + scan code), UTF-8 becomes code page
// 437, the terminal's erase character becomes 8.  Mouse reports are taken out
// of the input before the keyboard sees them (mouse.h).  When standard input
// is not a terminal its bytes are passed on unchanged.
#ifndef KOVA_PLATFORM_CONSOLE_H
#define KOVA_PLATFORM_CONSOLE_H

#include <cstdint>

// True when standard input is a character device (a terminal).
bool con_stdin_is_device();

// Next byte of the keyboard without waiting: 0-255, or -1 when nothing is
// ready.  Reports ready only what the PC would have in its buffer: the rest
// of a key being read counts, bytes the program has not asked for stay in
// the platform's own buffer, so nothing is ever lost.
int con_poll_byte();

// Waits (without spinning) until a byte or a mouse event is ready, or the
// timeout passes (-1 waits for ever).  Returns 1 when input is ready, 0 on
// timeout, -1 at the end of the input.  A terminal resize is handled inside
// (the screen is repainted) and does not end the wait.
int con_wait_input(int timeout_ms);

// True once a redirected standard input has reached its end.
bool con_input_ended();

// Discards every byte the keyboard has waiting (terminal only).
void con_flush_input();

// Direct console output of one byte (the bell, 07h).
void con_put_byte(uint8_t byte);

#endif
