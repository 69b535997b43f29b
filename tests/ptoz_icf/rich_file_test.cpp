// One context file with every kind of record, compared byte for byte.
#include "icf_harness.h"

namespace {

// The two sides grow in step: each part added to the older body is matched by its converted form.
struct Rich {
    IcfBytes old;
    IcfBytes expected;
};

void add_variables(Rich& r) {
    r.old.then(icf_old_variable("RATE", 0, 1)).bytes(icf_old_number("125", 3)).counted_text("rate");
    r.expected.then(expect_variable("RATE", 0, 1)).bytes(expect_real(125.0)).counted_text("rate");

    // The last argument makes the number negative.
    r.old.then(icf_old_variable("LOSS", 0, 1)).bytes(icf_old_number("5", 1, true)).no_text();
    r.expected.then(expect_variable("LOSS", 0, 1)).bytes(expect_real(-5.0)).no_text();

    r.old.then(icf_old_variable("TITLE", 0, 4)).counted_text("Quarterly").counted_text("title");
    r.expected.then(expect_variable("TITLE", 0, 4)).counted_text("Quarterly").counted_text("title");

    // Integers grow from two bytes to four; the texts and numbers around them have their own
    // forms.
    r.old.then(icf_old_variable("FLAG", 0, 2)).bytes({1, 0}).no_text();
    r.expected.then(expect_variable("FLAG", 0, 2)).bytes({1, 0, 0, 0}).no_text();

    // A number inside code follows 0xF8 and has to be converted where it stands, which changes the
    // counted length of the code. The name after 0xE9 and its ending zero are copied unchanged.
    std::vector<uint8_t> code = {0x10, 0xF8};
    std::vector<uint8_t> n = icf_old_number("2", 1);
    code.insert(code.end(), n.begin(), n.end());
    code.insert(code.end(), {0xE9, 'R', 'A', 'T', 'E', 0, 0x00});
    std::vector<uint8_t> newCode = {0x10, 0xF8};
    std::vector<uint8_t> two = expect_real(2.0);
    newCode.insert(newCode.end(), two.begin(), two.end());
    newCode.insert(newCode.end(), {0xE9, 'R', 'A', 'T', 'E', 0, 0x00});
    r.old.then(icf_old_variable("TOTAL", 32, 1)).counted_raw(code).counted_text("total");
    r.expected.then(expect_variable("TOTAL", 32, 1)).counted_raw(newCode).counted_text("total");

    // The same code is used again inside a form item, so both places that hold code are checked
    // for the number conversion.
    r.old.then(icf_old_variable("ENTRY", 16, 0))
        .then(icf_old_form_item(10, 20, 30, "Rate", code))
        .then(icf_old_form_item(11, 21, 31, "Title", {}))
        .byte(0)
        .counted_text("entry form");
    r.expected.then(expect_variable("ENTRY", 16, 0))
        .then(expect_form_item(10, 20, 30, "Rate", newCode))
        .then(expect_form_item(11, 21, 31, "Title", {}))
        .byte(0)
        .counted_text("entry form");

    // The byte after the dimensions has no counterpart in the expected record, so its junk value
    // must not show up in the output. The second element is a text in a table of numbers, because
    // each element states its own type.
    r.old.then(icf_old_variable("TABLE", 48, 1)).word(1).word(2).byte(ICF_JUNK);
    r.old.then(icf_old_element(1, "first", icf_old_number("3", 1)));
    r.old.then(icf_old_element(4, "second", icf_counted_text_bytes("three")));
    r.old.no_text();
    r.expected.then(expect_variable("TABLE", 48, 1)).word(1).word(2);
    r.expected.then(expect_element(1, "first", expect_real(3.0)));
    r.expected.then(expect_element(4, "second", icf_counted_text_bytes("three")));
    r.expected.no_text();
}

// The blocks of 350 and 600 bytes are both shorter than 796, so in each record the defaults have
// to fill the rest.
void add_settings(Rich& r) {
    std::vector<uint8_t> shortBlock(350, 0x11);
    r.old.then(icf_old_settings_short(shortBlock));
    r.expected.then(expect_settings(shortBlock));
    std::vector<uint8_t> block(600, 0x22);
    r.old.then(icf_old_settings(block));
    r.expected.then(expect_settings(block));
}

// Builds a cell whose texts name its row and column, such as "t2" and "c1", so that a cell put in
// the wrong place shows in the comparison. Both attr2 and the attrHigh and attrLow pair are set,
// since the two cell forms use different ones.
IcfOldCell cell(uint8_t type, uint16_t column, uint16_t row, std::vector<uint8_t> value) {
    IcfOldCell c;
    c.typeByte = type;
    c.column = column;
    c.row = row;
    c.attr1 = 0x12;
    c.attr2 = 0x34;
    c.attrHigh = 3;
    c.attrLow = 4;
    c.word1 = 0x0506;
    c.word2 = 0x0708;
    c.text1 = std::string(1, 't') += std::to_string(row);
    c.text2 = std::string(1, 'c') += std::to_string(column);
    c.value = std::move(value);
    return c;
}

// An older sheet (tag 3: widths as words) with long windows and form A
// cells, then a newer one (tag 13) with short windows and form B cells.
void add_sheets(Rich& r) {
    // Tag 3 must come out as 13. Only three widths are given for five columns, so the missing two
    // become 0, and 0x0115 keeps its low byte 0x15, which is 21. The two cells in row 2 have to
    // share one group header.
    r.old.mark()
        .byte(3)
        .byte(1)
        .then(icf_old_sheet_settings(1, 0, 0x0102, 0x0304, 5, 2))
        .then(icf_old_sheet_size(100, 5))
        .then(icf_old_widths({20, 0x0115, 30}, true))
        .then(icf_old_window_long(1, 10, 0, 2, 79, 12))
        .then(icf_old_window_long(0, 98, 40, 13, 79, 22))
        .byte(0)
        .then(icf_old_cell_a(cell(1, 0, 0, icf_old_number("1", 1))))
        .then(icf_old_cell_a(cell(4, 1, 2, icf_counted_text_bytes("two"))))
        .then(icf_old_cell_a(cell(2, 2, 2, {7, 0})))
        .byte(0)
        .byte(0);
    // The sheet settings have no record of their own in the output; they show only inside the
    // window records.
    const SheetSettings set{1, 0, 0x0102, 0x0304, 5, 2};
    // Form A cells get this byte from attrHigh and attrLow: 3 << 3 | 4 = 28. The form B cells
    // further down keep attr2, 0x34, as it is.
    const uint8_t attr19 = 3 << 3 | 4;
    // Widths 20, 21, 30, 0, 0.  Window 1: x = 4 + 21 + 30 + 0 + 0 = 55,
    // then column 0 (20) fits: 75; rows 10 to 19.  Window 2: 44 + 20 = 64,
    // column 1 (21) would pass 79; rows end at 99 and are filled upwards
    // to the window's 9 rows: 91 to 99.
    r.expected.byte(13)
        .byte(1)
        .byte(8)
        .word(100)
        .word(5)
        .byte(6)
        .word(5)
        .bytes({20, 0x15, 30, 0, 0})
        .then(expect_window_long({2, 0, 12, 79, 10, 0, 19, 4, 10, 1, 75}, set))
        .then(expect_window_long({13, 40, 22, 79, 91, 0, 99, 0, 98, 0, 64}, set))
        .byte(0)
        .byte(15)
        .word(0)
        .then(expect_cell(1, 0, 0x12, attr19, 0x0506, 0x0708, "t0", "c0", expect_real(1.0)))
        .byte(15)
        .word(2)
        .then(expect_cell(4, 1, 0x12, attr19, 0x0506, 0x0708, "t2", "c1", icf_counted_text_bytes("two")))
        .then(expect_cell(2, 2, 0x12, attr19, 0x0506, 0x0708, "t2", "c2", {7, 0, 0, 0}))
        .byte(0)
        .byte(0);

    std::vector<uint8_t> window(29);
    // The values run from 200 down to 172 and are all different, so a byte copied from the wrong
    // offset cannot go unnoticed.
    for (int i = 0; i < 29; ++i) window[i] = static_cast<uint8_t>(200 - i);
    // Both group tags, 12 and 15, must come out as 15. The second row word, 0x0105, keeps only its
    // low byte and becomes 5. The row field of these cells is left at 0, as the row comes from the
    // group header.
    r.old.mark()
        .byte(13)
        .byte(2)
        .then(icf_old_window_short(window))
        .byte(0)
        .byte(12)
        .word(4)
        .then(icf_old_cell_b(cell(1, 3, 0, icf_old_number("25", 2))))
        .byte(15)
        .word(0x0105)
        .then(icf_old_cell_b(cell(2, 4, 0, {9, 9})))
        .byte(0)
        .byte(0);
    r.expected.byte(13)
        .byte(2)
        .then(expect_window_short(window))
        .byte(0)
        .byte(15)
        .word(4)
        .then(expect_cell(1, 3, 0x12, 0x34, 0x0506, 0x0708, "t0", "c3", expect_real(25.0)))
        .byte(15)
        .word(5)
        .then(expect_cell(2, 4, 0x12, 0x34, 0x0506, 0x0708, "t0", "c4", {9, 9, 0, 0}))
        .byte(0)
        .byte(0);
    r.old.mark().byte(13).byte(0);
    r.expected.byte(13).byte(0);
}

// Complete success means a result of 0 and no message at all, besides the matching bytes and the
// backup.
TEST_F(IcfTest, RichContextFileIsConvertedByteForByte) {
    Rich r;
    add_variables(r);
    add_settings(r);
    add_sheets(r);
    const std::vector<uint8_t> old = icf_old_context(r.old).data;
    Outcome out = convert("RICH.ICF", old);
    EXPECT_EQ(out.result, 0);
    EXPECT_EQ(out.messages, "");
    EXPECT_TRUE(same_bytes(file("RICH.ICF"), expect_context(r.expected)));
    EXPECT_TRUE(same_bytes(file("RICH.bak"), old));
}

} // namespace
