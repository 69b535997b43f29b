// Host console services: the keyboard bytes DOS delivers (direct console
// input, function 06h), the device test of standard input (IOCTL 4400h)
// and direct console output.
//
// On a terminal the platform plays the PC keyboard: terminal key sequences
// become the bytes DOS would deliver (0 + scan code), UTF-8 becomes code page
// 437 (a character it lacks gives no key and a beep), the terminal's erase
// character becomes 8.  Mouse reports are taken out
// of the input before the keyboard sees them (mouse.h).  When standard input
// is not a terminal its bytes are passed on unchanged.
//
// The first call of any console, video or mouse function opens the host
// terminal on descriptors 0 and 1 unless terminal.h or vterm.h opened a
// backend before.
#ifndef KOVA_PLATFORM_CONSOLE_H
#define KOVA_PLATFORM_CONSOLE_H

#include <cstdint>

// True when standard input is a character device (a terminal).
bool con_stdin_is_device();

// Next byte of the keyboard without waiting: 0-255, or -1 when nothing is
// ready.  Reports ready only what the PC would have in its buffer: the rest
// of a key being read counts, bytes the program has not asked for stay in
// the platform's own buffer, so nothing is ever lost.  A key is one byte, or
// 0 and a scan code; after the last byte of a key the next call answers -1
// once (the end of that key), so a caller that drains "every byte ready"
// after the first byte takes exactly one key.  A mouse report reaching the
// head of the input is handed to the installed handler (mouse.h) and the
// call answers -1.
int con_poll_byte();

// Waits (without spinning: poll(2) on the input and the resize pipe) until a
// byte or a mouse event is ready, or the timeout passes (-1 waits for ever).
// Returns 1 when input is ready, 0 on timeout, -1 at the end of the input
// (redirected input at its end, or a terminal that hung up): the caller then
// ends the program.  Before waiting the screen is brought up to date
// (vid_present).  A terminal resize or a return from a stop is handled
// inside (the screen is repainted) and does not end the wait.  While the
// terminal is too small for the screen (video.h) keys are read into the
// buffer but held: con_poll_byte answers -1 and the wait goes on until the
// terminal is large enough again (or the timeout passes, or the input ends:
// then the held keys are handed out).
int con_wait_input(int timeout_ms);

// True once the input has reached its end and every byte of it was taken.
bool con_input_ended();

// Discards every byte the keyboard has waiting (terminal only).
void con_flush_input();

// Direct console output of one byte (the bell, 07h).
void con_put_byte(uint8_t byte);

#endif
