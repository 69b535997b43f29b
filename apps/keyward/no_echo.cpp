// Standard input for keyward on a POSIX host: read(2) one byte at a time and
// termios for the password prompt.
#include "no_echo.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];

struct NoEchoState {
    bool active = false;
    struct termios saved {};
    struct sigaction previous[kSignalCount] {};
    bool exitHookSet = false;
};
NoEchoState state;

void restore_terminal()
{
    if (state.active) {
        tcsetattr(STDIN_FILENO, TCSANOW, &state.saved);
        state.active = false;
    }
}

// Puts the terminal back, then lets the signal do what it would have done.
void on_signal(int sig)
{
    int savedErrno = errno;
    restore_terminal();
    signal(sig, SIG_DFL);
    raise(sig);
    errno = savedErrno;
}

void on_exit_hook() { restore_terminal(); }

}  // namespace

int host_read_byte()
{
    unsigned char byte = 0;
    for (;;) {
        ssize_t got = read(STDIN_FILENO, &byte, 1);
        if (got == 1)
            return byte;
        if (got < 0 && errno == EINTR)
            continue;
        return -1;
    }
}

void no_echo_begin()
{
    if (state.active || !isatty(STDIN_FILENO))
        return;
    if (tcgetattr(STDIN_FILENO, &state.saved) != 0)
        return;
    if (!state.exitHookSet) {
        std::atexit(on_exit_hook);
        state.exitHookSet = true;
    }
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &action, &state.previous[i]);

    struct termios raw = state.saved;
    raw.c_lflag &= ~(ECHO | ECHONL | ICANON);   // no echo, key by key
    raw.c_cc[VMIN] = 1;                         // each read waits for one key
    raw.c_cc[VTIME] = 0;
    state.active = true;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0)
        no_echo_end();
}

void no_echo_end()
{
    bool wasActive = state.active;
    restore_terminal();
    if (wasActive)
        for (int i = 0; i < kSignalCount; ++i)
            sigaction(kSignals[i], &state.previous[i], nullptr);
}
