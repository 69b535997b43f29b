// Shared inside the file services only: the module state and the helpers
// the file, path and find sources have in common.
#ifndef KOVA_PLATFORM_DOS_INTERNAL_H
#define KOVA_PLATFORM_DOS_INTERNAL_H

#include "platform/dos_file.h"

#include <csignal>
#include <string>

struct DosFileState {
    DosOps ops;
    int lastErrno = 0;
    int signalHolds = 0; // dos_hold_ending_signals calls not yet released
    sigset_t heldMask{}; // the signal mask before the first of them
};
DosFileState& dos_state();

// Record a failure: keeps `err` as the last errno and returns -1.
int dos_fail(int err);

// The host path of a DOS-style name (dos_host_path); false when a
// component is ambiguous (several entries equal it but for case, none
// exactly).
bool dos_resolve(const char* name, std::string* path);

// Names compared as DOS compares them, ASCII letter case folded.
bool dos_same_name(const std::string& a, const std::string& b);
// Ascending by name ignoring case; names equal but for case by bytes.
bool dos_name_before(const std::string& a, const std::string& b);

// dos_match_name, adding the steps the matcher took to *steps, so that the
// cost of a match can be checked.
bool dos_match_name_counted(const char* pattern, const char* name, size_t* steps);

#endif
