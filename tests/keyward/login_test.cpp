// Log-in against the password file and the start-up failures.
#include "keyward_harness.h"
#include "util/bytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

namespace {

const char* const NOT_IN_FILE = "\nUser not in password file\n";
const char* const NOT_PRESENT = "\n\nThe password file is not present\n\n";

const std::vector<User> kUsers = {
    {"GONE", "OLD", codes("ABCDEFGHIJKLMNOP"), codes("ABCDEFGHIJKLMNOP"), true},
    {"ADMIN  ", "Secret", codes("ABCDEFGHIJKLMNOP"), codes("ABCDEFGHIJKLMNOP")},
    {"twin", "ONE", codes("A"), codes("A")},
    {"TWIN", "TWO", codes("AB"), codes("B")},
    {"NOBODY", "X", 0, codes("A")},
};

struct LoginCase {
    const char* what;
    const char* input; // name and password lines
    bool loggedIn;
    uint16_t read; // the codes the list shows for the operator's own subset
    uint16_t write;
};

void PrintTo(const LoginCase& c, std::ostream* os) { *os << test_label(c.what); }

class LoginTest : public ::testing::TestWithParam<LoginCase> {};

// After a log-in, choice 7 lists every user's codes cut to the operator's,
// which shows whose codes the log-in took.
TEST_P(LoginTest, ComparesNamesAndPasswordsLooselyAndTakesTheFirstMatch) {
    const LoginCase& c = GetParam();
    KeywardFolder dir;
    write_password_file(dir, kUsers);
    auto before = read_file_bytes(dir.password_file());
    RunResult run = run_keyward(dir, std::string(c.input) + "7\n");
    if (!c.loggedIn) {
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, NOT_IN_FILE);
        EXPECT_EQ(run.out, TITLE_AND_LOGIN);
        EXPECT_EQ(read_file_bytes(dir.password_file()), before);
        return;
    }
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // ADMIN holds all codes, so its line shows the operator's codes.
    EXPECT_NE(run.out.find(list_line("ADMIN  ", c.read, c.write)), std::string::npos) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoginTest,
    ::testing::Values(LoginCase{"exact", "ADMIN\nSECRET\n", true, 0xFFFF, 0xFFFF},
                      LoginCase{"lower case typed, trailing blanks stored", "admin\nsecret\n", true, 0xFFFF, 0xFFFF},
                      LoginCase{"stored lower case name", "TWIN\nONE\n", true, codes("A"), codes("A")},
                      LoginCase{"second record of a name when its password matches", "twin\ntwo\n", true, codes("AB"),
                                codes("B")},
                      LoginCase{"wrong password", "ADMIN\nSECRET2\n", false, 0, 0},
                      LoginCase{"unknown user", "ZED\nSECRET\n", false, 0, 0},
                      LoginCase{"deleted user still in the file", "GONE\nOLD\n", false, 0, 0},
                      LoginCase{"empty password does not match", "ADMIN\n\n", false, 0, 0}));

