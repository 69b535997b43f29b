// The input parser, from byte strings to the bytes DOS delivers.
#include "platform/key_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs key_parse on byte strings and checks its three answers: a key, need more input, or no
// match. A key answer carries the DOS bytes, the count of input bytes used, and a mouse report or
// a refusal mark where one applies; it may hold no DOS bytes at all, which means the input is
// consumed silently. The tables go through check_cases, which parses with default options, while
// tests of other options or answers call the parser more directly.
struct Case {
    const char* name;
    std::string input;
    std::vector<int> dos; // DOS bytes of the first key
    int used;             // input bytes used; 0 means all of them
};

// Joining at run time keeps the escape byte apart from what follows: in a single literal "\x1ba"
// the 'a' would be taken as a further hex digit.
std::string esc(const char* rest) { return std::string("\x1b") + rest; }

// Parses the first key; fails the test unless the answer is a key.
ParsedKey parse_key(const std::string& input, KeyParseOptions options = KeyParseOptions()) {
    ParsedKey key;
    KeyParseResult r = key_parse(reinterpret_cast<const uint8_t*>(input.data()), input.size(), options, &key);
    // This must be an EXPECT, since the fatal ASSERT macros return without a value and do not
    // compile in a function that returns one.
    EXPECT_EQ(r, KEY_PARSE_KEY) << "input of " << input.size() << " bytes";
    return key;
}

// A sequence that is dropped has count 0 and gives an empty list, written {} in the tables.
std::vector<int> bytes_of(const ParsedKey& key) {
    std::vector<int> v;
    for (int i = 0; i < key.count; ++i) v.push_back(key.bytes[i]);
    return v;
}

void check_cases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParsedKey key = parse_key(c.input);
        EXPECT_FALSE(key.isMouse);
        EXPECT_EQ(bytes_of(key), c.dos);
        // The length matters as much as the bytes: a caller skips that many to find the next key,
        // so one too few would leave the end of a sequence to be typed as text.
        EXPECT_EQ(key.length, c.used ? c.used : static_cast<int>(c.input.size()));
    }
}

TEST(KeyParser, CursorKeysOfEveryTerminalFamily) {
    // The number after the semicolon is 1 plus the modifiers, with Shift 1, Alt 2 and Ctrl 4, so 5
    // is Ctrl and 6 is Ctrl-Shift. Ctrl changes the code of Left and Right here, while Ctrl-PgDn
    // and Shift-Up fall back to the plain key. In "[5D" the 5 is a lone parameter and no modifier,
    // so the key is plain Left.
    check_cases({
        {"xterm Up", esc("[A"), {0, 72}, 0},
        {"xterm Down", esc("[B"), {0, 80}, 0},
        {"xterm Right", esc("[C"), {0, 77}, 0},
        {"xterm Left", esc("[D"), {0, 75}, 0},
        {"xterm Home", esc("[H"), {0, 71}, 0},
        {"xterm End", esc("[F"), {0, 79}, 0},
        {"application Up", esc("OA"), {0, 72}, 0},
        {"application Home", esc("OH"), {0, 71}, 0},
        {"application End", esc("OF"), {0, 79}, 0},
        {"VT Home", esc("[1~"), {0, 71}, 0},
        {"Ins", esc("[2~"), {0, 82}, 0},
        {"Delete key is Del", esc("[3~"), {0, 83}, 0},
        {"VT End", esc("[4~"), {0, 79}, 0},
        {"PgUp", esc("[5~"), {0, 73}, 0},
        {"PgDn", esc("[6~"), {0, 81}, 0},
        {"rxvt Home", esc("[7~"), {0, 71}, 0},
        {"rxvt End", esc("[8~"), {0, 79}, 0},
        {"Shift-Tab", esc("[Z"), {0, 15}, 0},
        {"xterm Ctrl-Left", esc("[1;5D"), {0, 115}, 0},
        {"xterm Ctrl-Right", esc("[1;5C"), {0, 116}, 0},
        {"Ctrl-Shift-Left", esc("[1;6D"), {0, 115}, 0},
        {"old xterm Ctrl-Left", esc("[5D"), {0, 75}, 0},
        {"rxvt Ctrl-Left", esc("Od"), {0, 115}, 0},
        {"rxvt Ctrl-Right", esc("Oc"), {0, 116}, 0},
        {"Shift-Up is Up", esc("[1;2A"), {0, 72}, 0},
        {"Ctrl-PgDn is PgDn", esc("[6;5~"), {0, 81}, 0},
        {"rxvt Ctrl-Del is Del", esc("[3^"), {0, 83}, 0},
        {"rxvt Shift-Ins is Ins", esc("[2$"), {0, 82}, 0},
        {"rxvt Shift-Up", esc("[a"), {0, 72}, 0},
    });
}

