// An operation that replaces a user's file, run under every fault of the
// host layer's system calls at every call it makes (fault_run.h): each
// kind of call failing in each of its ways (a write with EIO, ENOSPC, EFBIG
// or cut short by a full disk; a failing sync, rename, close, unlink or
// open), one call at a time, and the process ended at each call in turn.
// After every run the case's check looks at the run and the disk.
#ifndef KOVA_TESTS_FAULT_SWEEP_H
#define KOVA_TESTS_FAULT_SWEEP_H

#include "fault_run.h"

#include <functional>
#include <string>
#include <vector>

struct ReplaceCase {
    // Makes the files in the current folder (a fresh one for every run).
    std::function<void()> setup;
    // The operation, in the child: 0 when it says it succeeded.
    std::function<int()> body;
    std::string input;                 // standard input of the body
    bool renameCrossesDevices = false; // see Fault
    // "" when the run and the disk are right, else what is wrong.  Called
    // in the run's folder; `fault.action` is Crash for the crash runs.
    std::function<std::string(const FaultRun& run, const Fault& fault)> check;
};

// Every failing run as "<fault>: <what is wrong>"; empty when all are
// right.  `runs` counts the runs made.
std::vector<std::string> sweep_faults(const ReplaceCase& c, int* runs = nullptr);
std::vector<std::string> sweep_crashes(const ReplaceCase& c, int* runs = nullptr);

// The faults of sweep_faults, with nth 0.
const std::vector<Fault>& fault_kinds();

#endif
