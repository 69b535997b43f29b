// keyward -c: the first password file of a new installation.  It is laid
// out as the converter lays out a converted password file, holds the one
// operator with every access code, and is written whole under a temporary
// name before it takes the name "zpass.igu", which an existing file never
// loses.
#include "keyward.h"
#include "user_record.h"

#include "login/line_input.h"
#include "platform/dos_file.h"
#include "table/table.h"
#include "util/file_ops.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace {

enum : int { EXIT_MADE = 0, EXIT_NOT_MADE = 1 };

// Field widths of a converted password file: a name of 16 characters and a
// password of 12, each with its terminator, the codes as 16-bit words.
enum : uint16_t {
    MARK_WIDTH = 1,
    NAME_WIDTH = NAME_MAX_CHARS + 1,
    PASSWORD_WIDTH = PASSWORD_MAX_CHARS + 1,
    CODES_WIDTH = 2
};

NewTable password_table_definition() {
    NewTable t;
    t.kindByte = TABLE_KIND_PASSWORD;
    // Scrambled, so that the passwords are not in plain on the disk.
    t.scrambleKey = table_new_scramble_key(PASSWORD_FILE);
    if (t.scrambleKey == 0) t.scrambleKey = 1;
    t.readCodes = ACCESS_ALL_CODES;
    t.writeCodes = ACCESS_ALL_CODES;
    table_today(t.createDate);
    table_today(t.updateDate);
    t.tableName = "ZPASS";
    t.fields = {new_open_field("#MARK", FIELD_LOGICAL, MARK_WIDTH), new_open_field("U", FIELD_STRING, NAME_WIDTH),
                new_open_field("P", FIELD_STRING, PASSWORD_WIDTH), new_open_field("READ", FIELD_NUMBER2, CODES_WIDTH),
                new_open_field("WRITE", FIELD_NUMBER2, CODES_WIDTH)};
    return t;
}

// A file of that name in any letter case, a folder included.
bool password_file_present() {
    DosFind find;
    return dos_find_first(PASSWORD_FILE, DOS_ATTR_ALL, &find) == 0;
}

// Syncs the file `path` to the disk.
bool commit_file(const char* path) {
    int handle = dos_open(path, DOS_READWRITE);
    if (handle < 0) return false;
    bool committed = dos_commit(handle) == 0;
    return dos_close(handle) == 0 && committed;
}

// The operator's record in the new table `path`, synced to the disk.  The
// header is written back as the converter's close writes it (block size 0,
// the table name kept).
bool write_operator(const char* path, const char* name, const char* password) {
    if (table_create_new(path, password_table_definition()) != 0) return false;
    access_set_codes(ACCESS_ALL_CODES, ACCESS_ALL_CODES);
    TableHandle table = table_open(TABLE_KIND_PASSWORD, path, TABLE_READWRITE, 1);
    if (!table) return false;
    bool written = table_append(table, nullptr) == 0 && put_text(table, "U", name) == 0 &&
                   put_text(table, "P", password) == 0 && put_codes(table, "READ", ACCESS_ALL_CODES) == 0 &&
                   put_codes(table, "WRITE", ACCESS_ALL_CODES) == 0 && table_flush(table) == 0;
    if (!written) {
        table_discard(table);
        return false;
    }
    return table_close_undated(table) == 0 && commit_file(path);
}

// The complete file takes the name "zpass.igu" only while no file has it:
// a second link to it, which an existing name refuses, then the temporary
// name removed.  Where the file system has no links the file is renamed
// after one more look, which leaves only a moment for another program.
bool publish(const char* temporary) {
    if (dos_link(temporary, PASSWORD_FILE) == 0) {
        dos_delete(temporary);
    } else if (dos_last_errno() == EEXIST || password_file_present() || dos_rename(temporary, PASSWORD_FILE) != 0) {
        return false;
    }
    dos_commit_folder(PASSWORD_FILE);
    return true;
}

// The operator's name and the password, typed twice alike.  False, with
// its message, when the input ends or the two passwords differ.
// `nameTyped`, `passwordTyped`: how the two came in.
bool ask_operator(UserName name, Password password, Typed& nameTyped, Typed& passwordTyped) {
    bool named = prompt_user_name(name);
    nameTyped = last_typed();
    if (!named || !prompt_password(password)) {
        say_error("\nNo password file was made\n\n");
        return false;
    }
    passwordTyped = last_typed();
    Password again;
    WipeOnExit wipeAgain{again, sizeof again};
    say("Again ");
    bool same = prompt_password(again) && std::strcmp(again, password) == 0;
    if (!same) say_error("\nThe two passwords differ: no password file was made\n\n");
    return same;
}

} // namespace

int make_password_file() {
    say(KEYWARD_TITLE);
    if (password_file_present()) {
        say_error("\nThe password file is already present: it is left as it is\n\n");
        return EXIT_NOT_MADE;
    }
    UserName name;
    Password password;
    WipeOnExit wipePassword{password, sizeof password};
    Typed nameTyped = Typed::Whole, passwordTyped = Typed::Whole;
    if (!ask_operator(name, password, nameTyped, passwordTyped)) return EXIT_NOT_MADE;
    const char* refusal = refusal_of(name, nameTyped);
    if (refusal == nullptr) refusal = refusal_of(password, passwordTyped);
    if (refusal) {
        say_error((std::string("\n") + refusal + ": no password file was made\n\n").c_str());
        return EXIT_NOT_MADE;
    }

    // Private from its first byte: the passwords are in it.
    std::string temporary;
    int handle = create_private_temporary_file(nullptr, "zpas", &temporary);
    bool made = handle >= 0 && dos_close(handle) == 0 && write_operator(temporary.c_str(), name, password);
    if (made && publish(temporary.c_str())) {
        say("\nThe password file is made: ");
        say(name_for_output(name).c_str());
        say(" has every access code\n");
        return EXIT_MADE;
    }
    if (handle >= 0) dos_delete(temporary.c_str());
    if (made && password_file_present())
        say_error("\nThe password file is already present: it is left as it is\n\n");
    else
        say_error("\nThe password file could not be written: no password file was made\n\n");
    return EXIT_NOT_MADE;
}
