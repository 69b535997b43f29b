// Code page 437 to UTF-8.
#include "text.h"

#include "platform/cp437.h"

namespace {

// Turns code page 437 bytes into UTF-8 by look-up: the table is built once, on the first call of
// cp437_table, and text_utf8 appends the stored bytes of each character up to the first NUL.
struct Cp437Table {
    Utf8Char chars[256];
    Cp437Table() {
        for (int code = 0; code < 256; ++code) {
            Utf8Char& c = chars[code];
            if (code < 128) {
                c.bytes[0] = static_cast<char>(code);
                c.length = 1;
                continue;
            }
            const char* glyph = cp437_utf8(static_cast<uint8_t>(code));
            // The length is kept beside the bytes because they are stored without a terminating
            // NUL.
            c.length = static_cast<uint8_t>(std::strlen(glyph));
            std::memcpy(c.bytes, glyph, c.length);
        }
    }
};

} // namespace

const Utf8Char* cp437_table() {
    static const Cp437Table table;
    return table.chars;
}

std::string text_utf8(const uint8_t* bytes, size_t length) {
    return cp437_to_utf8({reinterpret_cast<const char*>(bytes), text_length(bytes, length)});
}
