// Standard output that cannot be written (a full disk): every program says
// so on standard error and ends with status 1, and the work it did on its
// files stands.
#include "file_bytes.h"
#include "program_run.h"
#include "scratch_folder.h"
#include "table_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs `program args` with standard output on /dev/full.
ProgramRun run_to_full_disk(const std::string& program, std::vector<std::string> args, const ScratchFolder& scratch,
                            const std::string& input = "") {
    // The shell takes the program as $0 and the arguments as "$@", quoted so that each stays one
    // word. exec puts the program in the shell's place, so the status and error text are the
    // program's own. Writes to /dev/full fail as on a full disk.
    return run_program_by_shell("exec \"$0\" \"$@\" >/dev/full", program, std::move(args), scratch.file("work"), input,
                                scratch.file());
}

// Must come before run_to_full_disk, which names the folder work as the place to run in.
ScratchFolder& with_work(ScratchFolder& scratch) {
    fs::create_directory(scratch.file("work"));
    return scratch;
}

} // namespace

TEST(FullOutput, KeywardReportsItAfterPackingTheChanges) {
    ScratchFolder scratch;
    with_work(scratch);
    ProgramRun made = run_to_full_disk(KEYWARD_PROGRAM, {"-c"}, scratch, "admin\nsecret\nsecret\n");
    EXPECT_EQ(made.status, 1);
    EXPECT_EQ(made.err, "keyward: cannot write standard output\n");
    ASSERT_TRUE(fs::exists(scratch.file("work/zpass.igu")));

    // Logs in, then choice 1 adds NEW with password PW: A and y give and confirm the read codes,
    // the empty line and y the write codes, and 0 ends the run.
    ProgramRun run = run_to_full_disk(KEYWARD_PROGRAM, {}, scratch, "admin\nsecret\n1\nNEW\nPW\nA\ny\n\ny\n0\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "keyward: cannot write standard output\n");
    FixtureTable table = read_fixture_table(scratch.file("work/zpass.igu"));
    ASSERT_EQ(table.records.size(), 2u);
    // Record 0 is the admin made by -c. Byte 0 of a record is its deletion mark, so the name
    // starts at byte 1 and bytes 1 to 3 spell NEW.
    EXPECT_EQ(std::string(table.records[1].begin() + 1, table.records[1].begin() + 4), "NEW");
}

TEST(FullOutput, StkfixReportsItAndThePatchStands) {
    ScratchFolder scratch;
    with_work(scratch);
    std::vector<uint8_t> exe(64, 0);
    exe[0] = 'M';
    exe[1] = 'Z';
    write_file_bytes(scratch.file("work/P.EXE"), exe);
    ProgramRun run = run_to_full_disk(STKFIX_PROGRAM, {"-m100", "P.EXE"}, scratch);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "stkfix: cannot write standard output\n");
    std::vector<uint8_t> patched = read_file_bytes(scratch.file("work/P.EXE"));
    EXPECT_NE(patched, exe);
    // Together with the inequality above, this places the change in bytes 0 to 11 and holds the
    // other 52 as they were.
    EXPECT_EQ(std::vector<uint8_t>(patched.begin() + 12, patched.end()),
              std::vector<uint8_t>(exe.begin() + 12, exe.end()));
}

TEST(FullOutput, EveryProgramReportsItForItsHelpAndVersion) {
    for (const char* program : {KEYWARD_PROGRAM, PTOZ_PROGRAM, STKFIX_PROGRAM}) {
        for (const char* option : {"--help", "--version"}) {
            ScratchFolder scratch;
            with_work(scratch);
            ProgramRun run = run_to_full_disk(program, {option}, scratch);
            EXPECT_EQ(run.status, 1) << program << " " << option;
            // The message begins with the program's base name, without its folder.
            EXPECT_EQ(run.err, fs::path(program).filename().string() + ": cannot write standard output\n")
                << program << " " << option;
        }
    }
}
