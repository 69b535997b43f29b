// Opening and closing the host terminal.
//
// term_open_fds puts the platform's terminal services (console.h, video.h,
// mouse.h) on the descriptors handed in: input is read from in_fd, the screen
// is written to out_fd (also when that is a pipe or a file).  When in_fd is a
// terminal it is put in raw mode; the terminal is given back on every way
// out: term_close, normal exit (atexit), SIGTERM, SIGHUP, SIGINT, SIGQUIT,
// SIGPIPE (a screen piped to a reader that went away), SIGALRM, SIGUSR1,
// SIGUSR2, SIGXCPU, SIGXFSZ, the faults (SIGSEGV, also from a stack overflow:
// the handlers run on a stack of their own; SIGBUS, SIGFPE, SIGILL, SIGABRT,
// SIGSYS, SIGTRAP), and around a stop (SIGTSTP: restore, stop; SIGCONT: raw
// mode again and a repaint).  Handlers are installed only when one of the
// descriptors is a terminal; signals other than SIGTERM and the faults that
// the program was started with ignored stay ignored.  SIGWINCH is turned into a byte on a self-pipe that
// con_wait_input and vid_present watch (repaint after a resize or a stop).
#ifndef KOVA_PLATFORM_TERMINAL_H
#define KOVA_PLATFORM_TERMINAL_H

enum : int { TERM_OK = 0, TERM_ERROR = -1 };

// Opens the host backend on the descriptors.  Returns TERM_OK, or TERM_ERROR
// with every step already undone (raw mode, pipe, handlers).  A backend open
// before is closed first.
int term_open_fds(int in_fd, int out_fd);

// term_open_fds(0, 1).
int term_open();

// Gives the terminal back (leaves the alternate screen, mouse reporting off,
// cursor shown, attributes reset, terminal modes restored), removes the
// signal handlers and closes the pipe, in the reverse order of the setup.
// Safe to call more than once; the next console or video call opens the
// host terminal again.
void term_close();

// True while a backend (host or virtual) is open.
bool term_is_open();

// Size of the terminal in columns and lines.  Outputs and inputs that are no
// terminal count as 80 x 25.  Returns TERM_OK or TERM_ERROR.
int term_size(int* cols, int* rows);

// Name used in the message about a too small terminal ("<name> needs a
// terminal of at least 80 columns and 24 lines; this one has 70x20").
// Defaults to the name the program was started with.
void term_set_program_name(const char* name);

#endif
