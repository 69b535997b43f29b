// The line console on a POSIX host: read(2) one byte at a time, and termios
// for the prompts of secrets.
#include "platform/line_console.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
constexpr int kHandledSignals = sizeof kEndingSignals / sizeof kEndingSignals[0] + 1; // and SIGTSTP

struct NoEchoState {
    bool active = false;                           // the terminal is in the no-echo mode
    struct termios saved {};                       // the mode to restore
    struct termios quiet {};                       // the no-echo mode
    struct sigaction previous[kHandledSignals] {}; // the ending signals, then SIGTSTP
    bool handlersSet = false;                      // previous[] holds what to put back
    bool exitHookSet = false;
};
NoEchoState state;

void restore_terminal() {
    if (state.active) {
        tcsetattr(STDIN_FILENO, TCSANOW, &state.saved);
        state.active = false;
    }
}

// A signal is blocked inside its own handler: raising it again with the
// default action takes effect only once it is unblocked.
void raise_default(int sig) {
    signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
}

// Puts the terminal back, then lets the signal do what it would have done.
void on_ending_signal(int sig) {
    restore_terminal();
    raise_default(sig);
}

// Ctrl-Z: the shell gets the terminal back as it was; when the program
// goes on, the password prompt takes up its mode again.
void on_stop(int sig) {
    int savedErrno = errno;
    bool wasActive = state.active;
    restore_terminal();
    raise_default(sig); // stops here until SIGCONT
    struct sigaction again {};
    again.sa_handler = on_stop;
    sigemptyset(&again.sa_mask);
    sigaction(SIGTSTP, &again, nullptr);
    if (wasActive && tcsetattr(STDIN_FILENO, TCSANOW, &state.quiet) == 0) state.active = true;
    errno = savedErrno;
}

void on_exit_hook() { restore_terminal(); }

// A signal the program was started with ignored (a job started with nohup
// or in the background) stays ignored.
void install(int index, int sig, void (*handler)(int)) {
    sigaction(sig, nullptr, &state.previous[index]);
    if (state.previous[index].sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
}

} // namespace

int line_read_byte() {
    unsigned char byte = 0;
    for (;;) {
        ssize_t got = read(STDIN_FILENO, &byte, 1);
        if (got == 1) return byte;
        if (got < 0 && errno == EINTR) continue;
        return -1;
    }
}

void line_echo_off() {
    if (state.active || !isatty(STDIN_FILENO)) return;
    if (tcgetattr(STDIN_FILENO, &state.saved) != 0) return;
    if (!state.exitHookSet) {
        std::atexit(on_exit_hook);
        state.exitHookSet = true;
    }
    state.quiet = state.saved;
    state.quiet.c_lflag &= ~(ECHO | ECHONL | ICANON); // no echo, key by key
    state.quiet.c_cc[VMIN] = 1;                       // each read waits for one key
    state.quiet.c_cc[VTIME] = 0;
    int index = 0;
    for (int sig : kEndingSignals) install(index++, sig, on_ending_signal);
    install(index, SIGTSTP, on_stop);
    state.handlersSet = true;
    state.active = true;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &state.quiet) != 0) line_echo_on();
}

void line_echo_on() {
    restore_terminal();
    if (!state.handlersSet) return;
    state.handlersSet = false;
    int index = 0;
    for (int sig : kEndingSignals) sigaction(sig, &state.previous[index++], nullptr);
    sigaction(SIGTSTP, &state.previous[index], nullptr);
}
