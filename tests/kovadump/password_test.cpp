// kovadump on password files: the passwords are left out of every output
// (with one line on standard error), and --passwords shows them only to a
// logged-in user who holds all sixteen read codes.
#include "environment_guard.h"
#include "kovadump_harness.h"
#include "old_fixture.h"

#include <gtest/gtest.h>

namespace {

const char* const ADMIN_PASSWORD = "TOPSECRET";
const char* const CLERK_PASSWORD = "CLERKPW";

// ADMIN holds every code, CLERK reads and writes with A and B.
FixtureTable two_users() {
    FixtureTable t = password_file("ADMIN", ADMIN_PASSWORD, 0xFFFF, 0xFFFF);
    t.records.push_back(fixture_record(
        t, {{0}, fixture_bytes("CLERK"), fixture_bytes(CLERK_PASSWORD), le_bytes(codes("AB"), 2), le_bytes(3, 2)}));
    return t;
}

// The older generation's password file, as the converter reads it.
OldFixtureTable older_password_file() { return old_password_file({{"ADMIN", ADMIN_PASSWORD, 0xFFFF, 0xFFFF}}); }

class PasswordFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        write_fixture_table(scratch.file("zpass.igu"), two_users());
        write_old_fixture(scratch.file("PPASS.IGU"), older_password_file());
    }
    ScratchFolder scratch;
};

const char* const LEFT_OUT =
    "kovadump: zpass.igu: passwords left out: P (--passwords shows them to a user with all sixteen read codes)\n";
const char* const REFUSED = "kovadump: --passwords refused: only a user logged in with --user who holds all "
                            "sixteen read codes sees passwords\n";

TEST_F(PasswordFileTest, NoOutputHoldsAPasswordUnlessTheOperatorAsksForThem) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* input; // the password typed at the log-in
        int status;
        std::string out;
        std::string err;
    };
    const std::string users = "U,READ,WRITE\r\nADMIN,65535,65535\r\nCLERK,3,3\r\n";
    const Case cases[] = {
        {"CSV without a log-in", {"--csv", "zpass.igu"}, "", 0, users, LEFT_OUT},
        {"JSON without a log-in",
         {"--json", "--deleted", "zpass.igu"},
         "",
         0,
         "{\"#MARK\":false,\"U\":\"ADMIN\",\"READ\":65535,\"WRITE\":65535}\n"
         "{\"#MARK\":false,\"U\":\"CLERK\",\"READ\":3,\"WRITE\":3}\n",
         LEFT_OUT},
        {"the password field named",
         {"--csv", "--fields-only", "p", "zpass.igu"},
         "",
         1,
         "",
         std::string(LEFT_OUT) + "kovadump: zpass.igu: no stored field to show\n"},
        {"CSV after a log-in",
         {"--user", "clerk", "--csv", "zpass.igu"},
         "clerkpw\n",
         0,
         users,
         std::string("Password : \n") + LEFT_OUT},
        {"the operator without --passwords",
         {"--user", "admin", "--csv", "zpass.igu"},
         "topsecret\n",
         0,
         users,
         std::string("Password : \n") + LEFT_OUT},
        {"--passwords without a log-in", {"--passwords", "--csv", "zpass.igu"}, "", 1, "", REFUSED},
        {"--passwords for a user without every read code",
         {"--user", "clerk", "--passwords", "--json", "zpass.igu"},
         "clerkpw\n",
         1,
         "",
         std::string("Password : \n") + REFUSED},
        {"--passwords with --fields", {"--passwords", "--fields", "zpass.igu"}, "", 1, "", ""},
        {"the fields listed", {"--fields", "zpass.igu"}, "", 0, "", ""},
        {"identified", {"zpass.igu", "PPASS.IGU"}, "", 0, "", ""},
        {"the older generation's file exported", {"--csv", "PPASS.IGU"}, "", 1, "", ""},
        {"the older generation's file as JSON", {"--json", "--deleted", "PPASS.IGU"}, "", 1, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRun run = run_kovadump(scratch, c.args, c.input);
        EXPECT_EQ(run.status, c.status);
        for (const char* secret : {ADMIN_PASSWORD, CLERK_PASSWORD}) {
            EXPECT_EQ(run.out.find(secret), std::string::npos) << run.out;
            EXPECT_EQ(run.err.find(secret), std::string::npos) << run.err;
        }
        if (!c.out.empty() || c.status != 0) {
            EXPECT_EQ(run.out, c.out);
        }
        if (!c.err.empty()) {
            EXPECT_EQ(run.err, c.err);
        }
    }
}

