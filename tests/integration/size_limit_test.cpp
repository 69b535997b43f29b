// A file-size limit is a write error like a full disk: reported by the
// program, which ends with status 1 and loses nothing it had written,
// instead of being killed by the signal the limit raises.
#include "old_fixture.h"
#include "program_run.h"
#include "scratch_folder.h"
#include "table_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs `program args` under a limit of 2 blocks per file written (1 or 2 KB,
// as the shell counts blocks).
ProgramRun run_limited(const std::string& program, std::vector<std::string> args, const ScratchFolder& scratch,
                       const std::string& input = "") {
    return run_program_by_shell("ulimit -f 2 && exec \"$0\" \"$@\"", program, std::move(args), scratch.file("work"),
                                input, scratch.file());
}

} // namespace

TEST(SizeLimit, PtozReportsTheWriteErrorAndLeavesTheSource) {
    ScratchFolder scratch;
    fs::create_directory(scratch.file("work"));
    OldFixtureTable older;
    older.tableName = "BIG";
    older.fields = {old_field("#MARK", 2, 1), old_field("NAME", 4, 10)};
    for (int i = 0; i < 300; ++i) older.records.push_back(old_fixture_record(older, {{0}, {'B'}}));
    write_old_fixture(scratch.file("work/BIG.ITB"), older);
    const std::vector<uint8_t> before = read_file_bytes(scratch.file("work/BIG.ITB"));
    ASSERT_GT(before.size(), 2048u);

    ProgramRun run = run_limited(PTOZ_PROGRAM, {"BIG.ITB"}, scratch);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err, "ptoz: converting file BIG.ITB - Disk write error: ztmp_tmp.$$$\n"
                       "ptoz: unable to convert file - BIG.ITB\n");
    EXPECT_EQ(read_file_bytes(scratch.file("work/BIG.ITB")), before);
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(scratch.file("work"))) files.push_back(entry.path().filename());
    EXPECT_EQ(files, std::vector<std::string>{"BIG.ITB"}) << "no partial temporary file";
}

TEST(SizeLimit, KeywardReportsTheWriteErrorAndKeepsTheUsersWritten) {
    ScratchFolder scratch;
    fs::create_directory(scratch.file("work"));
    ProgramRun made =
        run_program(KEYWARD_PROGRAM, {"-c"}, scratch.file("work"), "admin\nsecret\nsecret\n", scratch.file());
    ASSERT_EQ(made.status, 0) << made.err;
    std::string input = "admin\nsecret\n";
    for (int i = 1; i <= 60; ++i) input += "1\nU" + std::to_string(i) + "\nP\nA\ny\n\ny\n";
    input += "0\n";

    ProgramRun run = run_limited(KEYWARD_PROGRAM, {}, scratch, input);
    EXPECT_EQ(run.status, 1) << run.err;
    // Its menus, captured in a file, meet the limit too.
    EXPECT_EQ(run.err, "*** FATAL ERROR ***\nkeyward: cannot write standard output\n");
    FixtureTable table = read_fixture_table(scratch.file("work/zpass.igu"));
    ASSERT_GT(table.records.size(), 10u);
    for (size_t n = 1; n < table.records.size(); ++n) {
        const std::string name = "U" + std::to_string(n);
        EXPECT_EQ(std::string(table.records[n].begin() + 1, table.records[n].begin() + 1 + name.size()), name);
    }
}
