// Code page 437: the glyphs of all 256 character codes of the PC text screen
// (the control codes 1-31 and 127 have glyphs too), as Unicode, as UTF-8 and
// as a plain ASCII stand-in for terminals whose locale is not UTF-8.
#ifndef KOVA_PLATFORM_CP437_H
#define KOVA_PLATFORM_CP437_H

#include <cstdint>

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

#endif
