// keyward: the user manager of the password file "zpass.igu" in the current
// directory.  After a log-in against that file the operator's access codes
// limit everything it does; at the end the file is packed, which removes
// the users marked deleted.
#include "keyward.h"
#include "menu.h"

#include "login/line_input.h"
#include "login/log_in.h"
#include "table/table.h"
#include "util/program_options.h"

#include <cstring>
#include <string>

namespace {

enum : int { EXIT_OK = 0, EXIT_FAILED = 1 };

const char* const NOT_PRESENT = "\n\nThe password file is not present\n\n";
// Two or more files named "zpass.igu" but for letter case, none exactly:
// the name does not say which one is meant, so none is used.
const char* const AMBIGUOUS = "\n\nThe password file is ambiguous: several files are named zpass.igu but for "
                              "letter case\n\n";

const char* const HELP = "Usage: keyward\n"
                         "       keyward -c\n"
                         "Manages the password file \"zpass.igu\" of the current directory.  After a log-in\n"
                         "as one of its users (name and password from standard input), a menu adds and\n"
                         "deletes users, changes their names, passwords and read and write access codes,\n"
                         "lists them, and puts the installation under customized security.  The\n"
                         "operator's own access codes limit every change.  At the end the file is packed.\n"
                         "\n"
                         "  -c         make a new zpass.igu in the current directory, where there is\n"
                         "             none, with one operator who has every access code\n"
                         "  --help     show this help and exit\n"
                         "  --version  show the version and exit\n";

// Why the password file could not be used (password_file_fault), said.
void say_password_file_fault(bool forWriting) {
    const PasswordFileFault fault = password_file_fault(PASSWORD_FILE, forWriting);
    switch (fault.kind) {
    case PasswordFileFault::Ambiguous: say_error(AMBIGUOUS); return;
    case PasswordFileFault::NotPresent: say_error(NOT_PRESENT); return;
    case PasswordFileFault::Unreadable:
    case PasswordFileFault::Unwritable: break;
    }
    const char* what = fault.kind == PasswordFileFault::Unreadable ? "read" : "written";
    say_error(("\n\nThe password file cannot be " + std::string(what) + ": " + fault.reason + "\n\n").c_str());
}

enum class Start { Ready, InputEnded, Failed };

// Start-up: the log-in, then the password file opened for the operator.
// Failed comes after its message; input that ends before the log-in (at
// the user name, or before the first key of the password) leaves the file
// untouched.
Start start(Keyward& kw) {
    say(KEYWARD_TITLE);
    UserName name;
    if (!prompt_user_name(name)) return Start::InputEnded;
    switch (log_in(name, !input_outside_code_page(), PASSWORD_FILE)) {
    case LogIn::InputEnded: return Start::InputEnded;
    case LogIn::Refused: say_error("\nUser not in password file\n"); return Start::Failed;
    case LogIn::NoFile: say_password_file_fault(false); return Start::Failed;
    case LogIn::Done: break;
    }
    kw.table = table_open_whole(TABLE_KIND_PASSWORD, PASSWORD_FILE, TABLE_READWRITE, 0);
    if (!kw.table) {
        say_password_file_fault(true);
        return Start::Failed;
    }
    return Start::Ready;
}

bool under_customized_security(const Keyward& kw) { return (table_kind_byte(kw.table) & TABLE_CUSTOM_SECURITY) != 0; }

Step run_choice(Keyward& kw, int choice) {
    switch (choice) {
    case 1: return add_user(kw);
    case 2: return delete_user(kw);
    case 3: return change_name(kw);
    case 4: return change_password(kw);
    case 5: return change_read_codes(kw);
    case 6: return change_write_codes(kw);
    case 7: return list_users(kw);
    case 8: return add_customized_security(kw);
    default: return Step::End;
    }
}

// Choice 0 and end of input: pack the file.  A pack that fails is reported
// and ends with status 1: -1 leaves the file as it was, so the changes still
// held are written by a normal close; after -2 (the packed copy could not
// be put in place, and is gone) and -3 (the file could not be opened again)
// the users are in the password file, packed or not, as the pack puts its
// copy in place in one rename.
int finish(Keyward& kw) {
    int packed = table_pack(kw.table);
    if (packed == 0) {
        if (const char* lost = table_pack_not_kept()) {
            say_error("\nThe password file is packed, but its ");
            say_error(lost);
            say_error(" could not be kept\n");
        }
        table_discard(kw.table);
        return EXIT_OK;
    }
    if (packed == -1) {
        say_error("\nThe password file could not be packed: users marked deleted stay in it\n");
        if (table_close(kw.table) != 0) say_error("*** FATAL ERROR ***\n");
        return EXIT_FAILED;
    }
    if (packed == -2) table_discard(kw.table);
    say_error("\nThe password file could not be packed: the users are in \"");
    say_error(PASSWORD_FILE);
    say_error("\"\n");
    return EXIT_FAILED;
}

int fatal(Keyward& kw) {
    table_discard(kw.table);
    say_error("*** FATAL ERROR ***\n");
    return EXIT_FAILED;
}

int run(int argc, char** argv) {
    int answered = answer_program_option(argc, argv, "keyward", HELP, KEYWARD_VERSION_NOTE);
    if (answered >= 0) return answered;
    if (argc > 1 && std::strcmp(argv[1], "-c") == 0) return make_password_file();
    Keyward kw;
    Start started = start(kw);
    if (started != Start::Ready) return started == Start::InputEnded ? EXIT_OK : EXIT_FAILED;
    for (;;) {
        bool offerSecurity = !under_customized_security(kw);
        show_menu(offerSecurity);
        int choice = read_choice(offerSecurity);
        Step step = choice > 0 ? run_choice(kw, choice) : Step::End;
        if (step == Step::End) return finish(kw);
        if (step == Step::Fatal) return fatal(kw);
    }
}

} // namespace

int keyward_main(int argc, char** argv) { return finish_output("keyward", run(argc, argv)); }
