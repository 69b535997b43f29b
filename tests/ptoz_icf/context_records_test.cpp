// Whole-file conversions of context files: framing, variables of every
// kind and settings records.
#include "icf_harness.h"

#include "convicf.h"
#include "settings_table.h"

#include <filesystem>

namespace {

const std::vector<uint8_t> ONE = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F};

// Without records the file is just the kind byte, a zero and the closing word, and 4 becomes 20 in
// both places. The source survives byte for byte as the backup, and the temporary file is gone.
TEST_F(IcfTest, EmptyContextFileGetsTheCurrentKindAndSum) {
    const std::vector<uint8_t> old = {4, 0, 4, 0};
    Outcome out = convert("EMPTY.ICF", old);
    EXPECT_EQ(out.result, 0);
    EXPECT_EQ(out.messages, "");
    EXPECT_TRUE(same_bytes(file("EMPTY.ICF"), {20, 0, 20, 0}));
    EXPECT_TRUE(same_bytes(file("EMPTY.bak"), old));
    EXPECT_FALSE(exists("ztmp_tmp.$$$"));
}

// The high bit is not carried over: 0x84 gives 20, the same as 4 does.
TEST_F(IcfTest, HighBitKindByteIsConvertedAsContextFile) {
    Outcome out = convert("HIGH.ICF", icf_old_context(IcfBytes(), 0x84).data);
    EXPECT_EQ(out.result, 0);
    EXPECT_TRUE(same_bytes(file("HIGH.ICF"), {20, 0, 20, 0}));
}

// typeByte is the byte as stored in the older file; the expected one keeps only its low four bits,
// so 0x31 comes out as 1.
struct SimpleCase {
    const char* what;
    uint8_t typeByte;
    std::vector<uint8_t> oldValue;
    std::vector<uint8_t> newValue;
};

TEST_F(IcfTest, SimpleVariablesOfEveryValueType) {
    // Numbers stay eight bytes, while two-byte values grow to four with zeros. A text's count
    // includes its zero byte, so an empty text {1, 0, 0} differs from no text {0, 0}. Text ends at
    // its first zero byte: a count of 10 over "abc", a zero and six more bytes becomes 4.
    const std::vector<SimpleCase> cases = {
        {"number one", 1, {0xC1, 0x10, 0, 0, 0, 0, 0, 0}, ONE},
        {"number with a fraction", 1, icf_old_number("12345", 3), {0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xDC, 0x5E, 0x40}},
        {"negative number", 1, icf_old_number("1", 1, true), expect_real(-1.0)},
        {"zero", 1, icf_old_zero(), std::vector<uint8_t>(8, 0)},
        {"type byte with high bits", 0x31, icf_old_number("5", 1), expect_real(5.0)},
        {"logical", 2, {0x01, 0x00}, {0x01, 0x00, 0x00, 0x00}},
        {"other type keeps both bytes", 0x0B, {0x34, 0x12}, {0x34, 0x12, 0x00, 0x00}},
        {"text", 4, icf_counted_text_bytes("hello"), icf_counted_text_bytes("hello")},
        {"text counted too long",
         4,
         {10, 0, 'a', 'b', 'c', 0, 'x', 'y', 'z', 'w', 'v', 'u'},
         icf_counted_text_bytes("abc")},
        {"text without its zero byte", 4, {3, 0, 'a', 'b', 'c'}, icf_counted_text_bytes("abc")},
        {"empty text", 4, {1, 0, 0}, {1, 0, 0}},
        {"no text", 4, {0, 0}, {0, 0}},
    };
    for (const SimpleCase& c : cases) {
        SCOPED_TRACE(c.what);
        convicf_reset();
        IcfBytes old = icf_old_variable("PRICE", 0, c.typeByte);
        // The note after the value shows that the reader consumed exactly the old value's bytes;
        // stopping at the zero inside an overlong text would make the rest read as the note.
        old.bytes(c.oldValue).counted_text("a note");
        IcfBytes expected = expect_variable("PRICE", 0, c.typeByte & 0x0F);
        expected.bytes(c.newValue).counted_text("a note");
        Outcome out = convert("SIMPLE.ICF", icf_old_context(old).data);
        EXPECT_EQ(out.result, 0);
        EXPECT_TRUE(same_bytes(file("SIMPLE.ICF"), expect_context(expected)));
    }
}

