// keyward's pack at the end of a run and keyward -c, in-process, under
// every fault of the system calls at every call, and ended at each call:
// the password file is whole afterwards (packed or not; made whole or not
// there at all), and a failure is reported with status 1.
#include "fault_sweep.h"
#include "keyward.h"
#include "keyward_harness.h"

#include "table/table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::vector<User> kUsers = {
    {"GONE", "OLD", ALL, ALL, true},
    {"ADMIN", "SECRET", ALL, ALL},
    {"TWIN", "TWO", 0x0003, 0x0002},
};

// The users of the password file in the current folder, "" when it cannot
// be read whole.
std::string users_here() {
    try {
        FixtureTable t = read_fixture_table(PASSWORD_FILE);
        std::string names;
        for (const User& u : users_in(t)) names += u.name + (u.deleted ? "(deleted) " : " ");
        return names;
    } catch (const std::exception&) {
        return "";
    }
}

int run_keyward_here(std::vector<std::string> args) {
    table_reset_engine_state();
    std::vector<char*> argv;
    static char program[] = "keyward";
    argv.push_back(program);
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return keyward_main(static_cast<int>(args.size()) + 1, argv.data());
}

void expect_every_fault_and_crash(const ReplaceCase& c) {
    int runs = 0;
    EXPECT_EQ(sweep_faults(c, &runs), std::vector<std::string>{});
    EXPECT_GT(runs, 10);
    EXPECT_EQ(sweep_crashes(c), std::vector<std::string>{});
}

TEST(ReplacementFaults, PackAtTheEndLeavesThePasswordFileWhole) {
    const std::string all = "GONE(deleted) ADMIN TWIN ";
    const std::string packed = "ADMIN TWIN ";
    ReplaceCase c;
    c.setup = [] { write_fixture_table(PASSWORD_FILE, password_table(kUsers)); };
    c.body = [] { return run_keyward_here({}); };
    c.input = "ADMIN\nSECRET\n0\n";
    c.check = [&](const FaultRun& run, const Fault& fault) -> std::string {
        const std::string users = users_here();
        if (users != all && users != packed) return "the password file holds \"" + users + "\"";
        if (fault.action == FaultAction::Crash) return "";
        if (run.status == 0) return users == packed ? "" : "reported packed, but not packed";
        if (run.status != 1) return "status " + std::to_string(run.status);
        return run.err.empty() ? "a failure with no message" : "";
    };
    expect_every_fault_and_crash(c);
}

TEST(ReplacementFaults, NewPasswordFileIsWholeOrNotThere) {
    ReplaceCase c;
    c.setup = [] {};
    c.body = [] { return run_keyward_here({"-c"}); };
    c.input = "admin\nsecret\nsecret\n";
    c.check = [](const FaultRun& run, const Fault& fault) -> std::string {
        const bool present = file_exists(PASSWORD_FILE);
        if (present && users_here() != "ADMIN ") return "a password file that is not whole";
        if (fault.action == FaultAction::Crash) return "";
        if (run.status == 0) return present ? "" : "reported made, but there is no password file";
        if (run.status != 1) return "status " + std::to_string(run.status);
        if (present) return "a failure, but the file is there";
        return run.err.empty() ? "a failure with no message" : "";
    };
    expect_every_fault_and_crash(c);
}

} // namespace
