// The log-in of the line-oriented programs (keyward, kovadump), once the
// user name is known: the password read key by key without echo from a
// terminal (as typed from standard input otherwise), then looked up in the
// password file.
#ifndef KOVA_LOGIN_LOG_IN_H
#define KOVA_LOGIN_LOG_IN_H

#include "login/line_input.h"

#include <string>

enum class LogIn {
    Done,      // the user's "READ" and "WRITE" codes are the engine's current codes
    Refused,   // no such user or wrong password
    NoFile,    // the password file is missing, unreadable or not a password file
    InputEnded // the input ended before the first key of the password
};

// "Password : " (prompt_password), then password_login against `fileName`
// with all sixteen codes, so that the open of the password file passes its
// access test whatever its codes.  Opening the password file makes its
// security value the installation's.  The password is wiped on every way
// out.  A name or a password that held a character code page 437 lacks
// (`nameWhole` false, input_outside_code_page) matches no user: the
// stored ones cannot hold it.
LogIn log_in(const UserName name, bool nameWhole, const char* fileName);

// Why the password file `fileName` could not be used: several files have
// its name but for letter case; the system refuses to open it for reading
// (or, with `forWriting`, for writing), `reason` saying why, such as
// "Permission denied"; or else it is missing or no password file the
// user's codes open, "not present".  So a file that is there is never
// called missing.
struct PasswordFileFault {
    enum Kind { NotPresent, Ambiguous, Unreadable, Unwritable } kind = NotPresent;
    std::string reason;
};
PasswordFileFault password_file_fault(const char* fileName, bool forWriting);

#endif
