// kovadump --user: keyward's log-in against the password file, after which
// the user's codes and the installation's customized security apply.
#include "kovadump_harness.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

// NAME readable by every code, SALARY by code B only; under customized
// security with `security`, scrambled.
FixtureTable secured_table(uint16_t security) {
    FixtureTable t;
    // The identified case prints this table as "scrambled, customized security", and as one record
    // of 19 bytes: 1 for #MARK, 10 for NAME and 8 for SALARY.
    t.kindByte = 17 | 0x80;
    t.scrambleKey = 0x21;
    t.securityValue = security;
    t.fields = {FixtureField{"#MARK", 2, 1}, FixtureField{"NAME", 4, 10}, FixtureField{"SALARY", 1, 8, codes("B")}};
    // The record comes last because fixture_record is handed the table with its fields; the values
    // follow their order, the leading 0 being the #MARK byte.
    t.records.push_back(fixture_record(t, {{0}, fixture_bytes("ALPHA"), double_bytes(5000.5)}));
    return t;
}

// The line end belongs to a password that was read: when the input ends first, the expected text
// runs on from "Password : " without it.
const char* const PROMPT = "Password : \n";

// googletest makes a new fixture object for each test, so the files are written afresh for each
// one, while the cases of one table share them.
class LoginTest : public ::testing::Test {
protected:
    void SetUp() override {
        // JOAN may read with A and B; ANN, in another password file, with A only.
        write_fixture_table(scratch.file("zpass.igu"),
                            password_file("JOAN", "SECRET", codes("AB"), codes("A"), 0x1234));
        // The same security value as SECRET.ITB lets ANN into that table, but without code B she
        // gets NAME and a line about SALARY being left out.
        write_fixture_table(scratch.file("other.igu"), password_file("ANN", "PW", codes("A"), codes("A"), 0x1234));
        write_fixture_table(scratch.file("SECRET.ITB"), secured_table(0x1234));
        // Differs from SECRET.ITB in the security value alone, so JOAN's right password still ends
        // in "Access denied".
        write_fixture_table(scratch.file("ELSE.ITB"), secured_table(0x4321));
        // These two names differ in letter case alone, and the case below asks for "twin.igu",
        // which is neither of them exactly.
        write_fixture_table(scratch.file("TWIN.IGU"), password_file("JOAN", "SECRET", codes("A"), codes("A")));
        write_fixture_table(scratch.file("Twin.igu"), password_file("JOAN", "SECRET", codes("A"), codes("A")));
        // A folder has a name that can be found but no contents to read, which gives the "Is a
        // directory" error without depending on file permissions.
        std::filesystem::create_directory(scratch.file("folder.igu"));
    }
    ScratchFolder scratch;
};

TEST_F(LoginTest, TheUsersCodesAndSecurityValueApply) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* input;
        int status;
        const char* out;
        const char* err;
    };
    // Names and passwords are typed here in other letter case than stored, and once with CR LF. A
    // wrong password and an unknown user must give the same message, and a password file's own
    // errors come after the prompt.
    const Case cases[] = {
        {"right log-in, every field readable",
         {"--user", "joan", "--json", "SECRET.ITB"},
         "secret\n",
         0,
         "{\"NAME\":\"ALPHA\",\"SALARY\":5000.5}\n",
         PROMPT},
        {"codes of the other password file",
         {"--user=Ann", "--password-file", "other.igu", "--json", "SECRET.ITB"},
         "pw\r\n",
         0,
         "{\"NAME\":\"ALPHA\"}\n",
         "Password : \nkovadump: SECRET.ITB: fields you may not read left out: SALARY\n"},
        {"identified after the log-in",
         {"--user", "JOAN", "SECRET.ITB"},
         "SECRET\n",
         0,
         "SECRET.ITB: KOVA data table SECRET, 1 record of 19 bytes, 3 fields, updated 01/02/03 (0 updates), "
         "created 01/02/03, scrambled, customized security\n",
         PROMPT},
        {"another installation's table",
         {"--user", "JOAN", "--csv", "ELSE.ITB"},
         "SECRET\n",
         1,
         "",
         "Password : \nkovadump: ELSE.ITB: Access denied\n"},
        {"no log-in", {"--csv", "SECRET.ITB"}, "", 1, "", "kovadump: SECRET.ITB: Access denied\n"},
        {"wrong password",
         {"--user", "JOAN", "--csv", "SECRET.ITB"},
         "guess\n",
         1,
         "",
         "Password : \nkovadump: User not in password file\n"},
        {"unknown user",
         {"--user", "NOBODY", "SECRET.ITB"},
         "SECRET\n",
         1,
         "",
         "Password : \nkovadump: User not in password file\n"},
        {"no password file",
         {"--user", "JOAN", "--password-file", "none.igu", "SECRET.ITB"},
         "SECRET\n",
         1,
         "",
         "Password : \nkovadump: none.igu: The password file is not present\n"},
        {"a password file the system refuses to open",
         {"--user", "JOAN", "--password-file", "folder.igu", "SECRET.ITB"},
         "SECRET\n",
         1,
         "",
         "Password : \nkovadump: folder.igu: The password file cannot be read: Is a directory\n"},
        {"password file named twice but for case",
         {"--user", "JOAN", "--password-file", "twin.igu", "SECRET.ITB"},
         "SECRET\n",
         1,
         "",
         "Password : \nkovadump: twin.igu: The password file is ambiguous: several files have this name but for "
         "letter case\n"},
        {"input ends before the password",
         {"--user", "JOAN", "SECRET.ITB"},
         "",
         1,
         "",
         "Password : kovadump: no password: the input ended\n"},
    };
    for (const Case& c : cases) {
        ProgramRun run = run_kovadump(scratch, c.args, c.input);
        EXPECT_EQ(run.status, c.status) << c.what;
        EXPECT_EQ(run.out, c.out) << c.what;
        EXPECT_EQ(run.err, c.err) << c.what;
    }
}