TEST_F(IcfTest, LongestTextWithoutZeroByteKeepsItsCountInSixteenBits) {
    // 65535 bytes and no zero byte: the text is written with its zero byte
    // in 65535 bytes, so one character gives way.
    IcfBytes old = icf_old_variable("BIG", 0, 4);
    old.word(0xFFFF).fill(0xFFFF, 'a').no_text();
    IcfBytes expected = expect_variable("BIG", 0, 4);
    // A full text plus its zero byte would need a count of 65536, which wraps to 0 in a word and
    // would read as no text. Hence 65534 characters and the zero.
    expected.word(0xFFFF).fill(0xFFFE, 'a').byte(0).no_text();
    ASSERT_EQ(convert("BIG.ICF", icf_old_context(old).data).result, 0);
    EXPECT_TRUE(same_bytes(file("BIG.ICF"), expect_context(expected)));
}

TEST_F(IcfTest, VariableNamesAreCutToEightCharactersAndZeroFilled) {
    IcfBytes old;
    // Spelled out byte by byte to get names the new form cannot hold. "LONGNAMES" loses its ninth
    // character, and the 0xEE filler must not reach the new file.
    old.byte(1).bytes(
        {'L', 'O', 'N', 'G', 'N', 'A', 'M', 'E', 'S', 0, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 2});
    old.word(7).no_text();
    // The name ends at its first zero: "CDEFGH" behind it is dropped and replaced by zeros,
    // leaving "AB".
    old.byte(1).bytes({'A', 'B', 0, 'C', 'D', 'E', 'F', 'G', 'H', 0, 0, 0, 0, 0, 0, 0, 0, 0, 2});
    old.word(8).no_text();
    IcfBytes expected = expect_variable("LONGNAME", 0, 2);
    expected.bytes({7, 0, 0, 0}).no_text();
    expected.then(expect_variable("AB", 0, 2)).bytes({8, 0, 0, 0}).no_text();
    ASSERT_EQ(convert("NAMES.ICF", icf_old_context(old).data).result, 0);
    EXPECT_TRUE(same_bytes(file("NAMES.ICF"), expect_context(expected)));
}

TEST_F(IcfTest, ExpressionCodesAreRecountedAndTheirNumbersConverted) {
    // 0xF8 operands are converted; 0xF8 inside the operands of 0xE9, 0xF7,
    // 0xF5 and 0xF9 are not codes; bytes after the final zero are dropped.
    std::vector<uint8_t> code = {0x01, 0xF8};
    std::vector<uint8_t> one = icf_old_number("1", 1);
    code.insert(code.end(), one.begin(), one.end());
    // Read as codes: 0xE9 with a text, 0xF5 with one byte, 0xF9 with two, 0xF7 with count 1 and
    // two texts, 0xF7 with count 0 and one text, then 0x02 and the final zero. 0x33 and 0x44 lie
    // after the end.
    std::vector<uint8_t> operands = {0xE9, 'a', 0xF8, 'b', 0,    0xF5, 0xF8, 0xF9, 0xF8, 0xF8, 0xF7, 1,   'x',
                                     0,    'y', 0xF8, 0,   0xF7, 0,    0xF8, 0,    0x02, 0x00, 0x33, 0x44};
    code.insert(code.end(), operands.begin(), operands.end());
    std::vector<uint8_t> converted = {0x01, 0xF8};
    converted.insert(converted.end(), ONE.begin(), ONE.end());
    // Only the two bytes after the final zero go, so the count falls from 35 to 33; the 0xF8 bytes
    // inside operands stay as they are.
    converted.insert(converted.end(), operands.begin(), operands.end() - 2);

    struct CodeCase {
        const char* what;
        std::vector<uint8_t> oldCounted;
        std::vector<uint8_t> newCounted;
    };
    // A missing final zero is added and counted, 2 becoming 3, but an absent code stays absent
    // instead of turning into a lone zero.
    const std::vector<CodeCase> cases = {
        {"operands and junk after the end", IcfBytes().counted_raw(code).data, IcfBytes().counted_raw(converted).data},
        {"code without its final zero", {2, 0, 0x05, 0x06}, {3, 0, 0x05, 0x06, 0x00}},
        {"absent code", {0, 0}, {0, 0}},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.what);
        IcfBytes old = icf_old_variable("F", 32, 1);
        old.bytes(c.oldCounted).counted_text("formula");
        IcfBytes expected = expect_variable("F", 32, 1);
        expected.bytes(c.newCounted).counted_text("formula");
        ASSERT_EQ(convert("EXPR.ICF", icf_old_context(old).data).result, 0);
        EXPECT_TRUE(same_bytes(file("EXPR.ICF"), expect_context(expected)));
    }
}

