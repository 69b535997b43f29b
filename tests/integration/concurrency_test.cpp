// Programs working in one folder at once: two keyward runs on one password
// file, and keyward packing beside ptoz converting.  Each pair is started
// many times; no user may be lost, doubled or misplaced, and no program's
// file may end up holding another's.
#include "old_fixture.h"
#include "program_run.h"
#include "scratch_folder.h"
#include "table_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// How far the two programs overlap is up to the scheduler, so one passing trial proves little.
enum { TRIALS = 40 };

struct Stored {
    std::string name;
    std::string password;
    bool deleted;
};

// Reads a zero-padded field up to the first zero byte, `width` bytes or the record's end, so a
// name that fills its field needs no terminator.
std::string text_at(const std::vector<uint8_t>& record, size_t at, size_t width) {
    std::string s;
    for (size_t i = at; i < at + width && i < record.size() && record[i] != 0; ++i)
        s.push_back(static_cast<char>(record[i]));
    return s;
}

// The users of a password file as stored: "#MARK", "U" (17), "P" (13).
std::vector<Stored> stored_users(const std::string& file) {
    std::vector<Stored> users;
    // The mark is byte 0, the name bytes 1 to 17, the password bytes 18 to 30. Deleted users are
    // returned too, with their flag set, so that a test can tell them from lost ones.
    for (const auto& record : read_fixture_table(file).records)
        users.push_back({text_at(record, 1, 17), text_at(record, 18, 13), record.at(0) != 0});
    return users;
}

// Input that logs in, adds the users `prefix`1 to `prefix`3 (password "P"
// and the name) and ends, which packs the file.
std::string adding(const std::string& prefix) {
    std::string input = "admin\nsecret\n";
    for (int i = 1; i <= 3; ++i) {
        const std::string name = prefix + std::to_string(i);
        // For prefix "A" and i = 1 the lines are 1, A1, PA1, A, y, an empty one and y. A line too
        // few would shift the later answers to the wrong prompts.
        input += "1\n" + name + "\nP" + name + "\nA\ny\n\ny\n";
    }
    return input + "0\n";
}

// Each run's output is captured in a folder of its own.
std::future<ProgramRun> start(const std::string& program, const std::vector<std::string>& args, const fs::path& dir,
                              const std::string& input, const fs::path& capture) {
    fs::create_directories(capture);
    // launch::async starts the program at once on its own thread; the default policy may wait for
    // get(), and the pair would then run one after the other. Capturing by value matters because
    // callers pass temporaries that are gone before the thread ends.
    return std::async(std::launch::async, [=] { return run_program(program, args, dir.string(), input, capture); });
}

// The folder "work" must exist already. Output is captured outside it, because the tests list
// "work" and expect only the programs' own files there.
void make_password_file(const ScratchFolder& scratch) {
    ProgramRun made =
        run_program(KEYWARD_PROGRAM, {"-c"}, scratch.file("work"), "admin\nsecret\nsecret\n", scratch.file());
    ASSERT_EQ(made.status, 0) << made.err;
}

} // namespace

TEST(Concurrency, TwoKeywardRunsOnOneFileLoseAndDoubleNoUser) {
    for (int trial = 0; trial < TRIALS; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        ScratchFolder scratch;
        fs::create_directory(scratch.file("work"));
        make_password_file(scratch);
        auto a = start(KEYWARD_PROGRAM, {}, scratch.file("work"), adding("A"), scratch.file("a"));
        auto b = start(KEYWARD_PROGRAM, {}, scratch.file("work"), adding("B"), scratch.file("b"));
        // Both programs must have ended before the file is read and the folder listed.
        ProgramRun ra = a.get(), rb = b.get();
        ASSERT_EQ(ra.status, 0) << ra.err;
        ASSERT_EQ(rb.status, 0) << rb.err;
        EXPECT_EQ(ra.err + rb.err, "");

        std::vector<Stored> users = stored_users(scratch.file("work/zpass.igu"));
        std::vector<std::string> names;
        for (const Stored& u : users) {
            EXPECT_FALSE(u.deleted) << u.name;
            // An added password is derived from its name, so A2 must carry PA2 and a record mixed
            // from two users shows up. The administrator's password does not follow that pattern.
            if (u.name != "ADMIN") {
                EXPECT_EQ(u.password, "P" + u.name) << "misplaced: " << u.name;
            }
            names.push_back(u.name);
        }
        // Which run's users are stored first can differ between trials. Sorting keeps duplicates,
        // so a doubled user makes the list longer than the seven names expected.
        std::sort(names.begin(), names.end());
        ASSERT_EQ(names, (std::vector<std::string>{"A1", "A2", "A3", "ADMIN", "B1", "B2", "B3"}));
        for (const auto& entry : fs::directory_iterator(scratch.file("work")))
            EXPECT_EQ(entry.path().filename(), "zpass.igu") << "left behind";
    }
}

