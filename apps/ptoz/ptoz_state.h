// The driver's module-wide state, in one place so tests can reset it.
#ifndef KOVA_PTOZ_PTOZ_STATE_H
#define KOVA_PTOZ_PTOZ_STATE_H

#include <csignal>
#include <string>

enum { PTOZ_TRACKED_MAX = 8 };

struct PtozState {
    int errorCount = 0;
    std::string temporary; // the present conversion's temporary file
    // Files the interrupt handler closes; -1 marks a free slot.  Read by
    // the signal handler, so kept as plain atomics-sized integers.
    volatile std::sig_atomic_t tracked[PTOZ_TRACKED_MAX] = {-1, -1, -1, -1, -1, -1, -1, -1};
    // Set while the final moves of a replacement run: an interrupt then
    // waits until both moves are done, so no file is left half-renamed.
    volatile std::sig_atomic_t inReplacement = 0;
    volatile std::sig_atomic_t interruptPending = 0;
};

PtozState& ptoz_state();

// Closes every tracked file (used by the fatal stop and the interrupt).
void ptoz_close_tracked_files();

// Installs the handler for the user-interrupt and termination signals.
void ptoz_install_interrupt_handler();

// Brackets the two moves of a replacement; the end runs an interrupt that
// arrived meanwhile.
void ptoz_begin_replacement();
void ptoz_end_replacement();

#endif
