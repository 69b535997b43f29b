// Control characters of outside text shown visibly, everything else kept.
#include "util/visible_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each row is checked twice: its text must give the shown form, and the shown form must come back
// unchanged. The marks are printable ASCII, so text that already reads "^G" stays "^G".
TEST(VisibleText, ShowsEveryControlAndKeepsOtherText) {
    struct Case {
        const char* what;
        std::string text;
        std::string shown;
    };
    // The caret form is the byte with bit 0x40 flipped: 0x1b gives "^[", 0x7f gives "^?". C1
    // controls and bytes that are not valid UTF-8 become "\x" and two hex digits per byte. The NUL
    // row passes its length, as a plain literal would end at the NUL.
    const Case cases[] = {
        {"plain text", "CUSTOMER name, 42 \"x\"", "CUSTOMER name, 42 \"x\""},
        {"a title sequence", "\x1b]2;owned\x07", "^[]2;owned^G"},
        {"a clear screen", "a\x1b[2Jb", "a^[[2Jb"},
        {"NUL, line end, tab and DEL", std::string("\0\r\n\t\x7f", 5), "^@^M^J^I^?"},
        {"the last C0 control", "\x1f", "^_"},
        {"letters of other scripts", "\xc3\xa9t\xc3\xa9 \xe2\x94\x80 \xf0\x9f\x98\x80",
         "\xc3\xa9t\xc3\xa9 \xe2\x94\x80 \xf0\x9f\x98\x80"},
        {"C1 controls in UTF-8 (CSI, the first and last)",
         "\xc2\x9b"
         "2J\xc2\x80\xc2\x9f",
         "\\xc2\\x9b2J\\xc2\\x80\\xc2\\x9f"},
        {"the first letter after the C1 range", "\xc2\xa0", "\xc2\xa0"},
        {"lone bytes of code page 437", "\x82\x9b", "\\x82\\x9b"},
        {"a sequence cut short", "\xe2\x94", "\\xe2\\x94"},
        {"an overlong ESC", "\xc0\x9b", "\\xc0\\x9b"},
        {"an overlong slash in three bytes", "\xe0\x80\xaf", "\\xe0\\x80\\xaf"},
        {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(visible_text(c.text), c.shown) << c.what;
        EXPECT_EQ(visible_text(c.shown), c.shown) << c.what << ": shown once more";
    }
}

TEST(VisibleText, ControlCharactersOfNewNames) {
    EXPECT_FALSE(holds_control_character("ADMIN \xc3\xa9\x82"));
    EXPECT_FALSE(holds_control_character(""));
    // The NUL sits inside the string, before "C", so the check must go by the string's length and
    // not stop at the first zero byte.
    for (char c : {'\0', '\x1b', '\x07', '\t', '\x1f', '\x7f'})
        EXPECT_TRUE(holds_control_character(std::string("AB") + c + "C")) << int(c);
}

} // namespace
