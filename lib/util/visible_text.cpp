// Control characters shown visibly.
#include "util/visible_text.h"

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

// Length of the well-formed UTF-8 sequence at `p` (of `left` bytes), 0 when
// the lead byte starts none; overlong forms and surrogates are not UTF-8.
size_t utf8_length(const uint8_t* p, size_t left) {
    const uint8_t b = p[0];
    size_t length;
    uint8_t low = 0x80, high = 0xBF; // the range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        if (b == 0xE0) low = 0xA0;
        if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        if (b == 0xF0) low = 0x90;
        if (b == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (left < length || p[1] < low || p[1] > high) return 0;
    for (size_t i = 2; i < length; ++i)
        if ((p[i] & 0xC0) != 0x80) return 0;
    return length;
}

} // namespace

std::string visible_text(std::string_view text) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text.data());
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const uint8_t b = bytes[i];
        if (b < 0x80) {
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
        const size_t length = utf8_length(bytes + i, text.size() - i);
        const bool c1 = length == 2 && b == 0xC2 && bytes[i + 1] < 0xA0;
        if (length == 0 || c1) {
            for (size_t k = 0; k < (c1 ? 2 : 1); ++k) append_hex(out, bytes[i + k]);
            i += c1 ? 2 : 1;
            continue;
        }
        out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

std::string text_for_output(int handle, std::string_view text) {
    return dos_handle_is_terminal(handle) ? visible_text(text) : std::string(text);
}

bool holds_control_character(std::string_view text) {
    for (char c : text)
        if (is_control(static_cast<uint8_t>(c))) return true;
    return false;
}
