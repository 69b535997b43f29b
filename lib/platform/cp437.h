// Code page 437: the glyphs of all 256 character codes of the PC text screen
// (the control codes 1-31 and 127 have glyphs too), as Unicode, as UTF-8 and
// as a plain ASCII stand-in for terminals whose locale is not UTF-8.
#ifndef KOVA_PLATFORM_CP437_H
#define KOVA_PLATFORM_CP437_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Unicode code point of the glyph of a code (0 shows as a blank).
uint32_t cp437_unicode(uint8_t code);
// UTF-8 form of the glyph, NUL-terminated (1-3 bytes).
const char* cp437_utf8(uint8_t code);
// Printable ASCII stand-in: box lines as + - | =, shades as #, accented
// letters as their base letter, arrows as < > ^ v.
char cp437_ascii(uint8_t code);
// Code 128-255 whose glyph is the code point, or -1 (ASCII and the control
// glyphs are never answered: typed characters below 128 are bytes already).
int cp437_from_unicode(uint32_t codePoint);

// Text in code page 437 as UTF-8: bytes below 128 (the control codes too)
// as they are, codes 128-255 as their glyphs.
std::string cp437_to_utf8(std::string_view text);

// Bytes of the UTF-8 character a lead byte starts: 1 for ASCII, 2-4, or 0
// for a byte that starts none.
int utf8_length(uint8_t lead);

// The UTF-8 character at the start of `bytes` (`count` of them, at least
// one), checked strictly (no overlong forms, surrogates or code points above
// U+10FFFF): its length, 1-4, with its code point in *codePoint; 0 when the
// bytes start no character; -1 when they are the start of one cut short.
int utf8_decode(const uint8_t* bytes, size_t count, uint32_t* codePoint);

// UTF-8 checked piece by piece, strictly: no overlong forms, surrogates or
// code points above U+10FFFF.  valid() tells whether everything fed so far
// is UTF-8 ending on a whole character.
class Utf8Check {
public:
    void feed(const uint8_t* bytes, size_t count);
    bool valid() const { return !broken_ && need_ == 0; }

private:
    bool broken_ = false;
    int need_ = 0;       // continuation bytes still to come
    uint8_t low_ = 0x80; // range of the next continuation byte
    uint8_t high_ = 0xBF;
};

#endif
