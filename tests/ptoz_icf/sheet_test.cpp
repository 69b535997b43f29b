// Whole-file conversions of worksheet blocks: sheet settings and size,
// column widths, both window forms with the fitting of the older form, and
// both cell forms.
#include "icf_harness.h"

namespace {

IcfBytes sheet(uint8_t tag, const IcfBytes& subRecords) {
    IcfBytes b;
    return b.mark().byte(tag).byte(1).then(subRecords).byte(0);
}

IcfBytes expect_sheet(const IcfBytes& subRecords) {
    IcfBytes b;
    return b.byte(13).byte(1).then(subRecords).byte(0);
}

IcfBytes expect_size(uint16_t rows, uint16_t columns) {
    IcfBytes b;
    return b.byte(8).word(rows).word(columns);
}

IcfBytes expect_widths(const std::vector<uint8_t>& widths) {
    IcfBytes b;
    return b.byte(6).word(static_cast<uint16_t>(widths.size())).bytes(widths);
}

const std::vector<uint16_t> WIDTHS = {10, 8, 12, 6, 9, 11, 7, 5, 10, 10};
const std::vector<uint8_t> WIDTH_BYTES = {10, 8, 12, 6, 9, 11, 7, 5, 10, 10};

TEST_F(IcfTest, SheetFlagZeroHasNoSubRecords) {
    IcfBytes old;
    old.byte(13).byte(0).byte(3).byte(0);
    ASSERT_EQ(convert("NOSHEET.ICF", icf_old_context(old).data).result, 0);
    EXPECT_TRUE(same_bytes(file("NOSHEET.ICF"), {20, 13, 0, 13, 0, 0, 46, 0}));
}

TEST_F(IcfTest, OlderWindowsAreFittedToTheColumnWidths) {
    struct WindowCase {
        const char* what;
        uint16_t c0, r0;
        uint8_t left, top, right, bottom;
        LongWindow expected;
    };
    // Sheet of 50 rows and 10 columns with WIDTHS.
    const std::vector<WindowCase> cases = {
        // x runs 4 + 6 + 9 + 11 + 7 + 5 + 10 + 10 = 62 through the last
        // column, then column 2 (12) fits on the left and column 1 does
        // not; rows are filled upwards to the window's 19 rows.
        {"fills right, left and upwards", 3, 45, 0, 2, 79, 21, {2, 0, 21, 79, 31, 2, 49, 9, 45, 3, 74}},
        // 14 + 10 + 8 = 32 reaches the right edge, column 2 would pass it;
        // rows 46 + 5 - 1 = 50 pass the sheet, so 49 is the last, and the
        // first row moves up to show 5 rows.
        {"stops at the right edge", 0, 46, 10, 5, 32, 10, {5, 10, 10, 32, 45, 0, 49, 1, 46, 0, 32}},
        // The first column is shown even when it does not fit.
        {"first column wider than the window", 2, 1, 10, 0, 20, 3, {0, 10, 3, 20, 1, 2, 3, 2, 1, 2, 14}},
        // Columns beyond the sheet have width 0: nothing fits on the right,
        // and filling to the left takes 11 and 10 for nothing, then 9 down
        // to 1 (4 + 10 + 10 + 5 + 7 + 11 + 9 + 6 + 12 + 8 = 82, the edge).
        {"first column beyond the sheet", 12, 0, 0, 0, 82, 24, {0, 0, 24, 82, 0, 1, 23, 12, 0, 12, 82}},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.what);
        IcfBytes subs;
        subs.then(icf_old_sheet_size(50, 10)).then(icf_old_widths(WIDTHS, false));
        subs.then(icf_old_window_long(c.c0, c.r0, c.left, c.top, c.right, c.bottom)).byte(0);
        IcfBytes expected;
        expected.then(expect_size(50, 10)).then(expect_widths(WIDTH_BYTES));
        expected.then(expect_window_long(c.expected)).byte(0);
        ASSERT_EQ(convert("WIN.ICF", icf_old_context(sheet(13, subs)).data).result, 0);
        EXPECT_TRUE(same_bytes(file("WIN.ICF"), expect_context(expect_sheet(expected))));
    }
}

