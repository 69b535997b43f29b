// The log-in: password prompt, then the look-up in the password file.
#include "login/log_in.h"

#include "login/password_login.h"
#include "platform/dos_file.h"
#include "table/table.h"

#include <cerrno>
#include <cstring>

LogIn log_in(const UserName name, bool nameWhole, const char* fileName) {
    access_read_codes(ACCESS_ALL_CODES);
    access_write_codes(ACCESS_ALL_CODES);
    Password password;
    WipeOnExit wipePassword{password, sizeof password};
    if (!prompt_password(password)) return LogIn::InputEnded;
    if (!nameWhole || input_outside_code_page()) return LogIn::Refused;
    int login = password_login(name, password, fileName);
    if (login > 0) return LogIn::Refused;
    if (login < 0) return LogIn::NoFile;
    return LogIn::Done;
}

namespace {

// The system's reason not to open `fileName` for `mode`; "" when it opens
// or is not there at all.
std::string refusal(const char* fileName, int mode) {
    int handle = dos_open(fileName, mode);
    if (handle >= 0) {
        dos_close(handle);
        return "";
    }
    return dos_last_errno() == ENOENT ? "" : std::strerror(dos_last_errno());
}

} // namespace

PasswordFileFault password_file_fault(const char* fileName, bool forWriting) {
    if (dos_name_ambiguous(fileName)) return {PasswordFileFault::Ambiguous, ""};
    if (std::string reason = refusal(fileName, DOS_READ); !reason.empty())
        return {PasswordFileFault::Unreadable, reason};
    if (std::string reason = forWriting ? refusal(fileName, DOS_READWRITE) : ""; !reason.empty())
        return {PasswordFileFault::Unwritable, reason};
    return {};
}
