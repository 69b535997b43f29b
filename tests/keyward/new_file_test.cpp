// keyward -c: the first password file of a new installation, and the files
// it never touches.
#include "environment_guard.h"
#include "keyward_harness.h"

#include "util/bytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char* const TITLE = "KEYWARD - A Kova Utility  Version 1.1\n";
const char* const PRESENT = "\nThe password file is already present: it is left as it is\n\n";
const char* const CONTROL_REFUSED =
    "\nA user name or password may not hold control characters: no password file was made\n\n";

std::set<std::string> names_in(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// The operator typed in lower case is stored as keyward stores every name
// and password: upper case, cut to 16 and 12 characters; the file has the
// converted layout and one user with every code, and plain keyward logs in
// against it.
TEST(NewPasswordFile, HoldsTheOperatorWithEveryCodeAndLogsIn) {
    KeywardFolder dir;
    RunResult made = run_keyward(dir, "admin of this installation\nsecret password\nsecret password\n", {"-c"});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.err, "");
    EXPECT_EQ(made.out, std::string(TITLE) +
                            "User Name: Password : \nAgain Password : \n\nThe password file is made: ADMIN OF THIS IN"
                            " has every access code\n");
    EXPECT_EQ(names_in(dir.work()), std::set<std::string>{"zpass.igu"}); // no temporary file left

    FixtureTable table = read_fixture_table(dir.password_file());
    EXPECT_EQ(table.kindByte, 19);
    EXPECT_NE(table.scrambleKey, 0); // the password is not stored in plain
    EXPECT_EQ(table.blockSize, 0);
    EXPECT_EQ(table.readCodes, ALL);
    EXPECT_EQ(table.writeCodes, ALL);
    EXPECT_EQ(table.createDate.size(), 8u);
    // The fields of a converted password file, every code on each.
    const FixtureTable converted = password_table({});
    EXPECT_EQ(table.fields, converted.fields);
    ASSERT_EQ(table.records.size(), 1u);
    EXPECT_EQ(table.records[0], user_record(converted, {"ADMIN OF THIS IN", "SECRET PASSW", ALL, ALL}));
    // The header and descriptor area end where a converted file's do.
    std::vector<uint8_t> bytes = read_file_bytes(dir.password_file());
    ASSERT_GE(bytes.size(), 10u);
    EXPECT_EQ(get2(&bytes[4]), 5 * FIXTURE_DESCRIPTOR_SIZE + 5 * FIXTURE_DESCRIPTION_SLOT + 2);
    EXPECT_EQ(get2(&bytes[6]), 4); // headerBlocks
    EXPECT_EQ(bytes.size(), 4 * 128 + 35u);

    RunResult login = run_keyward(dir, "Admin of this installation\nsecret password\n7\n0\n");
    EXPECT_EQ(login.status, 0) << login.err;
    EXPECT_EQ(login.err, "");
    EXPECT_NE(login.out.find(list_header() + list_line("ADMIN OF THIS IN", ALL, ALL) + "\n\n"), std::string::npos)
        << login.out;
}

// Whatever stops it, -c ends with status 1 and leaves the folder as it was.
TEST(NewPasswordFile, LeavesTheFolderAsItWasWhenItMakesNone) {
    struct Case {
        const char* what;
        const char* existing; // a file already in the folder, or null
        std::string input;
        std::string out;
        const char* err;
    };
    const std::string login = std::string(TITLE) + "User Name: Password : \n";
    const std::string both = login + "Again Password : \n";
    const Case cases[] = {
        {"a password file is there", "zpass.igu", "admin\nx\nx\n", TITLE, PRESENT},
        {"one in upper case is there", "ZPASS.IGU", "admin\nx\nx\n", TITLE, PRESENT},
        {"the passwords differ", nullptr, "admin\nsecret\nsecre\n", both,
         "\nThe two passwords differ: no password file was made\n\n"},
        {"the input ends at the second password", nullptr, "admin\nsecret\n",
         login + "Again Password : ", "\nThe two passwords differ: no password file was made\n\n"},
        {"the input ends at the name", nullptr, "", login.substr(0, login.size() - 12),
         "\nNo password file was made\n\n"},
        {"an escape sequence in the name", nullptr, "ad\x1b[2Jmin\nx\nx\n", both, CONTROL_REFUSED},
        {"a bell in the password", nullptr,
         "admin\nse\x07"
         "cret\nse\x07"
         "cret\n",
         both, CONTROL_REFUSED},
        {"a NUL in the password", nullptr, std::string("admin\nse\0cret\nse\0cret\n", 22), both, CONTROL_REFUSED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeywardFolder dir;
        const std::string existing = c.existing ? dir.work() + "/" + c.existing : "";
        const std::vector<uint8_t> kept = fixture_bytes("not a table, and never to be changed");
        if (c.existing) write_file_bytes(existing, kept);
        RunResult r = run_keyward(dir, c.input, {"-c"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        if (c.existing) {
            EXPECT_EQ(read_file_bytes(existing), kept);
            EXPECT_EQ(names_in(dir.work()), std::set<std::string>{c.existing});
        } else {
            EXPECT_TRUE(names_in(dir.work()).empty());
        }
    }
}

// On a UTF-8 locale the operator's name and password are stored in code
// page 437, as every name and password of the file is; one that code page
// 437 cannot hold is refused.
TEST(NewPasswordFile, TakesTheOperatorIntoCodePage437) {
    EnvironmentGuard locale("LC_ALL", "C.UTF-8");
    KeywardFolder made;
    RunResult r = run_keyward(made, "jos\xc3\xa9\np\xc3\xa4sswd\np\xc3\xa4sswd\n", {"-c"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<User> users = users_in_file(made);
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0].name, "JOS\x82");
    EXPECT_EQ(users[0].password, "P\x84SSWD");

    for (const char* input : {"eur\xe2\x82\xac\nx\nx\n", "admin\nx\xe2\x82\xac\nx\xe2\x82\xac\n"}) {
        SCOPED_TRACE(input);
        KeywardFolder refused;
        RunResult run = run_keyward(refused, input, {"-c"});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "\nA user name or password may hold only characters of code page 437: no password file "
                           "was made\n\n");
        EXPECT_TRUE(names_in(refused.work()).empty());
    }
}

// Whatever the umask, the new file is readable and writable by its owner
// only: it holds the passwords of the installation.
TEST(NewPasswordFile, IsPrivateUnderTheUsualUmask) {
    for (const char* mask : {"022", "000"}) {
        SCOPED_TRACE(mask);
        KeywardFolder dir;
        RunResult r = run_program_by_shell(std::string("umask ") + mask + " && exec \"$0\" \"$@\"", KEYWARD_BIN, {"-c"},
                                           dir.work(), "admin\nsecret\nsecret\n", dir.root());
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(fs::status(dir.password_file()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    }
}

TEST(NewPasswordFile, AFolderThatCannotBeWrittenGetsNoFile) {
    if (geteuid() == 0) GTEST_SKIP() << "the superuser writes any folder";
    KeywardFolder dir;
    fs::permissions(dir.work(), fs::perms::owner_read | fs::perms::owner_exec);
    RunResult r = run_keyward(dir, "admin\nx\nx\n", {"-c"});
    fs::permissions(dir.work(), fs::perms::owner_all);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "\nThe password file could not be written: no password file was made\n\n");
    EXPECT_TRUE(names_in(dir.work()).empty());
}

} // namespace