TEST(KeyParser, FunctionKeysWithModifiers) {
    // DOS codes run in blocks of ten: plain F1 starts at 59, Shift at 84, Ctrl at 94 and Alt at
    // 104. Ctrl-Alt-F6 has modifier 7 = 1 + 2 + 4, and Alt wins, giving 104 + 5 = 109. F11 and F12
    // are recognized and consumed but give no bytes, so their sequences don't leak into the input
    // as text.
    check_cases({
        {"F1 SS3", esc("OP"), {0, 59}, 0},
        {"F4 SS3", esc("OS"), {0, 62}, 0},
        {"F1 VT", esc("[11~"), {0, 59}, 0},
        {"F5", esc("[15~"), {0, 63}, 0},
        {"F6", esc("[17~"), {0, 64}, 0},
        {"F10", esc("[21~"), {0, 68}, 0},
        {"Linux console F1", esc("[[A"), {0, 59}, 0},
        {"Linux console F5", esc("[[E"), {0, 63}, 0},
        {"xterm Shift-F1", esc("[1;2P"), {0, 84}, 0},
        {"xterm Ctrl-F2", esc("[1;5Q"), {0, 95}, 0},
        {"xterm Alt-F3", esc("[1;3R"), {0, 106}, 0},
        {"xterm Shift-F5", esc("[15;2~"), {0, 88}, 0},
        {"xterm Ctrl-F10", esc("[21;5~"), {0, 103}, 0},
        {"xterm Alt-F10", esc("[21;3~"), {0, 113}, 0},
        {"Ctrl-Alt-F6 counts as Alt", esc("[17;7~"), {0, 109}, 0},
        {"old desktop Ctrl-F1", esc("O5P"), {0, 94}, 0},
        {"SS3 with two parameters", esc("O1;2S"), {0, 87}, 0},
        {"Linux console Shift-F1", esc("[25~"), {0, 84}, 0},
        {"Linux console Shift-F8", esc("[34~"), {0, 91}, 0},
        {"rxvt Ctrl-F1", esc("[11^"), {0, 94}, 0},
        {"rxvt Shift-F2", esc("[12$"), {0, 85}, 0},
        {"F11 has no key", esc("[23~"), {}, 0},
        {"F12 has no key", esc("[24~"), {}, 0},
    });
}

TEST(KeyParser, PlainBytesAltLettersAndErase) {
    // Alt with a letter gives 0 and the code of the key's place on the keyboard, which is why
    // Alt-x and Alt-X are alike. The entries with a used count have more input behind the first
    // key: "[Ab" after Esc uses 3 bytes and leaves the b. Focus reports and paste marks give no
    // bytes but still use their full length.
    check_cases({
        {"letter", "a", {'a'}, 0},
        {"only the first key is used", "ab", {'a'}, 1},
        {"Ctrl-C arrives as a byte", "\x03", {3}, 0},
        {"Ctrl-Z arrives as a byte", "\x1a", {26}, 0},
        {"Enter", "\r", {13}, 0},
        {"erase character is Backspace", "\x7f", {8}, 0},
        {"Ctrl-H stays 8", "\x08", {8}, 0},
        {"Ctrl-Space is a space, never a lone lead byte", std::string(1, '\0'), {' '}, 0},
        {"Alt-x", esc("x"), {0, 45}, 0},
        {"Alt-X", esc("X"), {0, 45}, 0},
        {"Alt-a", esc("a"), {0, 30}, 0},
        {"Alt-m", esc("m"), {0, 50}, 0},
        {"Alt-q then more", esc("qz"), {0, 16}, 2},
        {"keypad Enter", esc("OM"), {13}, 0},
        {"keypad digit", esc("Op"), {'0'}, 0},
        {"focus report dropped", esc("[I"), {}, 0},
        {"paste mark dropped", esc("[200~"), {}, 0},
        {"private reply dropped", esc("[?1;2c"), {}, 0},
        {"sequence followed by a key", esc("[Ab"), {0, 72}, 3},
    });
    KeyParseOptions options;
    options.eraseByte = 8; // a terminal whose erase is Ctrl-H leaves 127 alone
    EXPECT_EQ(bytes_of(parse_key("\x7f", options)), std::vector<int>({127}));
    KeyParseOptions complete;
    // Esc O is also the start of sequences such as Esc O P for F1, so by default the parser asks
    // for more. With this option set it must settle for what it has, Alt with the letter O, code
    // 24.
    complete.complete = true; // after the Esc wait, Esc O is Alt-O
    EXPECT_EQ(bytes_of(parse_key(esc("O"), complete)), std::vector<int>({0, 24}));
}

