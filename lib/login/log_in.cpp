// The log-in: password prompt, then the look-up in the password file.
#include "login/log_in.h"

#include "login/password_login.h"
#include "table/table.h"

LogIn log_in(const UserName name, const char* fileName) {
    access_read_codes(ACCESS_ALL_CODES);
    access_write_codes(ACCESS_ALL_CODES);
    Password password;
    WipeOnExit wipePassword{password, sizeof password};
    if (!prompt_password(password)) return LogIn::InputEnded;
    int login = password_login(name, password, fileName);
    if (login > 0) return LogIn::Refused;
    if (login < 0) return LogIn::NoFile;
    return LogIn::Done;
}
