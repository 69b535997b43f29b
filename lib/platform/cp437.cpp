// Code page 437 glyph table.
#include "cp437.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {

constexpr uint32_t kGlyphs[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// ASCII stand-ins for the codes outside 32-126.
constexpr char kAsciiLow[33] = " @@****o#o#**!!*><|!PS_|^v><L-^v"; // 00-1F
constexpr char kAsciiHigh[129] = "CueaaaaceeeiiiAA"                // 80
                                 "EaAooouuyOUcLYPf"                // 90
                                 "aiounNao?--24!<>"                // A0
                                 "###|++++++|+++++"                // B0
                                 "++++-++++++++=++"                // C0
                                 "+++++++++++#####"                // D0
                                 "aBGpSsmtPTOd8pen"                // E0
                                 "=+><||/=o..Vn2# ";               // F0

// UTF-8 forms, built once.
struct Utf8Table {
    // Zero-filled, and no glyph here needs more than three bytes, so a NUL always follows the
    // text.
    std::array<std::array<char, 4>, 256> text{};
    Utf8Table() {
        for (int code = 0; code < 256; ++code) {
            uint32_t u = kGlyphs[code];
            char* p = text[code].data();
            if (u < 0x80) {
                p[0] = static_cast<char>(u);
            } else if (u < 0x800) {
                // Code 0x80 is U+00C7: 0xC0 | 3 and 0x80 | 7 give C3 87.
                p[0] = static_cast<char>(0xC0 | (u >> 6));
                p[1] = static_cast<char>(0x80 | (u & 0x3F));
            } else {
                // Code 0xB3 is U+2502, which becomes E2 94 82.
                p[0] = static_cast<char>(0xE0 | (u >> 12));
                p[1] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
                p[2] = static_cast<char>(0x80 | (u & 0x3F));
            }
        }
    }
};

const Utf8Table& utf8_table() {
    // Built on the first call, so it is ready even for a caller that runs during static
    // initialisation.
    static const Utf8Table table;
    return table;
}

// The range of the byte after a lead byte: narrower after E0 and F0
// (overlong forms), ED (surrogates) and F4 (code points above U+10FFFF).
void second_byte_range(uint8_t lead, uint8_t* low, uint8_t* high) {
    *low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    *high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
}

} // namespace

uint32_t cp437_unicode(uint8_t code) { return kGlyphs[code]; }

// The pointer leads into the static table: it stays valid while the program runs and must not be
// freed.
const char* cp437_utf8(uint8_t code) { return utf8_table().text[code].data(); }

char cp437_ascii(uint8_t code) {
    if (code < 32) return kAsciiLow[code];
    if (code < 127) return static_cast<char>(code);
    if (code == 127) return '^';
    return kAsciiHigh[code - 128];
}

int cp437_from_unicode(uint32_t codePoint) {
    if (codePoint < 0x80) return -1;
    // Starting at 128 leaves out control glyphs that lie above ASCII: U+00B6 is the glyph of code
    // 20 only, so it gives -1.
    for (int code = 128; code < 256; ++code)
        if (kGlyphs[code] == codePoint) return code;
    return -1;
}

std::string cp437_to_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Where char is signed, a byte such as 0xE9 is negative and would pass the ASCII test
        // below without this cast.
        uint8_t code = static_cast<uint8_t>(c);
        if (code < 0x80)
            out += c;
        else
            out += cp437_utf8(code);
    }
    return out;
}

int utf8_length(uint8_t lead) {
    if (lead < 0x80) return 1;
    // C0 and C1 could only start overlong forms, so they fall through to 0, as do the continuation
    // bytes 80-BF.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

int utf8_decode(const uint8_t* bytes, size_t count, uint32_t* codePoint) {
    const int length = utf8_length(bytes[0]);
    // Length 0 leaves here too, with the raw byte stored as the code point.
    if (length <= 1) {
        *codePoint = bytes[0];
        return length;
    }
    static const uint8_t LEAD_BITS[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    uint32_t point = bytes[0] & LEAD_BITS[length];
    uint8_t low, high;
    second_byte_range(bytes[0], &low, &high);
    for (int i = 1; i < length; ++i) {
        // Tested before the byte is read. Bytes already seen were valid, so E0 alone gives -1 but
        // E0 80 gives 0.
        if (static_cast<size_t>(i) == count) return -1;
        if (bytes[i] < low || bytes[i] > high) return 0;
        low = 0x80;
        high = 0xBF;
        // E2 94 82 builds up as 0x2, 0x94, 0x2502.
        point = point << 6 | (bytes[i] & 0x3F);
    }
    *codePoint = point;
    return length;
}

// The state carries over between calls, so a character may be split across pieces; once broken,
// the check stays broken.
void Utf8Check::feed(const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count && !broken_; ++i) {
        // Runs of ASCII between characters, eight bytes at a time.
        while (need_ == 0 && i + 8 <= count) {
            // Copied because the input may not be aligned for a 64-bit read.
            uint64_t word;
            std::memcpy(&word, bytes + i, 8);
            if (word & 0x8080808080808080u) break;
            i += 8;
        }
        // The fast loop can end exactly at the end of the input, where reading another byte would
        // overrun it.
        if (i == count) break;
        uint8_t b = bytes[i];
        if (need_ > 0) {
            broken_ = b < low_ || b > high_;
            low_ = 0x80;
            high_ = 0xBF;
            --need_;
            continue;
        }
        // ASCII leaves 0 to come; a byte that starts no character gives -1, which marks the input
        // broken.
        need_ = utf8_length(b) - 1;
        broken_ = need_ < 0;
        second_byte_range(b, &low_, &high_);
    }
}
