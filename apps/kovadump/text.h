// Texts of table files, in code page 437, as UTF-8: the bytes 128 to 255
// become their letters and signs, the bytes below 128 stay as they are
// (a line feed in a text is a line feed).
#ifndef KOVA_KOVADUMP_TEXT_H
#define KOVA_KOVADUMP_TEXT_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

struct Utf8Char {
    char bytes[4];
    uint8_t length;
};

// The UTF-8 form of each of the 256 codes.
const Utf8Char* cp437_table();

// The text of `length` bytes up to its first NUL, as UTF-8.
std::string text_utf8(const uint8_t* bytes, size_t length);
inline std::string text_utf8(const char* text, size_t length) {
    return text_utf8(reinterpret_cast<const uint8_t*>(text), length);
}

// Length of the text in a field of `width` bytes: up to its first NUL.
inline size_t text_length(const uint8_t* bytes, size_t width) {
    const void* end = std::memchr(bytes, 0, width);
    return end ? static_cast<size_t>(static_cast<const uint8_t*>(end) - bytes) : width;
}

#endif
