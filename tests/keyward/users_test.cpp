// Choices 1 to 7: the menu, adding, deleting, renaming, passwords, access
// codes and the list.
#include "environment_guard.h"
#include "keyward_harness.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Each test that writes this list counts on its order. GONE is packed away when a run ends, so the
// places in the file afterwards are one lower than here: CLERK is kUsers[4] but users[3] in the
// file, and four users are left when nothing else changes.
const std::vector<User> kUsers = {
    {"GONE", "OLD", ALL, ALL, true},
    {"ADMIN", "SECRET", ALL, ALL},
    {"TWIN", "TWO", codes("AB"), codes("B")},
    {"lower", "LOW", codes("A"), codes("A")},
    {"CLERK", "DESK", codes("ABC"), codes("A")},
};

std::string login(const User& user) { return user.name + "\n" + user.password + "\n"; }

// The search goes on one character after the start of the last match, so overlapping matches count
// too: "aa" is found twice in "aaa".
size_t count_of(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST(MenuTest, WholeSessionWithInvalidChoicesAndTheList) {
    KeywardFolder dir;
    write_password_file(dir, kUsers);
    // CLERK reads A to C and writes A: the list shows every user's codes
    // cut to those.
    RunResult run = run_keyward(dir, login(kUsers[4]) + "9\n\n7\n0\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The "9" and the empty line each bring only the prompt again, while the list is followed by
    // the whole menu. The cut is made per column: TWIN reads AB, which lies within CLERK's ABC,
    // but writes B, which is not in CLERK's A, so its write column is 0.
    std::string expected = std::string(TITLE_AND_LOGIN) + menu_text(true) + "\n" + CHOICE_PROMPT + "\n" +
                           CHOICE_PROMPT + "\n\n" + list_header() + list_line("ADMIN", codes("ABC"), codes("A")) +
                           list_line("TWIN", codes("AB"), 0) + list_line("lower", codes("A"), codes("A")) +
                           list_line("CLERK", codes("ABC"), codes("A")) + "\n\n" + menu_text(true) + "\n\n";
    EXPECT_EQ(run.out, expected);
}

TEST(MenuTest, SameSessionWithCrLfLineEnds) {
    KeywardFolder dir;
    write_password_file(dir, kUsers);
    RunResult lf = run_keyward(dir, "ADMIN\nSECRET\n7\n1\nNEW\nPW\nA\ny\nB\ny\n0\n");
    // The first run has added NEW, so the file must be put back, or the second run would be
    // refused the name and its output would differ.
    write_password_file(dir, kUsers);
    RunResult crlf = run_keyward(dir, "ADMIN\r\nSECRET\r\n7\r\n1\r\nNEW\r\nPW\r\nA\r\ny\r\nB\r\ny\r\n0\r\n");
    EXPECT_EQ(crlf.status, 0) << crlf.err;
    EXPECT_EQ(crlf.out, lf.out);
    // NEW is the last record. Its read entry arrived as "A" with a carriage return behind it, and
    // must still give the code A alone.
    EXPECT_EQ(users_in_file(dir).back().read, codes("A"));
}

TEST(MenuTest, OverlongLineIsCutNotCarriedIntoTheNextPrompt) {
    KeywardFolder dir;
    write_password_file(dir, kUsers);
    RunResult run = run_keyward(dir, "ADMIN\nSECRET\n7" + std::string(400, 'x') + "\n0\n");
    EXPECT_EQ(run.status, 0);
    // One prompt is for the 7 and one for the 0. Were the rest of the long line read as further
    // choices, each piece would bring another prompt.
    EXPECT_EQ(count_of(run.out, CHOICE_PROMPT), 2u);
    EXPECT_EQ(count_of(run.out, "User Names"), 1u);
}

// One entry typed at the read codes prompt: expected is what the entry names, cut to the codes in
// operatorRead.
struct CodeEntry {
    const char* entry;
    uint16_t operatorRead;
    uint16_t expected;
};

// GoogleTest finds this function by argument-dependent lookup when it prints a parameter. Without
// it the struct would be shown as raw bytes, a pointer among them.
void PrintTo(const CodeEntry& c, std::ostream* os) { *os << test_label(c.entry); }

class AddCodesTest : public ::testing::TestWithParam<CodeEntry> {};

// The operator is the only user in the file, so the new one must be users[1]. The input after the
// password is the read entry, its confirmation, an empty write entry, its confirmation and choice
// 0.
TEST_P(AddCodesTest, EntryIsParsedAndCutToTheOperatorsCodes) {
    const CodeEntry& c = GetParam();
    KeywardFolder dir;
    // The write codes stay AB in every case, whatever the read codes are, so the empty write entry
    // has one known result.
    User op{"OP", "PW", c.operatorRead, codes("AB")};
    write_password_file(dir, {op});
    RunResult run = run_keyward(dir, login(op) + "1\nnewbie\nfresh\n" + c.entry + "\ny\n\ny\n0\n");
    EXPECT_EQ(run.status, 0) << run.err;
    char shown[17];
    // Bit 0 is code A and bit 15 is code P, with a dot for each code not held: ACDE is 0x001D and
    // shows as "A.CDE" and eleven dots.
    for (int i = 0; i < 16; ++i) shown[i] = (c.expected >> i) & 1 ? char('A' + i) : '.';
    shown[16] = 0;
    EXPECT_NE(run.out.find(std::string("\n\n\nThe Access codes are: ") + shown + "\n\nAre these correct? (Y/N) \n"),
              std::string::npos)
        << run.out;
    auto users = users_in_file(dir);
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[1].name, "NEWBIE");
    EXPECT_EQ(users[1].password, "FRESH");
    EXPECT_EQ(users[1].read, c.expected);
    EXPECT_EQ(users[1].write, codes("AB")); // empty entry: the operator's own
    EXPECT_FALSE(users[1].deleted);
}

// An empty entry gives all the operator's read codes, and so does "1", which names no code letter.
// A backward range such as "p-m" gives no codes at all rather than that default. What follows a
// closing quote is dropped, so "b" in quotes and then c gives B. For "o-p" the range sets 0xC000,
// and the cut to ABP (0x8003) leaves 0x8000, which is P.
INSTANTIATE_TEST_SUITE_P(
    Entries, AddCodesTest,
    ::testing::Values(CodeEntry{"A-D", codes("AB"), codes("AB")}, CodeEntry{"A-Z", codes("AB"), codes("AB")},
                      CodeEntry{"1", codes("AB"), codes("AB")}, CodeEntry{"", codes("ABCDE"), codes("ABCDE")},
                      CodeEntry{"a , c-e", ALL, codes("ACDE")}, CodeEntry{"a - c,,\tk", ALL, codes("ABCK")},
                      CodeEntry{"\"b\"c", ALL, codes("B")}, CodeEntry{"p-m", ALL, 0},
                      CodeEntry{"o-p", codes("ABP"), codes("P")}));

// The "n" rejects the first read entry, A, and only the codes are asked for again, not the name or
// password; B then replaces A instead of being added to it. "Y" and "yes" both confirm.
TEST(AddUserTest, CutsNameAndPasswordAndAsksAgainUntilConfirmed) {
    KeywardFolder dir;
    write_password_file(dir, kUsers);
    RunResult run = run_keyward(dir, "ADMIN\nSECRET\n1\nabcdefghijklmnopqrst\nverylongpassword\n"
                                     "A\nn\nB\nY\n\nyes\n0\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("The Access codes are: A..............."), std::string::npos);
    // The password must not appear in the output as typed or as stored, so both cases are searched
    // for.
    EXPECT_EQ(run.out.find("VERYLONG"), std::string::npos);
    EXPECT_EQ(run.out.find("verylong"), std::string::npos);
    auto users = users_in_file(dir);
    ASSERT_EQ(users.size(), 5u); // GONE packed away, one added
    EXPECT_EQ(users[4].name, "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(users[4].password, "VERYLONGPASS");
    EXPECT_EQ(users[4].read, codes("B"));
    EXPECT_EQ(users[4].write, ALL);
}

TEST(AddUserTest, ExistingNameIsRefused) {
    KeywardFolder dir;
    write_password_file(dir, kUsers);
    // The name is put in upper case before the search, so "twin" meets TWIN. The refusal comes
    // only after the password prompt: X is taken as the password, and the 0 is then the next
    // choice.
    RunResult run = run_keyward(dir, "ADMIN\nSECRET\n1\ntwin\nX\n0\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "\nUser name is already in the password file\n");
    EXPECT_EQ(run.out, std::string(TITLE_AND_LOGIN) + menu_text(true) + "\n\nUser Name: Password : \n" +
                           menu_text(true) + "\n\n");
    EXPECT_EQ(users_in_file(dir).size(), 4u);
}

// The list is asked for in the same session, before the pack, so it must itself pass over the
// deleted record. Of the five records written, GONE and TWIN are both gone after the exit.
TEST(DeleteUserTest, DeletedUserLeavesTheListAtOnceAndTheFileAtExit) {
    KeywardFolder dir;
    write_password_file(dir, kUsers);
    RunResult run = run_keyward(dir, "ADMIN\nSECRET\n2\nTWIN\n7\n0\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(list_header() + list_line("ADMIN", ALL, ALL) + list_line("lower", codes("A"), codes("A")) +
                           list_line("CLERK", codes("ABC"), codes("A")) + "\n\n"),
              std::string::npos)
        << run.out;
    auto users = users_in_file(dir);
    ASSERT_EQ(users.size(), 3u);
    EXPECT_EQ(users[0].name, "ADMIN");
    EXPECT_EQ(users[1].name, "lower");
    EXPECT_EQ(users[2].name, "CLERK");
}

// Choices 2 to 6 share the search and the subset test.
struct Refusal {
    const char* choice;
    const char* name;
    const char* message;
};

void PrintTo(const Refusal& r, std::ostream* os) {
    *os << test_label(std::string("choice ") + r.choice + " on " + r.name);
}

class RefusalTest : public ::testing::TestWithParam<Refusal> {};

// The refusal must come straight after the name. The next line of input is the 0 that ends the
// run, so one more prompt would swallow it and the exact comparison of the output would fail.
TEST_P(RefusalTest, LeavesTheUserAlone) {
    const Refusal& r = GetParam();
    KeywardFolder dir;
    write_password_file(dir, kUsers);
    RunResult run = run_keyward(dir, login(kUsers[4]) + r.choice + "\n" + r.name + "\n0\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, r.message);
    EXPECT_EQ(run.out, std::string(TITLE_AND_LOGIN) + menu_text(true) + "\n\nUser Name: " + menu_text(true) + "\n\n");
    auto users = users_in_file(dir);
    ASSERT_EQ(users.size(), 4u);
    EXPECT_EQ(users[0].name, "ADMIN");
    EXPECT_EQ(users[0].password, "SECRET");
    EXPECT_EQ(users[0].read, ALL);
    EXPECT_EQ(users[0].write, ALL);
}

const char* const NO_SUCH = "\nNo such user in file\n\n";
// The same words are expected for choices 2 to 6, also where nothing is being deleted.
const char* const INSUFFICIENT = "\nInsufficient access codes to delete this user\n\n";

// CLERK reads ABC and writes A, while ADMIN holds every code, so ADMIN's codes are no subset of
// the operator's and each choice is refused.
INSTANTIATE_TEST_SUITE_P(Choices, RefusalTest,
                         ::testing::Values(Refusal{"2", "ADMIN", INSUFFICIENT}, Refusal{"3", "ADMIN", INSUFFICIENT},
                                           Refusal{"4", "ADMIN", INSUFFICIENT}, Refusal{"5", "ADMIN", INSUFFICIENT},
                                           Refusal{"6", "ADMIN", INSUFFICIENT}, Refusal{"2", "NOBODY", NO_SUCH},
                                           // deleted users and names stored in lower case are never found
                                           Refusal{"3", "GONE", NO_SUCH}, Refusal{"6", "lower", NO_SUCH}));

// Unlike adding, renaming does not refuse a name already in use. The password DESK and the read
// codes ABC show that the record left is the one that was CLERK; had the delete taken both, only
// two users would remain.
TEST(RenameTest, RenamingOntoAnExistingNameLeavesTwoAndTheFirstIsFound) {
    KeywardFolder dir;
    write_password_file(dir, kUsers);
    // CLERK becomes a second TWIN; deleting TWIN afterwards takes the first.
    RunResult run = run_keyward(dir, "ADMIN\nSECRET\n3\nCLERK\ntwin\n2\nTWIN\n0\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\n\nUser Name: New User Name: "), std::string::npos);
    auto users = users_in_file(dir);
    ASSERT_EQ(users.size(), 3u);
    EXPECT_EQ(users[2].name, "TWIN");
    EXPECT_EQ(users[2].password, "DESK");
    EXPECT_EQ(users[2].read, codes("ABC"));
}

TEST(PasswordTest, NewPasswordIsStoredAndNotShown) {
    KeywardFolder dir;
    write_password_file(dir, kUsers);
    RunResult run = run_keyward(dir, "ADMIN\nSECRET\n4\nTWIN\nfresh\n0\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\n\nUser Name: New Password : \n"), std::string::npos);
    EXPECT_EQ(run.out.find("fresh"), std::string::npos);
    EXPECT_EQ(run.out.find("FRESH"), std::string::npos);
    EXPECT_EQ(users_in_file(dir)[1].password, "FRESH");

    // The log-in puts the password typed in upper case as well, so "Fresh" matches the stored
    // FRESH.
    RunResult again = run_keyward(dir, "TWIN\nFresh\n0\n");
    EXPECT_EQ(again.status, 0) << again.err;
}

TEST(CodesTest, ReadAndWriteCodesAreCutToTheOperators) {
    KeywardFolder dir;
    write_password_file(dir, kUsers);
    // CLERK (read ABC, write A) may manage TWIN (read AB, write B)?  No:
    // B is not among CLERK's write codes.  ADMIN's codes are all.
    RunResult refused = run_keyward(dir, login(kUsers[4]) + "5\nTWIN\n0\n");
    EXPECT_EQ(refused.err, "\nInsufficient access codes to delete this user\n\n");

    // CLERK may change its own record, since its codes are a subset of themselves. A-P is cut to
    // ABC. The write entry holds no code that CLERK may write, so 0 is stored: an entry that comes
    // to nothing does not fall back on the default as an empty line does.
    RunResult run = run_keyward(dir, login(kUsers[4]) + "5\nCLERK\nA-P\ny\n6\nCLERK\n\"c\ny\n0\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\nRead Access Codes (default on null input) \n\n\nThe Access codes are: ABC............."),
              std::string::npos);
    EXPECT_NE(run.out.find("\nWrite Access Codes (default on null input) \n\n\nThe Access codes are: ................"),
              std::string::npos);
    auto users = users_in_file(dir);
    EXPECT_EQ(users[3].name, "CLERK");
    EXPECT_EQ(users[3].read, codes("ABC"));
    EXPECT_EQ(users[3].write, 0);
}

// Code fields wider than the two code bytes: a change of codes keeps the
// rest of the field as stored; a new user gets zeros there.
TEST(CodesTest, WiderCodeFieldsKeepTheirOtherBytes) {
    KeywardFolder dir;
    FixtureTable table = password_table({});
    // The widths must be set before the records are built, because the lambda below lays each
    // record out by this table, which it holds by reference.
    table.fields[3].width = 4; // READ
    table.fields[4].width = 4; // WRITE
    // The values stand in field order: mark, name, password, read, write. The last two bytes of
    // READ and WRITE differ, so a mix-up between the two fields would show.
    auto record = [&](const char* name, const char* password) {
        return fixture_record(
            table,
            {{0}, fixture_bytes(name), fixture_bytes(password), {0xFF, 0xFF, 0xAB, 0xCD}, {0xFF, 0xFF, 0x12, 0x34}});
    };
    table.records = {record("ADMIN", "SECRET"), record("CLERK", "DESK")};
    write_fixture_table(dir.password_file(), table);
    RunResult run = run_keyward(dir, "ADMIN\nSECRET\n5\nCLERK\nA\ny\n6\nCLERK\nB\ny\n"
                                     "1\nNEW\nPW\nC\ny\nD\ny\n0\n");
    EXPECT_EQ(run.status, 0) << run.err;
    auto records = read_fixture_table(dir.password_file()).records;
    ASSERT_EQ(records.size(), 3u);
    // WRITE starts at 35 because READ is now 4 bytes wide; with two-byte code fields it would
    // start at 33.
    const size_t read = 31, write = 35; // after "#MARK", "U" and "P"
    auto field = [](const std::vector<uint8_t>& r, size_t at) {
        return std::vector<uint8_t>(r.begin() + at, r.begin() + at + 4);
    };
    // The codes are stored low byte first, so A is 01 00 and B is 02 00, and CLERK's bytes behind
    // them are unchanged.
    EXPECT_EQ(field(records[1], read), (std::vector<uint8_t>{0x01, 0x00, 0xAB, 0xCD}));
    EXPECT_EQ(field(records[1], write), (std::vector<uint8_t>{0x02, 0x00, 0x12, 0x34}));
    // NEW gets zeros behind its codes C (0x04) and D (0x08), although the record of the operator
    // who adds it has other bytes there.
    EXPECT_EQ(field(records[2], read), (std::vector<uint8_t>{0x04, 0x00, 0x00, 0x00}));
    EXPECT_EQ(field(records[2], write), (std::vector<uint8_t>{0x08, 0x00, 0x00, 0x00}));
}

} // namespace

