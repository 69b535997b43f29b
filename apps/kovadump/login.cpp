// --user NAME: the log-in of keyward, against "zpass.igu" in the current
// folder or the --password-file given, so that the user's access codes and,
// under customized security, the installation's security value apply.
#include "kovadump.h"
#include "output.h"

#include "login/log_in.h"
#include "util/file_name.h"

#include <cstdio>

namespace {

const char* const PASSWORD_FILE = "zpass.igu";

// Why the log-in found no password file to use: one that is there but
// that the system refuses is named with the system's reason.
std::string password_file_fault_text(const char* file) {
    const PasswordFileFault fault = password_file_fault(file, false);
    switch (fault.kind) {
    case PasswordFileFault::Ambiguous:
        return "The password file is ambiguous: several files have this name but for letter case";
    case PasswordFileFault::NotPresent: return "The password file is not present";
    case PasswordFileFault::Unreadable:
    case PasswordFileFault::Unwritable: break;
    }
    return "The password file cannot be read: " + fault.reason;
}

} // namespace

const char* log_in_file(const Options& options) { return options.passwordFile ? options.passwordFile : PASSWORD_FILE; }

int log_in_user(const Options& options) {
    const char* file = log_in_file(options);
    if (!file_name_kept_whole(file)) {
        complain_about(file, open_failure_text(OpenFailure::Name, file));
        return EXIT_NOT_SHOWN;
    }
    UserName name;
    take_user_name(options.user, name);
    // Standard output carries the data: the prompt goes to standard error.
    set_prompt_stream(stderr);
    switch (log_in(name, !input_outside_code_page(), file)) {
    case LogIn::Done: return EXIT_SHOWN;
    case LogIn::Refused: complain("User not in password file"); break;
    case LogIn::NoFile: complain_about(file, password_file_fault_text(file)); break;
    case LogIn::InputEnded: complain("no password: the input ended"); break;
    }
    return EXIT_NOT_SHOWN;
}