TEST_F(IcfTest, WidthsAreWordsInTheOlderSheetAndBytesInTheNewer) {
    // Tag 3 reads words (their low bytes are kept); widths past the sheet's
    // columns are dropped, columns past the widths read are 0.
    IcfBytes subs3;
    subs3.then(icf_old_sheet_size(9, 4)).then(icf_old_widths({0x0105, 0x0207, 3, 4, 5, 6}, true));
    IcfBytes subs13;
    subs13.then(icf_old_sheet_size(9, 4)).then(icf_old_widths({5, 7}, false));
    IcfBytes old;
    old.then(sheet(3, subs3)).then(sheet(13, subs13));
    IcfBytes expected;
    expected.then(expect_sheet(IcfBytes().then(expect_size(9, 4)).then(expect_widths({5, 7, 3, 4}))));
    expected.then(expect_sheet(IcfBytes().then(expect_size(9, 4)).then(expect_widths({5, 7, 0, 0}))));
    ASSERT_EQ(convert("WIDTHS.ICF", icf_old_context(old).data).result, 0);
    EXPECT_TRUE(same_bytes(file("WIDTHS.ICF"), expect_context(expected)));
}

TEST_F(IcfTest, SheetSettingsAndSizeCarryOverButWidthsDoNot) {
    // The first file sets the sheet settings, the size and the widths; the
    // window of the second file sees the same settings and size, and
    // column widths of 0.
    IcfBytes subs1;
    subs1.then(icf_old_sheet_settings(1, 2, 0x0304, 0x0506, 7, 8))
        .then(icf_old_sheet_size(20, 4))
        .then(icf_old_widths({10, 10, 10, 10}, false))
        .then(icf_old_window_long(0, 0, 0, 0, 30, 10))
        .byte(0);
    const SheetSettings set{1, 2, 0x0304, 0x0506, 7, 8};
    IcfBytes expected1;
    expected1.then(expect_size(20, 4))
        .then(expect_widths({10, 10, 10, 10}))
        .then(expect_window_long({0, 0, 10, 30, 0, 0, 9, 1, 0, 0, 24}, set))
        .byte(0);
    ASSERT_EQ(convert("ONE.ICF", icf_old_context(sheet(13, subs1)).data).result, 0);
    EXPECT_TRUE(same_bytes(file("ONE.ICF"), expect_context(expect_sheet(expected1))));

    IcfBytes subs2;
    subs2.then(icf_old_window_long(1, 2, 0, 0, 30, 10)).byte(0);
    IcfBytes expected2;
    expected2.then(expect_window_long({0, 0, 10, 30, 2, 0, 11, 3, 2, 1, 4}, set)).byte(0);
    ASSERT_EQ(convert("TWO.ICF", icf_old_context(sheet(13, subs2)).data).result, 0);
    EXPECT_TRUE(same_bytes(file("TWO.ICF"), expect_context(expect_sheet(expected2))));
}

TEST_F(IcfTest, ColumnsAddedAfterTheWidthsHaveWidthZero) {
    // The sheet grows from 2 to 4 columns after its widths: columns 2 and 3
    // have width 0 and fit, x stays at 4 + 10 + 10.
    IcfBytes subs;
    subs.then(icf_old_sheet_size(10, 2))
        .then(icf_old_widths({10, 10}, false))
        .then(icf_old_sheet_size(10, 4))
        .then(icf_old_window_long(0, 0, 0, 0, 40, 5))
        .byte(0);
    IcfBytes expected;
    expected.then(expect_size(10, 2)).then(expect_widths({10, 10})).then(expect_size(10, 4));
    expected.then(expect_window_long({0, 0, 5, 40, 0, 0, 4, 3, 0, 0, 24})).byte(0);
    ASSERT_EQ(convert("GROWN.ICF", icf_old_context(sheet(13, subs)).data).result, 0);
    EXPECT_TRUE(same_bytes(file("GROWN.ICF"), expect_context(expect_sheet(expected))));
}

TEST_F(IcfTest, WindowsBeforeAnySettingsUseTheStartingValues) {
    // No sheet size yet: with 0 rows the last row shown is rows - 1, stored
    // as 0xFF; there are no columns to fit.
    IcfBytes subs;
    subs.then(icf_old_window_long(0, 0, 0, 0, 79, 20)).byte(0);
    IcfBytes expected;
    expected.then(expect_window_long({0, 0, 20, 79, 0, 0, 0xFF, 0, 0, 0, 4})).byte(0);
    ASSERT_EQ(convert("FIRST.ICF", icf_old_context(sheet(13, subs)).data).result, 0);
    EXPECT_TRUE(same_bytes(file("FIRST.ICF"), expect_context(expect_sheet(expected))));
}

