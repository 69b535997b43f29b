// Fault injection through the host layer's table of system calls
// (dos_ops()), in a child process: the n-th call of a kind fails with an
// errno, writes only part of its bytes before the disk is full, or ends the
// process there, as a crash would at that moment.  A sync that is not the
// faulty one returns at once: a child process that ends loses nothing the
// system holds, so a real sync would prove nothing here and take time.  The body
// runs in the child with the given bytes on its standard input and its
// output captured; the parent learns its status, whether the fault was
// reached, and how many calls of the kind it made.
#ifndef KOVA_TESTS_FAULT_RUN_H
#define KOVA_TESTS_FAULT_RUN_H

#include <cerrno>
#include <functional>
#include <string>

// The calls of the table that change files (reads are not counted).
enum class FaultCall { Any, Open, Write, Close, Unlink, Rename, Fsync };

enum class FaultAction {
    Fail,       // the call does nothing and fails with `error`
    ShortWrite, // a write puts half of its bytes on the disk; the next write fails with ENOSPC
    Crash,      // the process ends at the call, before it is made
};

struct Fault {
    FaultCall call = FaultCall::Any;
    int nth = 0; // 1 for the first call of the kind; 0: no fault, calls counted
    FaultAction action = FaultAction::Fail;
    int error = EIO;
    // Around the fault: every rename fails with EXDEV, as from one file
    // system to another (the renames are still counted).
    bool renameCrossesDevices = false;
};

struct FaultRun {
    int status = -1;      // the body's result as the exit status; -1 when it did not exit
    bool crashed = false; // ended at the faulty call
    bool reached = false; // the n-th call was made
    int calls = 0;        // calls of the kind that were made
    std::string out;      // standard output and standard error
    std::string err;
};

// Runs `body` in a child process under `fault`.  The working directory is
// the parent's.
FaultRun run_with_fault(const Fault& fault, const std::function<int()>& body, const std::string& input = "");

// "write #3 failing with EIO" and the like, for test messages.
std::string describe(const Fault& fault);

#endif