TEST_F(PasswordFileTest, TheOperatorSeesThePasswordsWithPasswords) {
    ProgramRun run = run_kovadump(scratch, {"--user", "admin", "--passwords", "--csv", "zpass.igu"}, "topsecret\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "U,P,READ,WRITE\r\nADMIN,TOPSECRET,65535,65535\r\nCLERK,CLERKPW,3,3\r\n");
    EXPECT_EQ(run.err, "Password : \n");
}

// The operator of another password file (one anybody can make with
// keyward -c) holds every code there, but is no user of this installation:
// the passwords of zpass.igu stay hidden from him.
TEST_F(PasswordFileTest, AnOperatorOfAnotherPasswordFileDoesNotSeeThePasswords) {
    write_fixture_table(scratch.file("own.igu"), password_file("EVE", "EVEPW", 0xFFFF, 0xFFFF));
    for (const char* table : {"zpass.igu", "ZPASS.IGU"}) {
        SCOPED_TRACE(table);
        ProgramRun run = run_kovadump(
            scratch, {"--user", "eve", "--password-file", "own.igu", "--passwords", "--csv", table}, "evepw\n");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, std::string("Password : \nkovadump: ") + table +
                               ": --passwords refused: it is not the password file own.igu that eve logged in "
                               "against\n");
    }
    // Its own passwords are its operator's to see.
    ProgramRun own = run_kovadump(
        scratch, {"--user", "eve", "--password-file", "own.igu", "--passwords", "--csv", "own.igu"}, "evepw\n");
    EXPECT_EQ(own.status, 0);
    EXPECT_EQ(own.out, "U,P,READ,WRITE\r\nEVE,EVEPW,65535,65535\r\n");
}

// Names and passwords are stored in code page 437: on a UTF-8 locale the
// name given and the password typed are taken into it, elsewhere their
// bytes are code page 437 already.  A character code page 437 lacks
// matches no user.
TEST_F(PasswordFileTest, TheLogInTakesTypedTextIntoCodePage437) {
    write_fixture_table(scratch.file("dos.igu"), password_file("CAF\x90", "P\x84SS", 0xFFFF, 0xFFFF));
    struct Case {
        const char* locale;
        const char* user;
        const char* password;
        int status;
    };
    const Case cases[] = {
        {"C.UTF-8", "caf\xc3\x89", "p\xc3\xa4ss\n", 0},
        {"C", "CAF\x90", "P\x84SS\n", 0},
        {"C.UTF-8", "CAF\x90", "P\x84SS\n", 1},
        {"C.UTF-8", "caf\xc3\x89\xe2\x82\xac", "p\xc3\xa4ss\n", 1},
        {"C.UTF-8", "caf\xc3\x89", "p\xc3\xa4ss\xe2\x82\xac\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.user);
        EnvironmentGuard locale("LC_ALL", c.locale);
        ProgramRun run =
            run_kovadump(scratch, {"--user", c.user, "--password-file", "dos.igu", "--csv", "dos.igu"}, c.password);
        EXPECT_EQ(run.status, c.status) << run.err;
        if (c.status != 0) {
            EXPECT_NE(run.err.find("User not in password file"), std::string::npos) << run.err;
        }
    }
}

} // namespace
