// Host side of keyward's standard input: one unbuffered byte reader shared
// by every prompt, and switching a terminal's echo and line editing off for
// the password.  POSIX; a candidate for the platform layer.
#ifndef KOVA_KEYWARD_NO_ECHO_H
#define KOVA_KEYWARD_NO_ECHO_H

// Next byte of standard input (0 to 255), or -1 at end of input or on a
// read error.  Reads one byte per call, so nothing is held back from later
// prompts.
int host_read_byte();

// Turns echo and line editing of a terminal on standard input off until
// no_echo_end; does nothing when standard input is no terminal.  While the
// mode is off, SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGPIPE restore the
// terminal first and then take their default action; SIGTSTP restores it,
// stops, and takes the mode up again when the program goes on.  Signals the
// program was started with ignored stay ignored.
void no_echo_begin();
void no_echo_end();

#endif
