// Host line console for the line-oriented programs: one unbuffered byte
// reader of standard input shared by every prompt, and switching a
// terminal's echo and line editing off while a secret is typed.
#ifndef KOVA_PLATFORM_LINE_CONSOLE_H
#define KOVA_PLATFORM_LINE_CONSOLE_H

// Next byte of standard input (0 to 255), or -1 at end of input or on a
// read error.  Reads one byte per call, so nothing is held back from later
// prompts.
int line_read_byte();

// Turns echo and line editing of a terminal on standard input off until
// line_echo_on; does nothing when standard input is no terminal.  While the
// mode is off, SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGPIPE restore the
// terminal first and then take their default action; SIGTSTP restores it,
// stops, and takes the mode up again when the program goes on.  Signals the
// program was started with ignored stay ignored.
void line_echo_off();
void line_echo_on();

#endif