namespace {

// Choices 1, 3 and 4 refuse a new name or password holding a control
// character, with a message; the users stay as they were.
TEST(ControlCharacterTest, NewNamesAndPasswordsHoldingOneAreRefused) {
    struct Case {
        const char* what;
        std::string input; // after the log-in, up to the menu's return
    };
    const Case cases[] = {
        {"new user's name with a screen clear", "1\nNEW\x1b[2J\nPW\n"},
        {"new user's password with a bell", "1\nNEW\npw\x07\n"},
        {"new name with a title sequence", "3\nTWIN\nT\x1b]2;X\x07\n"},
        {"new password with an escape", "4\nTWIN\nnew\x1b\n"},
        {"new password with a tab", "4\nTWIN\nab\tc\n"},
        {"new password with a NUL, which would end it", std::string("4\nTWIN\nab\0c\n", 12)},
        {"new name with a NUL", std::string("3\nTWIN\nT\0X\n", 11)},
        {"new user's name with a NUL", std::string("1\nN\0EW\nPW\n", 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeywardFolder dir;
        write_password_file(dir, kUsers);
        RunResult run = run_keyward(dir, login(kUsers[1]) + c.input + "0\n");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "\nA user name or password may not hold control characters\n\n");
        std::vector<User> users = users_in_file(dir);
        ASSERT_EQ(users.size(), kUsers.size() - 1); // GONE is packed away
        for (size_t i = 0; i < users.size(); ++i) {
            EXPECT_EQ(users[i].name, kUsers[i + 1].name);
            EXPECT_EQ(users[i].password, kUsers[i + 1].password);
        }
    }
}

// Names from the file go to a pipe as they are stored; on a terminal their
// control characters are shown, where they would set the window's title,
// clear the screen or start a CSI sequence.
TEST(ListTest, StoredControlCharactersNeverReachTheTerminal) {
    EnvironmentGuard locale("LC_ALL", "C");
    const std::vector<User> users = {
        {"ADMIN", "SECRET", ALL, ALL},
        {"\x1b]2;OWNED\x07", "A", codes("A"), codes("A")},
        {"X\x1b[2J", "B", codes("B"), codes("B")},
        {"\xc2\x9b"
         "31m",
         "C", codes("C"), codes("C")},
    };
    const std::string input = login(users[0]) + "7\n0\n";
    KeywardFolder dir;
    write_password_file(dir, users);
    RunResult piped = run_keyward(dir, input);
    ASSERT_EQ(piped.status, 0) << piped.err;
    for (const User& u : users) EXPECT_NE(piped.out.find(list_line(u.name, u.read, u.write)), std::string::npos);

    RunResult shown = run_keyward_on_terminal(dir, input);
    ASSERT_EQ(shown.status, 0) << shown.out;
    EXPECT_EQ(shown.out.find('\x1b'), std::string::npos) << shown.out;
    EXPECT_EQ(shown.out.find('\x07'), std::string::npos);
    EXPECT_EQ(shown.out.find("\xc2\x9b"), std::string::npos);
    const char* const visible[] = {"ADMIN", "^[]2;OWNED^G", "X^[[2J", "\\xc2\\x9b31m"};
    for (size_t i = 0; i < users.size(); ++i)
        EXPECT_NE(shown.out.find(list_line(visible[i], users[i].read, users[i].write)), std::string::npos)
            << visible[i];
}

} // namespace

namespace {

// Names and passwords are stored in code page 437, as the DOS programs
// stored them.  On a UTF-8 locale a typed name or password is taken into
// code page 437 (one with a character code page 437 lacks is refused),
// and the list shows stored names as their glyphs, aligned by characters;
// to a pipe the stored bytes go out as they are.
TEST(CodePageTest, TypedNamesAreStoredAndStoredNamesShownInCodePage437) {
    EnvironmentGuard locale("LC_ALL", "C.UTF-8");
    const std::vector<User> users = {
        {"ADMIN", "SECRET", ALL, ALL},
        {"CAF\x90", "P\x84SS", codes("A"), codes("A")}, // CAFÉ, PäSS from a DOS installation
        {"\x1b[2J\xc2\x9b", "X", codes("B"), codes("B")},
    };
    KeywardFolder dir;
    write_password_file(dir, users);
    // The DOS user logs in typing UTF-8, adds "josé" with the password
    // "pässwd", and tries a name and a password that code page 437 cannot
    // hold.
    const std::string input = "caf\xc3\x89\np\xc3\xa4ss\n"
                              "1\njos\xc3\xa9\np\xc3\xa4sswd\n\ny\n\ny\n"
                              "1\nEUR\xe2\x82\xac\nPW\n"
                              "4\njos\xc3\xa9\nx\xe2\x82\xac\n"
                              "7\n0\n";
    RunResult run = run_keyward_on_terminal(dir, input);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(count_of(run.out, "A user name or password may hold only characters of code page 437"), 2u) << run.out;
    const std::string row = "A...............              A...............\n";
    EXPECT_NE(run.out.find("CAF\xc3\x89                    " + row), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("JOS\xc3\xa9                    " + row), std::string::npos) << run.out;
    // Control characters stay visible; the bytes of a C1 control in UTF-8
    // are two glyphs of code page 437 here.
    EXPECT_NE(run.out.find("^[[2J\xe2\x94\xac\xc2\xa2"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos);

    std::vector<User> stored = users_in_file(dir);
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[1].name, "CAF\x90");
    EXPECT_EQ(stored[1].password, "P\x84SS");
    EXPECT_EQ(stored[3].name, "JOS\x82");
    EXPECT_EQ(stored[3].password, "P\x84SSWD");

    RunResult piped = run_keyward(dir, "ADMIN\nSECRET\n7\n0\n");
    EXPECT_NE(piped.out.find(list_line("JOS\x82", codes("A"), codes("A"))), std::string::npos) << piped.out;
}

} // namespace