TEST(KeyParser, Utf8BecomesCodePage437) {
    // The smiley has a glyph in code page 437 at position 1, but delivering that byte would look
    // like Ctrl-A, so it is refused. Refused characters still answer as a key, with no bytes and
    // their whole UTF-8 length used.
    check_cases({
        {"e acute", "\xc3\xa9", {0x82}, 0},
        {"C cedilla", "\xc3\x87", {0x80}, 0},
        {"u umlaut", "\xc3\xbc", {0x81}, 0},
        {"sharp s", "\xc3\x9f", {0xE1}, 0},
        {"pound", "\xc2\xa3", {0x9C}, 0},
        {"box line", "\xe2\x94\x80", {0xC4}, 0},
        {"no-break space", "\xc2\xa0", {0xFF}, 0},
        {"euro sign is refused", "\xe2\x82\xac", {}, 0},
        {"emoji is refused", "\xf0\x9f\x98\x80", {}, 0},
        {"smiley glyph is not a control byte", "\xe2\x98\xba", {}, 0},
    });
    KeyParseOptions latin1;
    // With UTF-8 off a byte is a character by itself: 0xE9 is the accented e and needs no
    // continuation bytes, yet gives the same 0x82.
    latin1.utf8 = false;
    EXPECT_EQ(bytes_of(parse_key("\xe9", latin1)), std::vector<int>({0x82}));
    // A character code page 437 lacks is marked for a beep; others are not.
    const struct {
        // The byte 0x80 is refused only with UTF-8 off, where it stands for a character that the
        // code page lacks. In UTF-8 it is a stray continuation byte and no key at all.
        std::string input;
        bool utf8, refused;
    } marks[] = {
        {"\xe2\x82\xac", true, true}, {"\xe4\xb8\xad", true, true}, {"\xe2\x98\xba", true, true},
        {"\xc3\xa9", true, false},    {"\x80", false, true},        {"\xe9", false, false},
        {esc("[I"), true, false}, // a sequence without a key is no typed character
    };
    for (const auto& m : marks) {
        SCOPED_TRACE(m.input);
        KeyParseOptions options;
        options.utf8 = m.utf8;
        // The refused mark is what separates a typed character without a code from a dropped
        // sequence, as both have count 0.
        EXPECT_EQ(parse_key(m.input, options).refused, m.refused);
    }
}

TEST(KeyParser, IncompleteInputAsksForMore) {
    // Each entry could still grow into something valid, so the parser must neither choose a key
    // nor give up. "[M " has one of the three bytes that follow M in the older mouse report, and
    // the last entry has three bytes of a four-byte character.
    const std::vector<std::string> prefixes = {
        "\x1b",    esc("["),   esc("[1"), esc("[1;"), esc("[1;5"),    esc("[15;2"),
        esc("O"),  esc("O5"),  esc("[["), esc("[<"),  esc("[<0;1"),   esc("[<35;80;2"),
        esc("[M"), esc("[M "), "\xc3",    "\xe2\x94", "\xf0\x9f\x98",
    };
    for (const std::string& p : prefixes) {
        ParsedKey key;
        EXPECT_EQ(key_parse(reinterpret_cast<const uint8_t*>(p.data()), p.size(), KeyParseOptions(), &key),
                  KEY_PARSE_NEED_MORE)
            << "prefix of " << p.size() << " bytes: " << p.substr(1);
    }
}

TEST(KeyParser, NoMatchLeavesTheFirstByteToTheCaller) {
    // More input could not turn any of these into a sequence or a character, so waiting would only
    // hold keys back. The overlong form decodes to 3 * 64 + 7 = 0xC7, the same character as the
    // valid "\xc3\x87", but must not be accepted as it. The surrogate decodes to 0xD800, which
    // UTF-8 excludes.
    const std::vector<std::string> inputs = {
        esc("\x1b"), // Esc Esc: the first is a key of its own
        esc("1"),    // Esc and a digit
        esc(" "),
        esc("[\x01"), // a control byte inside a sequence
        esc("[[Z"),
        "\x80", // a stray continuation byte
        "\xc3"
        "a", // a lead byte without its continuation
        "\xff",
        "\xe0\x83\x87", // C cedilla in an overlong form: no UTF-8
        "\xed\xa0\x80", // a surrogate
    };
    for (const std::string& in : inputs) {
        ParsedKey key;
        EXPECT_EQ(key_parse(reinterpret_cast<const uint8_t*>(in.data()), in.size(), KeyParseOptions(), &key),
                  KEY_PARSE_NO_MATCH)
            << "input " << in.substr(1);
    }
}

