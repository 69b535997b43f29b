// One context file with every kind of record, compared byte for byte.
#include "icf_harness.h"

namespace {

// What the converter makes of icf_old_rich_variables.
IcfBytes expected_variables() {
    IcfBytes e;
    e.then(expect_variable("RATE", 0, 1)).bytes(expect_real(125.0)).counted_text("rate");
    e.then(expect_variable("LOSS", 0, 1)).bytes(expect_real(-5.0)).no_text();
    e.then(expect_variable("TITLE", 0, 4)).counted_text("Quarterly").counted_text("title");
    e.then(expect_variable("FLAG", 0, 2)).bytes({1, 0, 0, 0}).no_text();
    const std::vector<uint8_t> newCode = icf_rich_code(expect_real(2.0));
    e.then(expect_variable("TOTAL", 32, 1)).counted_raw(newCode).counted_text("total");
    e.then(expect_variable("ENTRY", 16, 0))
        .then(expect_form_item(10, 20, 30, "Rate", newCode))
        .then(expect_form_item(11, 21, 31, "Title", {}))
        .byte(0)
        .counted_text("entry form");
    e.then(expect_variable("TABLE", 48, 1)).word(1).word(2);
    e.then(expect_element(1, "first", expect_real(3.0)));
    e.then(expect_element(4, "second", icf_counted_text_bytes("three")));
    e.no_text();
    return e;
}

// Of icf_old_rich_settings.
IcfBytes expected_settings() {
    IcfBytes e;
    e.then(expect_settings(std::vector<uint8_t>(350, 0x11)));
    e.then(expect_settings(std::vector<uint8_t>(600, 0x22)));
    return e;
}

// Of icf_old_rich_sheets: the older sheet becomes a newer one.
IcfBytes expected_sheets() {
    IcfBytes e;
    const SheetSettings set{1, 0, 0x0102, 0x0304, 5, 2};
    const uint8_t attr19 = 3 << 3 | 4;
    // Widths 20, 21, 30, 0, 0.  Window 1: x = 4 + 21 + 30 + 0 + 0 = 55,
    // then column 0 (20) fits: 75; rows 10 to 19.  Window 2: 44 + 20 = 64,
    // column 1 (21) would pass 79; rows end at 99 and are filled upwards
    // to the window's 9 rows: 91 to 99.
    e.byte(13)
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
    e.byte(13)
        .byte(2)
        .then(expect_window_short(icf_rich_window()))
        .byte(0)
        .byte(15)
        .word(4)
        .then(expect_cell(1, 3, 0x12, 0x34, 0x0506, 0x0708, "t0", "c3", expect_real(25.0)))
        .byte(15)
        .word(5)
        .then(expect_cell(2, 4, 0x12, 0x34, 0x0506, 0x0708, "t0", "c4", {9, 9, 0, 0}))
        .byte(0)
        .byte(0);
    e.byte(13).byte(0);
    return e;
}

TEST_F(IcfTest, RichContextFileIsConvertedByteForByte) {
    IcfBytes body, expected;
    body.then(icf_old_rich_variables()).then(icf_old_rich_settings()).then(icf_old_rich_sheets());
    expected.then(expected_variables()).then(expected_settings()).then(expected_sheets());
    const std::vector<uint8_t> old = icf_old_context(body).data;
    Outcome out = convert("RICH.ICF", old);
    EXPECT_EQ(out.result, 0);
    EXPECT_EQ(out.messages, "");
    EXPECT_TRUE(same_bytes(file("RICH.ICF"), expect_context(expected)));
    EXPECT_TRUE(same_bytes(file("RICH.bak"), old));
}

} // namespace
