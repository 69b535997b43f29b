// ptoz killed at any moment of a conversion (kill -9): the source's name
// always holds a whole file, the older table or the converted one, and the
// older form is never lost.
#include "old_fixture.h"
#include "scratch_folder.h"
#include "table_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// KILLS counts the separate conversions, each in its own folder; RECORDS is the row count of the
// source, which a converted table must still have.
enum { KILLS = 60, RECORDS = 20000 };

// Starts ptoz on `file` in `dir` with its output thrown away, and kills it
// after `delay`.
void run_and_kill(const std::string& dir, const char* file, std::chrono::microseconds delay) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // _exit ends the child without running the test program's exit handlers or flushing stdio
        // buffers copied by fork, which could print pending test output twice.
        if (chdir(dir.c_str()) != 0) _exit(127);
        freopen("/dev/null", "w", stderr);
        execl(PTOZ_PROGRAM, PTOZ_PROGRAM, file, static_cast<char*>(nullptr));
        _exit(127);
    }
    std::this_thread::sleep_for(delay);
    // A child that has already finished stays a zombie until waitpid below, so its pid cannot have
    // passed to another process. The wait also ensures that the child no longer writes when the
    // caller reads the files.
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

} // namespace

TEST(Kill, SourceNameAlwaysHoldsAWholeFile) {
    OldFixtureTable older;
    older.tableName = "T";
    older.fields = {old_field("#MARK", 2, 1), old_field("NAME", 4, 12)};
    for (int i = 0; i < RECORDS; ++i)
        older.records.push_back(old_fixture_record(older, {{0}, {'N', static_cast<uint8_t>('0' + i % 10)}}));
    ScratchFolder scratch;
    write_old_fixture(scratch.file("T.OLD"), older);
    const std::vector<uint8_t> original = read_file_bytes(scratch.file("T.OLD"));
    // The fixed seed gives the same delays on each run, from 0 to 39999 microseconds; where a kill
    // lands in the conversion still depends on the machine.
    std::mt19937 random(20261220);
    int convertedSeen = 0;
    for (int kill = 0; kill < KILLS; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        const std::string dir = scratch.file("run" + std::to_string(kill));
        fs::create_directory(dir);
        fs::copy_file(scratch.file("T.OLD"), dir + "/T.ITB");
        run_and_kill(dir, "T.ITB", std::chrono::microseconds(random() % 40000));
        const std::vector<uint8_t> now = read_file_bytes(dir + "/T.ITB");
        ASSERT_FALSE(now.empty()) << "the source's name is empty";
        // The source still has its name. T.bak may or may not exist by then, but if it does it
        // must already be complete.
        if (now == original) {
            if (fs::exists(dir + "/T.bak")) {
                EXPECT_EQ(read_file_bytes(dir + "/T.bak"), original);
            }
            continue;
        }
        ++convertedSeen;
        FixtureTable converted = read_fixture_table(dir + "/T.ITB");
        EXPECT_EQ(converted.kindByte, 17);
        EXPECT_EQ(converted.records.size(), static_cast<size_t>(RECORDS));
        EXPECT_EQ(read_file_bytes(dir + "/T.bak"), original) << "the older form survives as the backup";
        fs::remove_all(dir);
    }
    // Recorded, not checked: how many runs get as far as the converted table depends on timing.
    RecordProperty("converted", convertedSeen);
}