TEST_F(IcfTest, FormItemsKeepTheirWordsTextsAndConvertedCodes) {
    std::vector<uint8_t> code = {0xF8};
    // Digit 1 with exponent 2 is 0.1 x 10^2 = 10.0.
    std::vector<uint8_t> ten = icf_old_number("1", 2);
    code.insert(code.end(), ten.begin(), ten.end());
    code.push_back(0);
    std::vector<uint8_t> newCode = {0xF8};
    std::vector<uint8_t> tenReal = expect_real(10.0);
    newCode.insert(newCode.end(), tenReal.begin(), tenReal.end());
    newCode.push_back(0);

    // A zero byte ends the list of items, and the variable's own note follows it. The second item
    // has neither text nor code, and the differing bytes of its words would reveal a swap.
    IcfBytes old = icf_old_variable("ORDER", 16, 0);
    old.then(icf_old_form_item(0x0102, 0x0304, 0x0506, "Quantity", code))
        .then(icf_old_form_item(0xA1B2, 0xC3D4, 0xE5F6, "", {}))
        .byte(0)
        .counted_text("order form");
    IcfBytes expected = expect_variable("ORDER", 16, 0);
    expected.then(expect_form_item(0x0102, 0x0304, 0x0506, "Quantity", newCode))
        .then(expect_form_item(0xA1B2, 0xC3D4, 0xE5F6, "", {}))
        .byte(0)
        .counted_text("order form");
    ASSERT_EQ(convert("FORM.ICF", icf_old_context(old).data).result, 0);
    EXPECT_TRUE(same_bytes(file("FORM.ICF"), expect_context(expected)));
}

TEST_F(IcfTest, ArraysHoldBGroupsOfAElements) {
    // a = 2, b = 3: six elements of mixed types, in file order.
    IcfBytes old = icf_old_variable("GRID", 48, 1);
    // The older header has one more byte after the two words. It is filled with junk here and has
    // no counterpart in the new file.
    old.word(2).word(3).byte(ICF_JUNK);
    IcfBytes expected = expect_variable("GRID", 48, 1);
    expected.word(2).word(3);
    // Each element carries its own type, whatever the array's type says. The remainder of i picks
    // numbers for 0 and 3, texts for 1 and 4, and two-byte values for 2 and 5.
    for (int i = 0; i < 6; ++i) {
        const std::string label = std::string(1, 'e') += std::to_string(i);
        switch (i % 3) {
        case 0:
            // The high bits of an element's type byte are dropped just like a variable's: 0x21
            // becomes 1.
            old.then(icf_old_element(0x21, label, icf_old_number(std::to_string(i + 1), 1)));
            expected.then(expect_element(1, label, expect_real(i + 1)));
            break;
        case 1:
            old.then(icf_old_element(4, label, icf_counted_text_bytes(std::string(1, 't') += label)));
            expected.then(expect_element(4, label, icf_counted_text_bytes(std::string(1, 't') += label)));
            break;
        default:
            old.then(icf_old_element(2, label, {static_cast<uint8_t>(i), 0x80}));
            // 0x80 in the upper byte shows that the value is widened with zeros; extending the
            // sign would give 0xFF 0xFF.
            expected.then(expect_element(2, label, {static_cast<uint8_t>(i), 0x80, 0, 0}));
            break;
        }
    }
    old.counted_text("grid");
    expected.counted_text("grid");
    // An array with no groups has no elements.
    old.then(icf_old_variable("NONE", 48, 4)).word(5).word(0).byte(0).no_text();
    expected.then(expect_variable("NONE", 48, 4)).word(5).word(0).no_text();
    ASSERT_EQ(convert("ARRAY.ICF", icf_old_context(old).data).result, 0);
    EXPECT_TRUE(same_bytes(file("ARRAY.ICF"), expect_context(expected)));
}

