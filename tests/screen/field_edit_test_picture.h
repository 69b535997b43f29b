// Pictures for the field editor tests, written in a readable form.
#ifndef KOVA_TESTS_SCREEN_FIELD_EDIT_TEST_PICTURE_H
#define KOVA_TESTS_SCREEN_FIELD_EDIT_TEST_PICTURE_H

#include <cstdint>
#include <string>

// The letters a c d f l n r s u stand for the placeholders (the letter with
// bit 7 set); every other character is a literal.
inline std::string pic(const std::string& form) {
    std::string p;
    for (char c : form) {
        bool placeholder = std::string("acdflnrsu").find(c) != std::string::npos;
        p += placeholder ? static_cast<char>(static_cast<uint8_t>(c) | 0x80) : c;
    }
    return p;
}

#endif
