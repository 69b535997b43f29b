// State and step results shared by keyward's files.
#ifndef KOVA_KEYWARD_KEYWARD_H
#define KOVA_KEYWARD_KEYWARD_H

#include "table/table.h"

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr const char* PASSWORD_FILE = "zpass.igu";

// The title line, with the version the original program showed there;
// --version names it beside the version of these utilities.
#define KEYWARD_TITLE_VERSION "1.1"
inline constexpr const char* KEYWARD_TITLE = "KEYWARD - A Kova Utility  Version " KEYWARD_TITLE_VERSION "\n";
inline constexpr const char* KEYWARD_VERSION_NOTE =
    "the title line shows version " KEYWARD_TITLE_VERSION ", the original program's";

// Why a new user name or password that holds a control character is
// refused.
inline constexpr const char* CONTROL_CHARACTER_REFUSED = "A user name or password may not hold control characters";
// Why one typed with a character that code page 437, the character set of
// the stored names and passwords, lacks is refused.
inline constexpr const char* CODE_PAGE_REFUSED = "A user name or password may hold only characters of code page 437";

// How a new name or password came in: whole, or not as typed (a NUL byte
// ended it, or characters code page 437 lacks were left out).
enum class Typed { Whole, HeldNul, OutsideCodePage };
// How the last name or password read came in.
Typed last_typed();
// Why `text`, typed as `typed`, may not be stored, or nullptr when it may.
const char* refusal_of(const char* text, Typed typed);

// A stored user name as standard output gets it: on a terminal its code
// page 437 characters as their glyphs (on a UTF-8 locale) and its control
// characters shown visibly, so that no name drives the terminal; to a file
// or a pipe as stored.
std::string name_for_output(const std::string& stored);
// The same cut or padded with blanks to `columns` characters.
std::string name_in_columns(const std::string& stored, size_t columns);

// What the program does after a step: show the menu again, end as choice 0
// does (choice 0, end of input), or end with the fatal-error path.
enum class Step { Menu, End, Fatal };

struct Keyward {
    TableHandle table = nullptr; // the open password file
};

// The operator's codes: the engine's current user codes after the log-in.
inline uint16_t operator_read_codes() { return access_read_codes(0); }
inline uint16_t operator_write_codes() { return access_write_codes(0); }

// The whole run, from the command line to the exit status.  The menus and
// lists go to standard output; one that could not be written ends the run
// with status 1, after the password file has been packed.
int keyward_main(int argc, char** argv);

// keyward -c: makes "zpass.igu" with one operator who has every code;
// returns the exit status.
int make_password_file();

// Choices 1 to 8.
Step add_user(Keyward& kw);
Step delete_user(Keyward& kw);
Step change_name(Keyward& kw);
Step change_password(Keyward& kw);
Step change_read_codes(Keyward& kw);
Step change_write_codes(Keyward& kw);
Step list_users(Keyward& kw);
Step add_customized_security(Keyward& kw);

#endif
