// The strict UTF-8 decoder that terminal input, typed names and shown text
// share: each well-formed length, each ill-formed kind, and a start cut short.
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Ill-formed wins over cut short: E0 80 gives 0 because no character continues E0 with a byte
// below A0, while F0 9F 98 gives -1 because one more byte could complete it.
TEST(Utf8Decode, WellFormedIllFormedAndCutShortCharacters) {
    const struct {
        const char* name;
        // May hold more than one character: C3 A9 'z' must give 2, with E9 from (3 << 6) | 29h,
        // and leave the 'z' alone.
        std::string bytes;
        // Bytes the first character takes; 0 when ill-formed, -1 when more bytes are needed.
        int length;
        uint32_t codePoint; // when length > 0
    } cases[] = {
        {"ASCII", "A\xc3", 1, 0x41},
        {"two bytes", "\xc3\xa9z", 2, 0xE9},
        {"three bytes", "\xe2\x94\x80", 3, 0x2500},
        {"four bytes", "\xf0\x9f\x98\x80", 4, 0x1F600},
        {"the last code point", "\xf4\x8f\xbf\xbf", 4, 0x10FFFF},
        {"a lone continuation byte", "\x80", 0, 0},
        {"an overlong two-byte form", "\xc0\xaf", 0, 0},
        {"an overlong three-byte form", "\xe0\x80\xaf", 0, 0},
        {"an overlong four-byte form", "\xf0\x8f\xbf\xbf", 0, 0},
        {"a surrogate", "\xed\xa0\x80", 0, 0},
        {"above U+10FFFF", "\xf4\x90\x80\x80", 0, 0},
        {"a lead byte beyond F4", "\xf5\x80\x80\x80", 0, 0},
        {"ASCII where a continuation belongs",
         "\xe2\x94"
         "A",
         0, 0},
        {"a two-byte start alone", "\xc3", -1, 0},
        {"a four-byte start cut after three", "\xf0\x9f\x98", -1, 0},
        {"an ill-formed start cut short", "\xe0\x80", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Lies above 10FFFF, so a decoder that returns the right length but stores nothing fails
        // the comparison below.
        uint32_t codePoint = 0xFFFFFFFF;
        const auto* bytes = reinterpret_cast<const uint8_t*>(c.bytes.data());
        EXPECT_EQ(utf8_decode(bytes, c.bytes.size(), &codePoint), c.length);
        // For 0 and -1 the test asks nothing of the stored value.
        if (c.length > 0) {
            EXPECT_EQ(codePoint, c.codePoint);
        }
    }
}

} // namespace