TEST_F(IcfTest, ShortWindowsAreCopiedIntoTheCurrentRecord) {
    std::vector<uint8_t> a(29), b(29);
    for (int i = 0; i < 29; ++i) {
        a[i] = static_cast<uint8_t>(0x40 + i);
        b[i] = static_cast<uint8_t>(0x90 + i);
    }
    IcfBytes subs;
    subs.then(icf_old_sheet_settings(9, 9, 9, 9, 9, 9))
        .then(icf_old_window_short(a))
        .then(icf_old_window_short(b))
        .byte(0);
    IcfBytes expected;
    expected.then(expect_window_short(a)).then(expect_window_short(b)).byte(0);
    ASSERT_EQ(convert("SHORT.ICF", icf_old_context(sheet(13, subs)).data).result, 0);
    EXPECT_TRUE(same_bytes(file("SHORT.ICF"), expect_context(expect_sheet(expected))));
}

IcfOldCell number_cell(uint16_t column, uint16_t row, const std::string& digits) {
    IcfOldCell c;
    c.typeByte = 0x51;
    c.column = column;
    c.row = row;
    c.attr1 = 0x33;
    c.attr2 = 0x44;
    c.attrHigh = 0x05;
    c.attrLow = 0x02;
    c.word1 = 0x1234;
    c.word2 = 0xABCD;
    c.text1 = std::string(1, 'A') += digits;
    c.text2 = "";
    c.value = icf_old_number(digits, static_cast<int>(digits.size()));
    return c;
}

TEST_F(IcfTest, FormACellsAreGroupedByRow) {
    // Rows 0, 0, 3: a group of row 0 with two cells, a group of row 3; a
    // later smaller row stays in the open group.
    IcfOldCell text;
    text.typeByte = 4;
    text.column = 0x0102;
    text.row = 1;
    text.text1 = "label";
    text.text2 = "comment";
    text.value = icf_counted_text_bytes("Total");
    IcfBytes subs;
    subs.then(icf_old_cell_a(number_cell(0, 0, "12")))
        .then(icf_old_cell_a(number_cell(1, 0, "3")))
        .then(icf_old_cell_a(number_cell(2, 3, "45")))
        .then(icf_old_cell_a(text))
        .byte(0);
    const uint8_t attr19 = 0x05 << 3 | 0x02;
    IcfBytes expected;
    expected.byte(15).word(0);
    expected.then(expect_cell(1, 0, 0x33, attr19, 0x1234, 0xABCD, "A12", "", expect_real(12)));
    expected.then(expect_cell(1, 1, 0x33, attr19, 0x1234, 0xABCD, "A3", "", expect_real(3)));
    expected.byte(15).word(3);
    expected.then(expect_cell(1, 2, 0x33, attr19, 0x1234, 0xABCD, "A45", "", expect_real(45)));
    expected.then(expect_cell(4, 0x02, 0, 0, 0, 0, "label", "comment", icf_counted_text_bytes("Total")));
    expected.byte(0);
    ASSERT_EQ(convert("CELLS.ICF", icf_old_context(sheet(13, subs)).data).result, 0);
    EXPECT_TRUE(same_bytes(file("CELLS.ICF"), expect_context(expect_sheet(expected))));
}

TEST_F(IcfTest, FormBRowGroupsAreCopied) {
    // type, column, row, attributes 10 and 11, form A attribute bytes,
    // words, texts, value
    const IcfOldCell other{0x72, 9, 0, 1, 2, 0, 0, 3, 4, "x", "y", {0xAA, 0xBB}};
    // The first group opened by 12 or 15, the next by 15; the group's row
    // keeps its low byte only.
    IcfBytes subs;
    subs.word(0x0102)
        .then(icf_old_cell_b(number_cell(4, 0, "7")))
        .then(icf_old_cell_b(other))
        .byte(15)
        .word(8)
        .then(icf_old_cell_b(number_cell(5, 0, "9")))
        .byte(0);
    IcfBytes expected;
    expected.byte(15).word(2);
    expected.then(expect_cell(1, 4, 0x33, 0x44, 0x1234, 0xABCD, "A7", "", expect_real(7)));
    expected.then(expect_cell(2, 9, 1, 2, 3, 4, "x", "y", {0xAA, 0xBB, 0, 0}));
    expected.byte(15).word(8);
    expected.then(expect_cell(1, 5, 0x33, 0x44, 0x1234, 0xABCD, "A9", "", expect_real(9)));
    expected.byte(0);
    for (uint8_t opener : {12, 15}) {
        SCOPED_TRACE(opener);
        IcfBytes old;
        old.mark().byte(13).byte(1).byte(opener).then(subs).byte(0);
        ASSERT_EQ(convert("CELLB.ICF", icf_old_context(old).data).result, 0);
        EXPECT_TRUE(same_bytes(file("CELLB.ICF"), expect_context(expect_sheet(expected))));
    }
}

} // namespace
