// The end of a run: packing at choice 0 and at end of input, a pack that
// fails, and the fatal-error path.
#include "keyward_harness.h"

#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::vector<User> kUsers = {
    {"GONE", "OLD", ALL, ALL, true},
    {"ADMIN", "SECRET", ALL, ALL},
    {"TWIN", "TWO", 0x0003, 0x0002},
};

struct EndCase {
    const char* what;
    const char* input; // after the log-in
    size_t users;      // records in the file afterwards
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << test_label(c.what); }

class EndOfInputTest : public ::testing::TestWithParam<EndCase> {};

// End of input at any prompt packs the file and ends with status 0, as
// choice 0 does; what was entered before it is kept.
TEST_P(EndOfInputTest, PacksAndEndsWithStatusZero) {
    KeywardFolder dir;
    write_password_file(dir, kUsers);
    RunResult run = run_keyward(dir, std::string("ADMIN\nSECRET\n") + GetParam().input);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    FixtureTable table = read_fixture_table(dir.password_file());
    EXPECT_EQ(table.kindByte, 19);
    auto users = users_in(table);
    ASSERT_EQ(users.size(), GetParam().users);
    for (const User& user : users) EXPECT_FALSE(user.deleted) << user.name;
    EXPECT_EQ(users[0].name, "ADMIN");
}

INSTANTIATE_TEST_SUITE_P(Prompts, EndOfInputTest,
                         ::testing::Values(EndCase{"choice", "", 2}, EndCase{"choice without line end", "7", 2},
                                           EndCase{"explicit choice 0", "0\n", 2},
                                           EndCase{"user name of a deletion", "2\n", 2},
                                           EndCase{"after a deletion", "2\nTWIN\n", 1},
                                           EndCase{"read codes of a new user", "1\nNEW\nPW\n", 3},
                                           EndCase{"confirmation", "1\nNEW\nPW\nA\n", 3},
                                           EndCase{"security number", "8\n", 2}));

TEST(EndOfInputTest, NewUserCutShortKeepsTheOperatorsCodes) {
    KeywardFolder dir;
    write_password_file(dir, kUsers);
    RunResult run = run_keyward(dir, "TWIN\nTWO\n1\nNEW\nPW\n");
    EXPECT_EQ(run.status, 0) << run.err;
    auto users = users_in_file(dir);
    ASSERT_EQ(users.size(), 3u);
    EXPECT_EQ(users[2].name, "NEW");
    EXPECT_EQ(users[2].password, "PW");
    EXPECT_EQ(users[2].read, 0x0003);
    EXPECT_EQ(users[2].write, 0x0002);
}

TEST(EndOfInputTest, BeforeTheLogInNothingIsTouched) {
    for (const char* input : {"", "ADMIN\n"}) {
        KeywardFolder dir;
        write_password_file(dir, kUsers);
        auto before = read_file_bytes(dir.password_file());
        RunResult run = run_keyward(dir, input);
        EXPECT_EQ(run.status, 0) << input;
        EXPECT_EQ(run.err, "") << input;
        EXPECT_EQ(run.out,
                  std::string("KEYWARD - A Kova Utility  Version 1.1\nUser Name: ") + (*input ? "Password : " : ""))
            << input;
        EXPECT_EQ(read_file_bytes(dir.password_file()), before) << input;
    }
}

// Input that ends before the first key of a password ends the program as
// choice 0 does: no user is added with an empty password, no password is
// emptied.  Keys typed before the end still count, as a last line without
// its line end does.
TEST(EndOfInputTest, AtAPasswordPromptNoPasswordIsStored) {
    KeywardFolder dir;
    write_password_file(dir, kUsers);
    RunResult added = run_keyward(dir, "ADMIN\nSECRET\n1\nNEW\n");
    EXPECT_EQ(added.status, 0) << added.err;
    EXPECT_EQ(users_in_file(dir).size(), 2u);

    RunResult changed = run_keyward(dir, "ADMIN\nSECRET\n4\nTWIN\n");
    EXPECT_EQ(changed.status, 0) << changed.err;
    EXPECT_EQ(users_in_file(dir)[1].password, "TWO");

    RunResult typed = run_keyward(dir, "ADMIN\nSECRET\n4\nTWIN\nnew");
    EXPECT_EQ(typed.status, 0) << typed.err;
    EXPECT_EQ(users_in_file(dir)[1].password, "NEW");
}

// The packed file takes the place of the password file with its permission
// bits: a file kept private stays private.
TEST(PackTest, PackedFileKeepsThePermissionsOfThePasswordFile) {
    namespace fs = std::filesystem;
    for (fs::perms mode : {fs::perms::owner_read | fs::perms::owner_write,
                           fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read}) {
        KeywardFolder dir;
        write_password_file(dir, kUsers);
        fs::permissions(dir.password_file(), mode);
        RunResult run = run_keyward(dir, "ADMIN\nSECRET\n2\nTWIN\n0\n");
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(users_in_file(dir).size(), 1u);
        EXPECT_EQ(int(fs::status(dir.password_file()).permissions()), int(mode)) << std::oct << int(mode);
    }
}

