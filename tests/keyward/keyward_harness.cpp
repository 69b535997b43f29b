/*
 * Runs keyward in a scratch folder and supplies both ends of a test: the password file it starts
 * from and the users and screen text expected afterwards. A test writes a file from a list of
 * users, runs the program with its keyboard input as one string, then reads the file back into the
 * same kind of list. Building and reading rely on one record layout of 35 bytes, so a change to
 * the fields has to be made on both sides. The text helpers repeat the program's output character
 * for character, blanks included.
 */
#include "keyward_harness.h"

#include "util/bytes.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

KeywardFolder::KeywardFolder() { fs::create_directory(work()); }

RunResult run_keyward(const KeywardFolder& dir, const std::string& input, const std::vector<std::string>& args) {
    return run_program(KEYWARD_BIN, args, dir.work(), input, dir.root());
}

RunResult run_keyward_on_terminal(const KeywardFolder& dir, const std::string& input) {
    return run_program_on_terminal(KEYWARD_BIN, {}, dir.work(), input);
}

// Without root the program simply runs as the current user, who is unprivileged already. As root,
// the folders are first opened for reading and passing through, but not for writing; a test that
// needs the other user to write there must allow it itself.
RunResult run_keyward_unprivileged(const KeywardFolder& dir, const std::string& input) {
    if (geteuid() != 0) return run_keyward(dir, input);
    const fs::perms open =
        fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(dir.root(), open, fs::perm_options::add);
    fs::permissions(dir.work(), open, fs::perm_options::add);
    return run_program_as(65534, KEYWARD_BIN, {}, dir.work(), input, dir.root());
}

// A is bit 0 and P bit 15, so "AC" gives 0x0005 and an empty string 0. Only the capitals A to P
// are valid: other characters shift outside the 16 bits.
uint16_t codes(const std::string& letters) {
    uint16_t set = 0;
    for (char c : letters) set = static_cast<uint16_t>(set | (1u << (c - 'A')));
    return set;
}

// The values must stand in the order of the fields in password_table().
std::vector<uint8_t> user_record(const FixtureTable& table, const User& user) {
    return fixture_record(table, {{uint8_t(user.deleted ? 1 : 0)},
                                  fixture_bytes(user.name),
                                  fixture_bytes(user.password),
                                  le_bytes(user.read, 2),
                                  le_bytes(user.write, 2)});
}

FixtureTable password_table(const std::vector<User>& users) {
    FixtureTable table;
    table.kindByte = 19;
    table.scrambleKey = 0x5A;
    table.blockSize = 0;
    auto field = [](const char* name, uint8_t type, uint16_t width) {
        FixtureField f;
        f.name = name;
        f.typeByte = type;
        f.width = width;
        return f;
    };
    // The fields must be set before the loop, because each record is laid out from them. Their
    // widths put the mark at 0, the name at 1, the password at 18 and the codes at 31 and 33.
    table.fields = {field("#MARK", 2, 1), field("U", 4, 17), field("P", 4, 13), field("READ", 3, 2),
                    field("WRITE", 3, 2)};
    for (const User& user : users) table.records.push_back(user_record(table, user));
    return table;
}

void write_password_file(const KeywardFolder& dir, const std::vector<User>& users) {
    write_fixture_table(dir.password_file(), password_table(users));
}

// Reverses user_record(), keeping file order and deleted users, so tests can check positions and
// marks.
std::vector<User> users_in(const FixtureTable& table) {
    std::vector<User> users;
    for (const auto& record : table.records) {
        auto text = [&](size_t at, size_t width) {
            std::string s;
            for (size_t i = at; i < at + width && i < record.size() && record[i]; ++i)
                s.push_back(static_cast<char>(record[i]));
            return s;
        };
        auto word = [&](size_t at) { return static_cast<uint16_t>(get2(&record.at(at))); };
        User user;
        user.deleted = record.at(0) != 0;
        user.name = text(1, 17);
        user.password = text(18, 13);
        user.read = word(31);
        user.write = word(33);
        users.push_back(user);
    }
    return users;
}

std::vector<User> users_in_file(const KeywardFolder& dir) { return users_in(read_fixture_table(dir.password_file())); }

std::string list_header() {
    return "\n\n  User Names            Read Access Subset            Write Access Subset\n\n";
}

// For "TWIN", 0x0003 and 0x0002 the line is the name padded to 24 columns, "AB" and 14 dots, 14
// blanks, then ".B" and 14 dots. With its line end that is 71 characters, well within the buffer.
std::string list_line(const std::string& name, uint16_t read, uint16_t write) {
    auto shown = [](uint16_t set) {
        std::string s;
        for (int i = 0; i < 16; ++i) s.push_back((set >> i) & 1 ? char('A' + i) : '.');
        return s;
    };
    char line[128];
    std::snprintf(line, sizeof line, "%-24.24s%s%14s%s\n", name.c_str(), shown(read).c_str(), "", shown(write).c_str());
    return line;
}

std::string test_label(const std::string& text) {
    std::string label;
    // The cast is needed because isalnum() is undefined for negative char values.
    for (char c : text) label.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
    return label.empty() ? "empty" : label;
}

const char* const CHOICE_PROMPT = "                             Choice ? ";
// Piped input is not echoed, so both prompts land on one line.
const char* const TITLE_AND_LOGIN = "KEYWARD - A Kova Utility  Version 1.1\nUser Name: Password : \n";

// Choice 8 is missing once a file has customized security. The text ends in the prompt without a
// line end, so the program's next output follows directly.
std::string menu_text(bool offerSecurity) {
    std::string menu = "\n\n\n                          KEYWARD   Menu\n\n"
                       "                1.  ADD a new USER identification\n"
                       "                2.  DELETE a current USER identification\n"
                       "                3.  ALTER a user's NAME\n"
                       "                4.  ALTER a user's PASSWORD\n"
                       "                5.  ALTER a user's READ ACCESS\n"
                       "                6.  ALTER a user's WRITE ACCESS\n"
                       "                7.  LIST all USERS\n";
    if (offerSecurity) menu += "                8.  ADD customized security\n";
    menu += "                0.  EXIT program\n\n";
    return menu + CHOICE_PROMPT;
}