TEST_F(LoginTest, PasswordFileNeedsAUser) {
    ProgramRun run = run_kovadump(scratch, {"--password-file", "other.igu", "SECRET.ITB"});
    EXPECT_EQ(run.status, 1);
    // Compares the first line alone. Without a line end, npos + 1 wraps to 0, the text compared is
    // empty and the check fails.
    EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1), "kovadump: --password-file goes with --user\n");
}

} // namespace

namespace {

// Everything the terminal shows until the program ends (or `limitMs` pass).
std::string read_terminal(int master, pid_t pid, int limitMs) {
    std::string shown;
    // Counts turns of up to 10 ms, not clock time: a limit of 200 is 20 turns, and a turn that
    // finds data at once takes less.
    for (int waited = 0; waited < limitMs; waited += 10) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 10) > 0) {
            char buffer[512];
            ssize_t got = read(master, buffer, sizeof buffer);
            // On Linux, reading the master fails once the program's side is closed, so an error
            // here is taken as the end of the output.
            if (got <= 0) break;
            shown.append(buffer, static_cast<size_t>(got));
        } else if (waitpid(pid, nullptr, WNOHANG) == pid) {
            break;
        }
    }
    return shown;
}

// Whether the terminal echoes what is typed now.
bool echo_is_on(int master) {
    struct termios mode {};
    // If the mode cannot be read, echo counts as on, so the test fails instead of passing
    // unproven.
    return tcgetattr(master, &mode) != 0 || (mode.c_lflag & ECHO) != 0;
}

} // namespace

// On a terminal the password is read key by key without echo, and the
// terminal shows the prompt, the line end and the data, never the password.
TEST_F(LoginTest, PasswordTypedOnATerminalIsNotEchoed) {
    int master = -1;
    // The child gets the new terminal as standard input, output and error, so prompt and data both
    // arrive at master.
    pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The table and password file are found by relative name. _exit leaves the child without
        // running the test program's destructors or exit handlers, which would act on the parent's
        // scratch folder.
        if (chdir(scratch.file().c_str()) != 0) _exit(127);
        execl(KOVADUMP_PROGRAM, "kovadump", "--user", "JOAN", "--json", "SECRET.ITB", static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string prompt = read_terminal(master, pid, 200);
    // The prompt may arrive in pieces or late, so the pieces are joined before searching; a
    // further wait that brings nothing fails the test.
    while (prompt.find("Password : ") == std::string::npos) {
        std::string more = read_terminal(master, pid, 1000);
        ASSERT_FALSE(more.empty()) << "no prompt: " << prompt;
        prompt += more;
    }
    // Echo is off by the time the prompt shows: a password typed at once
    // is not echoed.
    ASSERT_FALSE(echo_is_on(master)) << "the prompt shows while the terminal still echoes";
    // The Enter key sends CR, not LF: six letters and the CR make 7 bytes.
    ASSERT_EQ(write(master, "secret\r", 7), 7);
    // The prompt text is kept in front so that the search for the password covers all that was
    // read from the terminal.
    std::string shown = prompt + read_terminal(master, pid, 5000);
    int status = -1;
    waitpid(pid, &status, 0);
    close(master);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << shown;
    EXPECT_EQ(shown.find("secret"), std::string::npos) << shown;
    // Searched for as a part, since prompt and line ends surround it; SALARY in it shows that
    // JOAN's code B applied.
    EXPECT_NE(shown.find("{\"NAME\":\"ALPHA\",\"SALARY\":5000.5}"), std::string::npos) << shown;
}
