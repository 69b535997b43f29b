// A user of a password file as the fixtures write it and the tests read it
// back: name, password, access codes and deletion mark.
#ifndef KOVA_TESTS_PASSWORD_USER_H
#define KOVA_TESTS_PASSWORD_USER_H

#include <cstdint>
#include <string>

struct PasswordUser {
    std::string name;
    std::string password;
    uint16_t read = 0;
    uint16_t write = 0;
    bool deleted = false;
};

#endif
