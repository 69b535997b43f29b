// The interrupt handler: on the user-interrupt or termination signal it
// restores the default handling of both, closes the files the conversions
// have open, prints "INTERRUPT!" and ends with status 1.  It uses only
// calls that are safe inside a signal handler.  During the two final moves
// of a replacement the interrupt is held back until both are done.
#include "ptoz.h"
#include "ptoz_state.h"

#include "platform/dos_file.h"

#include <csignal>
#include <cstdlib>

namespace {

enum { STDERR_HANDLE = 2 };

[[noreturn]] void interruptNow() {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    ptoz_close_tracked_files();
    static const char text[] = "INTERRUPT!\n";
    dos_write(STDERR_HANDLE, text, sizeof text - 1);
    std::_Exit(1);
}

extern "C" void onInterrupt(int) {
    PtozState& state = ptoz_state();
    if (state.inReplacement) {
        state.interruptPending = 1;
        return;
    }
    interruptNow();
}

} // namespace

void ptoz_close_tracked_files() {
    PtozState& state = ptoz_state();
    for (int i = 0; i < PTOZ_TRACKED_MAX; ++i) {
        int handle = state.tracked[i];
        if (handle >= 0) {
            state.tracked[i] = -1;
            dos_close(handle);
        }
    }
}

void ptoz_track_file(int handle) {
    if (handle < 0) return;
    PtozState& state = ptoz_state();
    for (int i = 0; i < PTOZ_TRACKED_MAX; ++i) {
        if (state.tracked[i] < 0) {
            state.tracked[i] = handle;
            return;
        }
    }
}

void ptoz_untrack_file(int handle) {
    PtozState& state = ptoz_state();
    for (int i = 0; i < PTOZ_TRACKED_MAX; ++i)
        if (state.tracked[i] == handle) state.tracked[i] = -1;
}

void ptoz_install_interrupt_handler() {
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
}

void ptoz_begin_replacement() { ptoz_state().inReplacement = 1; }

void ptoz_end_replacement() {
    PtozState& state = ptoz_state();
    state.inReplacement = 0;
    if (state.interruptPending) interruptNow();
}
