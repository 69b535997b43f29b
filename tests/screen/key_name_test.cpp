// Display names of keys with the default bindings and after definitions.
#include "screen_fixture.h"

#include <string>

namespace {

using KeyName = ScreenTest;

// Checks that key_name gives the right display text for a key code, first against a hand-written
// table of the default bindings and then after key_define has moved keys to other codes. The name
// comes from the key currently bound to the code, so a definition can name a new code and leave
// the old one with an empty name. The returned pointer refers to storage that the next call
// overwrites.
std::string expected_default_name(int code) {
    struct Range {
        int first;
        const char* prefix;
    };
    const Range ranges[] = {{FF1, "F"}, {FSHIFT_F1, "Sh F"}, {FCTRL_F1, "CtlF"}, {FALT_F1, "AltF"}};
    // Each range covers ten codes numbered from 1: FALT_F1 + 9 gives "AltF10", and a code outside
    // all four ranges goes on to the switch.
    for (const Range& r : ranges)
        if (code >= r.first && code < r.first + 10) return r.prefix + std::to_string(code - r.first + 1);
    switch (code) {
    case FDELETE: return "Del";
    case FDLINE: return "^T";
    case FDOWN: return "\x19";
    case FEND: return "End";
    case FENTER: return "\x3C\xD9";
    case FABORT: return "Esc";
    case FHELP: return "^L";
    case FZAP: return "^H";
    case FINSERT: return "Ins";
    case FJOIN: return "^O";
    case FLEFT: return "\x1B";
    case FNEXT: return "^\x1A";
    case FPRIOR: return "^\x1B";
    case FRESTART: return "^Z";
    case FILINE: return "^Q";
    case FRIGHT: return "\x1A";
    case FSDOWN: return "PgDn";
    case FSLEFT: return "^G";
    case FSPLIT: return "^P";
    case FSRIGHT: return "^K";
    case FSTART: return "Home";
    case FSUP: return "PgUp";
    case FCTRLY: return "^Y";
    case FUP: return "\x18";
    default: return ""; // 267, 268, 279, 280, 291, 292, 303-307
    }
}

TEST_F(KeyName, WholeDefaultTableOfFunctionCodes) {
    for (int code = 257; code <= 331; ++code) EXPECT_EQ(key_name(code), expected_default_name(code)) << "code " << code;
}

TEST_F(KeyName, CharactersAndCodesWithoutKeys) {
    struct Case {
        int code;
        const char* name;
    };
    const Case cases[] = {
        {9, "Tab"}, {32, "Space"}, {'A', "A"}, {'~', "~"}, {'0', "0"}, {128, ""},
        {255, ""},  {FMOUSE, ""},  {0, ""},    {-1, ""},   {1000, ""},
    };
    for (const Case& c : cases) EXPECT_STREQ(key_name(c.code), c.name) << "code " << c.code;
}

TEST_F(KeyName, NamesFollowDefinitions) {
    // Byte 'A' now produces 350, so the name moves with the key and code 'A' has no key left to
    // name it.
    key_define("A", 350);
    EXPECT_STREQ(key_name(350), "A");
    EXPECT_STREQ(key_name('A'), "");

    key_define("\x1b[A", FUP);
    EXPECT_STREQ(key_name(FUP), "\x18");   // the extended key comes first
    EXPECT_STREQ(key_name(FABORT), "Esc"); // Esc's own node

    key_define("\x1bOQ", 400); // three bytes: no name
    EXPECT_STREQ(key_name(400), "");

    key_define("\xff\x3b", 401); // F1 rebound
    EXPECT_STREQ(key_name(401), "F1");
    EXPECT_STREQ(key_name(FF1), "");

    key_define("gh", 402); // g starts a sequence, stays g
    EXPECT_STREQ(key_name('g'), "g");
    EXPECT_STREQ(key_name(402), "");
}

TEST_F(KeyName, BufferIsOverwrittenByNextCall) {
    const char* first = key_name(FSTART);
    EXPECT_STREQ(first, "Home");
    key_name(FEND);
    // The first pointer now reads the second name, so a caller must copy a name it wants to keep.
    EXPECT_STREQ(first, "End");
}

} // namespace