std::vector<uint8_t> pattern(size_t size) {
    std::vector<uint8_t> v(size);
    // The values 1, 14, 27 and so on repeat only after 256 bytes, so a block shifted by less than
    // that does not compare equal.
    for (size_t i = 0; i < size; ++i) v[i] = static_cast<uint8_t>(i * 13 + 1);
    return v;
}

// kept holds the bytes of the old record that must survive, for 800 bytes the first 796. Shorter
// records, even an empty one, still have to come out at full size.
TEST_F(IcfTest, SettingsRecordsAlwaysBecome796Bytes) {
    struct SettingsCase {
        const char* what;
        IcfBytes old;
        std::vector<uint8_t> kept;
    };
    const std::vector<uint8_t> p800 = pattern(800);
    const std::vector<SettingsCase> cases = {
        {"tag 2", icf_old_settings_short(pattern(350)), pattern(350)},
        {"tag 10 of 800 bytes loses its last 4", icf_old_settings(p800),
         std::vector<uint8_t>(p800.begin(), p800.begin() + 796)},
        {"tag 10 of 796 bytes", icf_old_settings(pattern(796)), pattern(796)},
        {"tag 10 of 100 bytes", icf_old_settings(pattern(100)), pattern(100)},
        {"tag 10 of no bytes", icf_old_settings({}), {}},
    };
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.what);
        IcfBytes old = c.old;
        // A variable after the settings is found only if the reader skipped the whole old record,
        // including the 4 bytes it drops.
        old.then(icf_old_variable("AFTER", 0, 2)).word(1).no_text();
        IcfBytes expected = expect_settings(c.kept);
        expected.then(expect_variable("AFTER", 0, 2)).word(1).word(0).no_text();
        ASSERT_EQ(convert("SET.ICF", icf_old_context(old).data).result, 0);
        EXPECT_TRUE(same_bytes(file("SET.ICF"), expect_context(expected)));
    }
}

TEST_F(IcfTest, DefaultSettingsBlockMatchesTheEntryList) {
    // The block starts uninitialised, so settings_default_block has to write every byte of it for
    // the comparison to hold.
    uint8_t block[SETTINGS_BLOCK_SIZE];
    settings_default_block(block);
    EXPECT_TRUE(same_bytes(std::vector<uint8_t>(block, block + sizeof block), expect_default_settings()));
}

// The extension is added for the lookup, and both the result and the backup take their names from
// the file found.
TEST_F(IcfTest, NameWithoutExtensionIsLookedForAsIcf) {
    write_file_bytes("CTX.icf", {4, 0, 4, 0});
    Outcome out = convert_existing("CTX", 4);
    EXPECT_EQ(out.result, 0);
    EXPECT_TRUE(same_bytes(file("CTX.icf"), {20, 0, 20, 0}));
    EXPECT_TRUE(same_bytes(file("CTX.bak"), {4, 0, 4, 0}));
}

TEST_F(IcfTest, ConvertedFileKeepsThePermissionsOfTheSource) {
    namespace fs = std::filesystem;
    write_file_bytes("MODE.ICF", {4, 0, 4, 0});
    // Group read without read for others differs from what a new file gets under the common umask
    // of 022, so a mode that was not carried over would show.
    const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions("MODE.ICF", mode);
    ASSERT_EQ(convert_existing("MODE.ICF", 4).result, 0);
    EXPECT_EQ(fs::status("MODE.ICF").permissions() & fs::perms::all, mode);
}

// A taken backup name does not stop the conversion; only the latest source is kept.
TEST_F(IcfTest, OlderBackupIsReplaced) {
    write_file_bytes("CTX.bak", {1, 2, 3});
    ASSERT_EQ(convert("CTX.ICF", {4, 0, 4, 0}).result, 0);
    EXPECT_TRUE(same_bytes(file("CTX.bak"), {4, 0, 4, 0}));
}

} // namespace