// A CSI runs to at most 64 bytes.  The answer must not depend on where the
// reads cut the input: a sequence that is no sequence when its final byte
// is still to come is none with it either, whatever that final is.
TEST(KeyParser, OverlongCsiIsNoSequenceWhereverTheReadsEnd) {
    auto parse = [](const std::string& in, ParsedKey* key) {
        return key_parse(reinterpret_cast<const uint8_t*>(in.data()), in.size(), KeyParseOptions(), key);
    };
    // The finals cover known ones and '@', which names no key in these tables; the limit must hold
    // before the meaning of the final is looked at.
    for (char final : {'$', '~', 'A', '^', '@'}) {
        SCOPED_TRACE(std::string("final ") + final);
        ParsedKey key;
        // Escape, bracket and 61 digits make 63 bytes, so a final still fits as the 64th. The
        // parameter is far too large for an integer, and the answer must be a key even so.
        const std::string atLimit = esc("[") + std::string(61, '4');
        EXPECT_EQ(parse(atLimit, &key), KEY_PARSE_NEED_MORE);
        EXPECT_EQ(parse(atLimit + final, &key), KEY_PARSE_KEY);
        EXPECT_EQ(key.length, 64);
        // Now 64 bytes are used without a final, which could only be the 65th. The parser must
        // give up at this point already, not ask for more and refuse afterwards.
        const std::string over = esc("[") + std::string(62, '4');
        EXPECT_EQ(parse(over, &key), KEY_PARSE_NO_MATCH);
        EXPECT_EQ(parse(over + final, &key), KEY_PARSE_NO_MATCH);
    }
}

// The expected report holds the button code, column and row counted from 1, and whether it is a
// release.
struct MouseCase {
    const char* name;
    std::string input;
    MouseReport report;
};

TEST(KeyParser, MouseReportsFedOneByteAtATime) {
    // In the newer form the numbers are decimal, so column 300 fits, and a final M or m tells
    // press from release. In the older form each value is a byte plus 32: ' ', '#' and '%' are 32,
    // 35 and 37, giving 0, 3 and 5. There a button value of 3 means release without naming the
    // button, and it is reported as code 0 with release set.
    const std::vector<MouseCase> cases = {
        {"left press", esc("[<0;10;5M"), {0, 10, 5, false}},
        {"left release", esc("[<0;10;5m"), {0, 10, 5, true}},
        {"right press", esc("[<2;80;25M"), {2, 80, 25, false}},
        {"motion without button", esc("[<35;1;1M"), {35, 1, 1, false}},
        {"drag with left", esc("[<32;300;2M"), {32, 300, 2, false}},
        {"older report", esc("[M #%"), {0, 3, 5, false}},
        {"older release", esc("[M#!!"), {0, 1, 1, true}},
    };
    for (const MouseCase& c : cases) {
        SCOPED_TRACE(c.name);
        ParsedKey key;
        // Every proper prefix must ask for more, so a report cut anywhere by a read is never taken
        // for keys.
        for (size_t n = 1; n < c.input.size(); ++n) {
            ASSERT_EQ(key_parse(reinterpret_cast<const uint8_t*>(c.input.data()), n, KeyParseOptions(), &key),
                      KEY_PARSE_NEED_MORE)
                << "after " << n << " bytes";
        }
        // The added "x" shows that the parser stops at the end of the report and leaves the next
        // key alone.
        std::string withKey = c.input + "x";
        ASSERT_EQ(key_parse(reinterpret_cast<const uint8_t*>(withKey.data()), withKey.size(), KeyParseOptions(), &key),
                  KEY_PARSE_KEY);
        EXPECT_TRUE(key.isMouse);
        EXPECT_EQ(key.count, 0);
        EXPECT_EQ(key.length, static_cast<int>(c.input.size()));
        EXPECT_EQ(key.mouse.code, c.report.code);
        EXPECT_EQ(key.mouse.col, c.report.col);
        EXPECT_EQ(key.mouse.row, c.report.row);
        EXPECT_EQ(key.mouse.release, c.report.release);
    }
}

TEST(KeyParser, MalformedMouseReportIsSwallowedWhole) {
    // The row is missing, so no position can be reported, but the sequence is complete in form.
    // Its 8 bytes are used up and the "a" stays for the next call, rather than the digits arriving
    // as typed keys.
    ParsedKey key = parse_key(esc("[<0;10M") + "a");
    EXPECT_FALSE(key.isMouse);
    EXPECT_EQ(key.count, 0);
    EXPECT_EQ(key.length, 8);
}

} // namespace
