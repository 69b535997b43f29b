/*
 * Counts the calls a case makes in a run without faults, then repeats the case once per call with
 * the fault moved on by one, and collects what the case's check complains of. Each run has its own
 * scratch folder, which setup, operation and check share, so one run's leftovers cannot reach the
 * next.
 */
#include "fault_sweep.h"

#include "scratch_folder.h"

namespace {

std::string run_in_fresh_folder(const ReplaceCase& c, const Fault& fault, FaultRun* run) {
    ScratchFolder folder;
    folder.enter();
    c.setup();
    Fault inPlace = fault;
    // The counting run gets this setting too, so calls are numbered under the same renames as in
    // the faulty runs.
    inPlace.renameCrossesDevices = c.renameCrossesDevices;
    *run = run_with_fault(inPlace, c.body, c.input);
    // The operation made fewer than nth calls this time, so no fault took place and the disk has
    // nothing to show.
    if (fault.nth > 0 && !run->reached) return "";
    return c.check(*run, fault);
}

// Calls of the fault's kind in a run without faults.
int count_calls(const ReplaceCase& c, Fault fault) {
    fault.nth = 0;
    FaultRun run;
    run_in_fresh_folder(c, fault, &run);
    return run.calls;
}

void sweep(const ReplaceCase& c, const Fault& kind, std::vector<std::string>* failures, int* runs) {
    // An operation with 5 calls of the kind gets 5 runs, nth 1 to 5; one with none gets no run.
    const int calls = count_calls(c, kind);
    for (int n = 1; n <= calls; ++n) {
        Fault fault = kind;
        fault.nth = n;
        FaultRun run;
        const std::string wrong = run_in_fresh_folder(c, fault, &run);
        ++*runs;
        if (!wrong.empty()) failures->push_back(describe(fault) + ": " + wrong);
    }
}

} // namespace

const std::vector<Fault>& fault_kinds() {
    static const std::vector<Fault> kinds = {
        {FaultCall::Write, 0, FaultAction::Fail, EIO},     {FaultCall::Write, 0, FaultAction::Fail, ENOSPC},
        {FaultCall::Write, 0, FaultAction::Fail, EFBIG},   {FaultCall::Write, 0, FaultAction::ShortWrite, ENOSPC},
        {FaultCall::Fsync, 0, FaultAction::Fail, EIO},     {FaultCall::Rename, 0, FaultAction::Fail, EIO},
        {FaultCall::Rename, 0, FaultAction::Fail, EXDEV},  {FaultCall::Close, 0, FaultAction::Fail, EIO},
        {FaultCall::Unlink, 0, FaultAction::Fail, EACCES}, {FaultCall::Open, 0, FaultAction::Fail, EACCES},
    };
    return kinds;
}

std::vector<std::string> sweep_faults(const ReplaceCase& c, int* runs) {
    std::vector<std::string> failures;
    int made = 0;
    for (const Fault& kind : fault_kinds()) sweep(c, kind, &failures, &made);
    if (runs != nullptr) *runs = made;
    return failures;
}

std::vector<std::string> sweep_crashes(const ReplaceCase& c, int* runs) {
    std::vector<std::string> failures;
    int made = 0;
    sweep(c, Fault{FaultCall::Any, 0, FaultAction::Crash, 0}, &failures, &made);
    if (runs != nullptr) *runs = made;
    return failures;
}
