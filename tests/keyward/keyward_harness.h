// Running the built keyward in a scratch directory, and password files made
// and read back with the table fixture writer.
#ifndef KOVA_TESTS_KEYWARD_HARNESS_H
#define KOVA_TESTS_KEYWARD_HARNESS_H

#include "password_user.h"
#include "program_run.h"
#include "scratch_folder.h"
#include "table_fixture.h"

#include <cstdint>
#include <string>
#include <vector>

// A scratch folder per test: its folder `work` is keyward's current
// directory, the captured output lives beside it.
class KeywardFolder {
public:
    KeywardFolder();
    std::string root() const { return folder_.file(); }
    std::string work() const { return folder_.file("work"); }
    std::string password_file() const { return work() + "/zpass.igu"; }

private:
    ScratchFolder folder_;
};

using RunResult = ProgramRun;

// keyward `args` with `input` on a pipe as standard input.
RunResult run_keyward(const KeywardFolder& dir, const std::string& input, const std::vector<std::string>& args = {});

// keyward with its standard output and standard error on a terminal.
RunResult run_keyward_on_terminal(const KeywardFolder& dir, const std::string& input);

// keyward run without the superuser's rights, so that permission bits hold
// for it: as user and group 65534 when the tests run as root (the folders
// are opened to it), as the test's own user otherwise.
RunResult run_keyward_unprivileged(const KeywardFolder& dir, const std::string& input);

// Access codes from letters ("ABC" -> A, B and C).
uint16_t codes(const std::string& letters);
// Every access code.
inline constexpr uint16_t ALL = 0xFFFF;

using User = PasswordUser;

// A password file as the converter lays it out: "#MARK" (logical, 1 byte),
// "U" (string, 17), "P" (string, 13), "READ" and "WRITE" (type 3, 2 bytes,
// little-endian codes), kind 19, scrambled with a table key.
FixtureTable password_table(const std::vector<User>& users);
void write_password_file(const KeywardFolder& dir, const std::vector<User>& users);
std::vector<uint8_t> user_record(const FixtureTable& table, const User& user);

// The users stored in a password file (deleted ones included).
std::vector<User> users_in(const FixtureTable& table);
std::vector<User> users_in_file(const KeywardFolder& dir);

// Lines of the user list as keyward prints them.
std::string list_header();
std::string list_line(const std::string& name, uint16_t read, uint16_t write);

// A table case's description as a test name: letters and digits kept,
// everything else turned into '_'.
std::string test_label(const std::string& text);

// The menu with and without choice 8, followed by the choice prompt.
std::string menu_text(bool offerSecurity);
extern const char* const CHOICE_PROMPT;
extern const char* const TITLE_AND_LOGIN; // title line, both log-in prompts, line feed

#endif
