// Control characters shown visibly.
#include "util/visible_text.h"

#include "platform/cp437.h"
#include "platform/dos_file.h"

#include <cstdint>

namespace {

bool is_control(uint8_t b) { return b < 0x20 || b == 0x7F; }

void append_hex(std::string& out, uint8_t b) {
    static const char HEX[] = "0123456789abcdef";
    out += "\\x";
    out += HEX[b >> 4];
    out += HEX[b & 15];
}

} // namespace

std::string visible_text(std::string_view text) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text.data());
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const uint8_t b = bytes[i];
        if (b < 0x80) {
            // DEL goes first because adding 0x40 to it would give 0xBF, not a printable ASCII
            // character.
            if (b == 0x7F) {
                out += "^?";
            } else if (is_control(b)) {
                out += '^';
                out += static_cast<char>(b + 0x40);
            } else {
                out += static_cast<char>(b);
            }
            ++i;
            continue;
        }
        uint32_t point = 0;
        const int length = utf8_decode(bytes + i, text.size() - i, &point);
        // Two-byte sequences start at U+0080, so the upper bound alone picks out U+0080 to U+009F.
        const bool c1 = length == 2 && point < 0xA0;
        if (length <= 0 || c1) {
            // A bad byte is escaped alone, so decoding resumes at the very next byte and a valid
            // character there survives.
            for (size_t k = 0; k < (c1 ? 2 : 1); ++k) append_hex(out, bytes[i + k]);
            i += c1 ? 2 : 1;
            continue;
        }
        out.append(text.substr(i, static_cast<size_t>(length)));
        i += static_cast<size_t>(length);
    }
    return out;
}

std::string text_for_output(int handle, std::string_view text) {
    return dos_handle_is_terminal(handle) ? visible_text(text) : std::string(text);
}

// Bytes from 0x80 up do not count, so accented letters pass in UTF-8 or a code page; empty text
// gives false.
bool holds_control_character(std::string_view text) {
    for (char c : text)
        if (is_control(static_cast<uint8_t>(c))) return true;
    return false;
}