// A user whose stored read codes are empty logs in with none (not with the
// full codes the log-in ran with), so the first list cannot read "U".
TEST(LoginTest, UserWithoutReadCodesGetsNoneAndFailsAtTheFirstList) {
    KeywardFolder dir;
    write_password_file(dir, kUsers);
    RunResult run = run_keyward(dir, "NOBODY\nX\n7\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "*** FATAL ERROR ***\n");
}

TEST(LoginTest, EmptyPasswordFileKnowsNoUser) {
    KeywardFolder dir;
    write_password_file(dir, {});
    RunResult run = run_keyward(dir, "ADMIN\nSECRET\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, NOT_IN_FILE);
}

// An empty password is a password: it logs in a user stored without one,
// and choice 4 can store it.
TEST(LoginTest, EmptyPasswordIsAccepted) {
    KeywardFolder dir;
    write_password_file(dir, {{"OPEN", "", 0xFFFF, 0xFFFF}, {"TWIN", "TWO", 0xFFFF, 0xFFFF}});
    RunResult run = run_keyward(dir, "open\n\n4\nTWIN\nAB\x18\n0\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(users_in_file(dir)[1].password, "");
    EXPECT_EQ(run_keyward(dir, "TWIN\n\n0\n").status, 0);
}

TEST(LoginTest, NameIsAskedAgainUntilALineHoldsSomething) {
    KeywardFolder dir;
    write_password_file(dir, kUsers);
    RunResult run = run_keyward(dir, "\n\nADMIN\nSECRET\n0\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("KEYWARD - A Kova Utility  Version 1.1\n"
                            "User Name: User Name: User Name: Password : \n",
                            0),
              0u);
}

// Files that are no usable password file: the same message, status 1, and
// the file exactly as it was.
struct BadFile {
    const char* what;
    std::vector<uint8_t> (*make)();
};

void PrintTo(const BadFile& c, std::ostream* os) { *os << test_label(c.what); }

std::vector<uint8_t> of_another_kind() {
    FixtureTable table = password_table(kUsers);
    table.kindByte = 17;
    return fixture_table_bytes(table);
}

std::vector<uint8_t> without_password_field() {
    FixtureTable table = password_table({});
    table.fields[2].name = "PW";
    table.records.push_back(user_record(table, kUsers[1]));
    return fixture_table_bytes(table);
}

std::vector<uint8_t> cut_in_descriptors() {
    auto bytes = fixture_table_bytes(password_table(kUsers));
    bytes.resize(FIXTURE_HEADER_SIZE + 30);
    return bytes;
}

std::vector<uint8_t> cut_in_records() {
    auto bytes = fixture_table_bytes(password_table(kUsers));
    bytes.resize(bytes.size() - 50); // TWIN/TWO is the fourth of five 35-byte records
    return bytes;
}

std::vector<uint8_t> garbage() { return {0x13, 0x00, 0xFF}; }

// Cut short: the log-in would find TWIN/TWO among the records in the file.
std::vector<uint8_t> three_of_five_records() {
    auto bytes = fixture_table_bytes(password_table({kUsers[3], kUsers[1], kUsers[2], kUsers[0], kUsers[4]}));
    bytes.resize(bytes.size() - 2 * 35);
    return bytes;
}

std::vector<uint8_t> endless_records() {
    auto bytes = fixture_table_bytes(password_table(kUsers));
    put4(&bytes[10], 0x7FFFFFFF);
    return bytes;
}

// No fields, record length 0 and 2^31 - 1 records: refused at once, not
// walked record by record.
std::vector<uint8_t> endless_empty_records() {
    FixtureTable table = password_table({});
    table.fields.clear();
    auto bytes = fixture_table_bytes(table);
    for (size_t i = 0; i < 4; ++i) bytes[10 + i] = static_cast<uint8_t>(0x7FFFFFFFu >> (8 * i));
    return bytes;
}

std::vector<uint8_t> locked_for_the_operator() {
    FixtureTable table = password_table(kUsers);
    table.readCodes = codes("P"); // ADMIN logs in, but TWIN's codes do not open the file
    table.writeCodes = codes("P");
    return fixture_table_bytes(table);
}

class BadFileTest : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadFileTest, IsReportedAsNotPresent) {
    KeywardFolder dir;
    auto bytes = GetParam().make();
    write_file_bytes(dir.password_file(), bytes);
    RunResult run = run_keyward(dir, "TWIN\nTWO\n0\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, NOT_PRESENT);
    EXPECT_EQ(run.out, TITLE_AND_LOGIN);
    EXPECT_EQ(read_file_bytes(dir.password_file()), bytes);
}

INSTANTIATE_TEST_SUITE_P(Files, BadFileTest,
                         ::testing::Values(BadFile{"another kind", of_another_kind},
                                           BadFile{"no P field", without_password_field},
                                           BadFile{"cut in the descriptor area", cut_in_descriptors},
                                           BadFile{"cut in the records", cut_in_records},
                                           BadFile{"three bytes", garbage},
                                           BadFile{"2^31 - 1 empty records", endless_empty_records},
                                           BadFile{"5 records counted, 3 in the file", three_of_five_records},
                                           BadFile{"2^31 - 1 records counted, 5 in the file", endless_records},
                                           BadFile{"codes do not open it", locked_for_the_operator}));

// Password files that differ only in case: "zpass.igu" itself is the one
// used and packed, its twin left alone; without it the name does not say
// which one is meant, and none is used.
TEST(LoginTest, CaseTwinsOfThePasswordFile) {
    KeywardFolder dir;
    write_password_file(dir, kUsers);
    FixtureTable other = password_table({kUsers[1], kUsers[3]});
    write_fixture_table(dir.work() + "/ZPASS.IGU", other);
    const auto twin = read_file_bytes(dir.work() + "/ZPASS.IGU");
    RunResult run = run_keyward(dir, "ADMIN\nSecret\n2\nTWIN\n0\n");
    EXPECT_EQ(run.status, 0) << run.err;
    auto users = users_in_file(dir);
    ASSERT_EQ(users.size(), 3u);
    EXPECT_EQ(users[0].name, "ADMIN  ");
    EXPECT_EQ(read_file_bytes(dir.work() + "/ZPASS.IGU"), twin);

    std::filesystem::rename(dir.password_file(), dir.work() + "/Zpass.igu");
    const auto first = read_file_bytes(dir.work() + "/Zpass.igu");
    run = run_keyward(dir, "ADMIN\nSecret\n0\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "\n\nThe password file is ambiguous: several files are named zpass.igu but for letter case\n\n");
    EXPECT_EQ(read_file_bytes(dir.work() + "/Zpass.igu"), first);
    EXPECT_EQ(read_file_bytes(dir.work() + "/ZPASS.IGU"), twin);
}

TEST(LoginTest, MissingFileIsNotPresent) {
    KeywardFolder dir;
    RunResult run = run_keyward(dir, "ADMIN\nSECRET\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, NOT_PRESENT);
}

// A password file that is there but that the system will not open is not
// called missing: the message gives the system's reason, and the file is
// left as it was.
TEST(LoginTest, FileTheSystemRefusesGivesTheReason) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        fs::perms mode; // of the file; none: a folder of that name
        const char* err;
    };
    const Case cases[] = {
        {"a folder of that name", fs::perms::none, "\n\nThe password file cannot be read: Is a directory\n\n"},
        {"not readable", fs::perms::owner_write, "\n\nThe password file cannot be read: Permission denied\n\n"},
        {"readable, not writable", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
         "\n\nThe password file cannot be written: Permission denied\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeywardFolder dir;
        std::vector<uint8_t> bytes;
        if (c.mode == fs::perms::none) {
            fs::create_directory(dir.password_file());
        } else {
            write_password_file(dir, kUsers);
            bytes = read_file_bytes(dir.password_file());
            fs::permissions(dir.password_file(), c.mode);
        }
        RunResult run = run_keyward_unprivileged(dir, "ADMIN\nSecret\n0\n");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, TITLE_AND_LOGIN);
        if (c.mode != fs::perms::none) {
            fs::permissions(dir.password_file(), fs::perms::owner_read | fs::perms::owner_write);
            EXPECT_EQ(read_file_bytes(dir.password_file()), bytes);
        }
    }
}

TEST(LoginTest, PasswordKeysAreEditedAndNeverShown) {
    KeywardFolder dir;
    write_password_file(dir, kUsers);
    // Ctrl-X drops "WRONG", Backspace and Delete remove one key each.
    RunResult run = run_keyward(dir, "ADMIN\nWRONG\x18SECZ\x08RX\x7f"
                                     "ET\n0\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.find("SEC"), std::string::npos);
    EXPECT_EQ(run.out.find("WRONG"), std::string::npos);
}

TEST(LoginTest, KeysBeyond255SoundTheBellAndCrLfIsOneEnter) {
    KeywardFolder dir;
    write_password_file(dir, kUsers);
    // 255 keys are held; the next three only ring.  The password is cut to
    // its first 12 characters, which do not match.
    std::string keys(258, 'S');
    RunResult run = run_keyward(dir, "ADMIN\r\n" + keys + "\r\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, std::string("KEYWARD - A Kova Utility  Version 1.1\nUser Name: Password : ") + "\a\a\a\n");
    EXPECT_EQ(run.err, NOT_IN_FILE);
}

} // namespace