// ptoz and keyward's pack both use the temporary name ztmp_tmp.$$$ in the working folder, so each
// could take the other's file.
TEST(Concurrency, KeywardPackingBesidePtozConvertingKeepTheirOwnFiles) {
    OldFixtureTable older;
    older.tableName = "T";
    older.fields = {old_field("#MARK", 2, 1), old_field("NAME", 4, 10)};
    // The names run T0 to T9 over and over (i = 13 gives T3). The table is built once but written
    // anew in each trial, since the conversion replaces T.ITB.
    for (int i = 0; i < 200; ++i)
        older.records.push_back(old_fixture_record(older, {{0}, {'T', static_cast<uint8_t>('0' + i % 10)}}));
    for (int trial = 0; trial < TRIALS; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        ScratchFolder scratch;
        fs::create_directory(scratch.file("work"));
        make_password_file(scratch);
        write_old_fixture(scratch.file("work/T.ITB"), older);
        auto k = start(KEYWARD_PROGRAM, {}, scratch.file("work"), adding("K"), scratch.file("k"));
        auto p = start(PTOZ_PROGRAM, {"T.ITB"}, scratch.file("work"), "", scratch.file("p"));
        ProgramRun rk = k.get(), rp = p.get();
        ASSERT_EQ(rk.status, 0) << rk.err;
        ASSERT_EQ(rp.status, 0) << rp.err;
        EXPECT_EQ(rp.err, "ptoz: converting file T.ITB - conversion complete\n");

        FixtureTable converted = read_fixture_table(scratch.file("work/T.ITB"));
        // A password file would show kind 19 here.
        EXPECT_EQ(converted.kindByte, 17);
        EXPECT_EQ(converted.records.size(), 200u);
        std::vector<std::string> names;
        for (const Stored& u : stored_users(scratch.file("work/zpass.igu"))) names.push_back(u.name);
        // Only one program adds users, so the stored order is the order of entry and needs no
        // sorting.
        EXPECT_EQ(names, (std::vector<std::string>{"ADMIN", "K1", "K2", "K3"}));
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(scratch.file("work")))
            files.push_back(entry.path().filename().string());
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, (std::vector<std::string>{"T.ITB", "T.bak", "zpass.igu"}));
    }
}

// A member of a group-shared password file's group packs it (keyward
// adding a user): the file keeps its owner, group and mode, so that the
// owner and the other members can still use it.
TEST(Concurrency, AGroupMemberPackingASharedPasswordFileKeepsItsOwner) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the file to spare users";
    // MEMBER is both the file's group and the id keyward runs under. It differs from OWNER, so
    // access has to come from the group bits of mode 0660.
    enum : unsigned { OWNER = 65533, MEMBER = 65534 };
    ScratchFolder scratch;
    fs::create_directory(scratch.file("work"));
    make_password_file(scratch);
    const std::string file = scratch.file("work/zpass.igu");
    ASSERT_EQ(::chown(file.c_str(), OWNER, MEMBER), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0660), 0);
    fs::create_directory(scratch.file("member"));
    // The member has to pass through the scratch folder, create the pack's temporary file in
    // "work" and write the captures in "member".
    for (const std::string& dir : {scratch.file(), scratch.file("work"), scratch.file("member")})
        ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
    ProgramRun run =
        run_program_as(MEMBER, KEYWARD_PROGRAM, {}, scratch.file("work"), adding("G"), scratch.file("member"));
    ASSERT_EQ(run.status, 0) << run.err;
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // A file newly created by the member's process would belong to MEMBER, so this fails if the
    // pack puts one in place without giving it back to OWNER.
    EXPECT_EQ(st.st_uid, OWNER);
    EXPECT_EQ(st.st_gid, MEMBER);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    std::vector<std::string> names;
    for (const Stored& u : stored_users(file)) names.push_back(u.name);
    EXPECT_EQ(names, (std::vector<std::string>{"ADMIN", "G1", "G2", "G3"}));
}