// A password file shared with a group: packed by its owner or by a member
// of the group, it keeps its owner, group and mode, so that nobody is
// locked out.
TEST(PackTest, SharedPasswordFileKeepsItsOwnerGroupAndMode) {
    if (geteuid() != 0) GTEST_SKIP() << "giving a file to another owner takes the superuser";
    namespace fs = std::filesystem;
    const fs::perms shared =
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::group_write;
    const gid_t group = 65534;
    for (bool byMember : {false, true}) {
        SCOPED_TRACE(byMember ? "packed by a member of the group" : "packed by its owner");
        KeywardFolder dir;
        write_password_file(dir, kUsers);
        const uid_t owner = byMember ? 0 : 65533;
        ASSERT_EQ(chown(dir.password_file().c_str(), owner, group), 0);
        fs::permissions(dir.password_file(), shared);
        // The folder lets the group write the pack's temporary file.
        ASSERT_EQ(chown(dir.work().c_str(), 0, group), 0);
        fs::permissions(dir.work(), fs::perms::group_all, fs::perm_options::add);
        const std::string input = "ADMIN\nSECRET\n2\nTWIN\n0\n";
        RunResult run = byMember ? run_keyward_unprivileged(dir, input) : run_keyward(dir, input);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(users_in_file(dir).size(), 1u);
        struct stat st {};
        ASSERT_EQ(stat(dir.password_file().c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, owner);
        EXPECT_EQ(st.st_gid, group);
        EXPECT_EQ(st.st_mode & 07777, 0660u);
    }
}

// A "#MARK" that is not the record's first byte (one damaged descriptor
// byte): the log-in and the list take the first byte as the mark, so a
// pack that went by the field would drop every live user.  The pack is
// refused, reported with status 1, and nothing entered is lost.
TEST(PackFailureTest, IsReportedAndTheChangesStayInTheFile) {
    KeywardFolder dir;
    FixtureTable table = password_table(kUsers);
    table.scrambleKey = 0;
    std::vector<uint8_t> bytes = fixture_table_bytes(table);
    bytes[FIXTURE_HEADER_SIZE + 10] = 5; // fieldOffset of "#MARK": inside the user name
    write_file_bytes(dir.password_file(), bytes);
    RunResult run = run_keyward(dir, "ADMIN\nSECRET\n1\nNEW\nPW\nA\ny\n\ny\n2\nTWIN\n0\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "\nThe password file could not be packed: users marked deleted stay in it\n");
    auto users = users_in_file(dir);
    ASSERT_EQ(users.size(), 4u);
    EXPECT_TRUE(users[0].deleted);
    EXPECT_EQ(users[1].name, "ADMIN");
    EXPECT_TRUE(users[2].deleted);
    EXPECT_EQ(users[2].name, "TWIN");
    EXPECT_EQ(users[3].name, "NEW");
    EXPECT_EQ(users[3].read, 0x0001);
    EXPECT_FALSE(users[3].deleted);
}

// Whatever holds the pack's fixed temporary name (a stale link to another
// file, a directory) stays as it is: the pack takes a free name of its
// pattern, made with create-new, and the password file stays a file.
TEST(PackTest, OccupiedTemporaryNameIsPassedOver) {
    namespace fs = std::filesystem;
    KeywardFolder dir;
    write_password_file(dir, kUsers);
    write_file_bytes(dir.work() + "/victim", {'k', 'e', 'e', 'p'});
    fs::create_symlink("victim", dir.work() + "/ztmp_tmp.$$$");
    fs::create_directory(dir.work() + "/ztmp_001.$$$");
    RunResult run = run_keyward(dir, "ADMIN\nSECRET\n2\nTWIN\n0\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    auto users = users_in_file(dir);
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0].name, "ADMIN");
    EXPECT_FALSE(fs::is_symlink(dir.password_file()));
    EXPECT_TRUE(fs::is_symlink(dir.work() + "/ztmp_tmp.$$$"));
    EXPECT_TRUE(fs::is_directory(dir.work() + "/ztmp_001.$$$"));
    EXPECT_EQ(read_file_bytes(dir.work() + "/victim"), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
    EXPECT_FALSE(fs::exists(dir.work() + "/ztmp_002.$$$"));
}

// A user who may not read "U" gets the fatal error at the first search;
// the file is discarded unwritten and unpacked.
TEST(FatalErrorTest, EngineFailureDiscardsTheFile) {
    KeywardFolder dir;
    FixtureTable table = password_table(kUsers);
    table.fields[1].readCodes = 0x8000; // only code P reads "U"
    write_fixture_table(dir.password_file(), table);
    auto before = read_file_bytes(dir.password_file());
    for (const char* input : {"TWIN\nTWO\n7\n", "TWIN\nTWO\n2\nADMIN\n"}) {
        RunResult run = run_keyward(dir, input);
        EXPECT_EQ(run.status, 1) << input;
        EXPECT_EQ(run.err, "*** FATAL ERROR ***\n") << input;
        EXPECT_EQ(read_file_bytes(dir.password_file()), before) << input;
    }
}

} // namespace
