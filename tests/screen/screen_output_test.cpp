// Attributes, output position, the pending scroll, writing cells, clearing.
#include "screen_fixture.h"

#include <functional>

namespace {

using ScreenWrite = ScreenTest;

// Fills the whole screen from row 1, column 1: row r holds 'A' + r - 1.
void fill_screen() {
    // Starting at the first cell also drops a scroll left pending by an earlier fill. The 2000
    // characters then end exactly at the last cell, which leaves a new scroll pending instead of
    // carrying it out.
    scr_goto(1, 1);
    for (int row = 1; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col) scr_put_char('A' + row - 1);
}

// How far the ShadowScreen has scrolled since fill_screen.
int scrolled_lines() { return shadow_char(1, 1) - 'A'; }

TEST_F(ScreenWrite, FullScreenLeavesScrollPending) {
    fill_screen();
    EXPECT_TRUE(screen_state().scrollPending);
    EXPECT_EQ(scrolled_lines(), 0);
    // Row 25 holds 'A' + 24, which is 'Y'. It is still in place because the scroll waits for the
    // next action.
    EXPECT_EQ(shadow_char(25, 80), 'Y');

    struct Case {
        const char* what;
        std::function<void()> action;
        int scrolls;
        ScreenPos where; // position afterwards (read without a scroll)
    };
    // Asking for the position or showing the cursor carries out the pending scroll, as does a
    // further character. A line feed scrolls twice, once for the pending scroll and once for
    // itself from the bottom row. scr_goto and scr_restore_area drop the scroll, so row 1 keeps
    // its 'A'.
    const Case cases[] = {
        {"scr_where", [] { scr_where(); }, 1, scr_pos(25, 1)},
        {"scr_row", [] { EXPECT_EQ(scr_row(), 25); }, 1, scr_pos(25, 1)},
        {"scr_col", [] { EXPECT_EQ(scr_col(), 1); }, 1, scr_pos(25, 1)},
        {"scr_show_cursor", [] { scr_show_cursor(); }, 1, scr_pos(25, 1)},
        {"a further character", [] { scr_put_char('X'); }, 1, scr_pos(25, 2)},
        {"a line feed", [] { scr_put_char('\n'); }, 2, scr_pos(25, 1)},
        {"scr_goto", [] { scr_goto(5, 5); }, 0, scr_pos(5, 5)},
        {"scr_restore_area",
         [] {
             // The two saved cells hold the 'A' of row 1, so putting them back does not upset
             // scrolled_lines.
             SavedArea* a = scr_save_area(scr_pos(1, 1), scr_pos(1, 2));
             scr_restore_area(a, 0);
             scr_free_area(a);
         },
         0, scr_pos(25, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fill_screen();
        c.action();
        EXPECT_FALSE(screen_state().scrollPending);
        EXPECT_EQ(scrolled_lines(), c.scrolls);
        const ScreenState& st = screen_state();
        // The position is worked out from pos because scr_where would itself carry out a pending
        // scroll and hide a failure. For example, pos 1920 gives row 1920 / 80 + 1 = 25 and column
        // 1.
        EXPECT_EQ(scr_pos(st.pos / 80 + 1, st.pos % 80 + 1), c.where);
        // Each case gets a fresh library. The last open is left for TearDown to close.
        screen_test_close();
        ASSERT_EQ(screen_test_open(), 0);
    }
}

TEST_F(ScreenWrite, FurtherCharacterLandsOnFreshBottomRow) {
    fill_screen();
    scr_put_char('X');
    EXPECT_EQ(shadow_char(25, 1), 'X');
    // The row brought in by the scroll holds character 0, not spaces.
    EXPECT_EQ(shadow_char(25, 2), 0);
    EXPECT_EQ(shadow_char(24, 1), 'Y');
    scr_flush();
    EXPECT_EQ(vterm_char(24, 0), 'X');
    EXPECT_EQ(vterm_char(23, 0), 'Y');
    EXPECT_EQ(vterm_char(0, 0), 'B');
}

TEST_F(ScreenWrite, LineFeedMovesOrScrolls) {
    scr_goto(3, 40);
    scr_put_char('\n');
    EXPECT_EQ(scr_where(), scr_pos(4, 1));
    // The line feed changes the position but writes no cell.
    EXPECT_EQ(shadow_char(3, 40), 0);

    scr_goto(1, 1);
    scr_put_text("top");
    scr_goto(25, 10);
    scr_put_char('\n');
    EXPECT_EQ(scr_where(), scr_pos(25, 1));
    // From row 25 the position cannot go further down, so the contents move up and the old first
    // row is lost.
    EXPECT_EQ(shadow_row(1), std::string(80, ' '));
    scr_flush();
    EXPECT_FALSE(vterm_row_contains(0, "top"));
}

TEST_F(ScreenWrite, OtherControlBytesAreStoredAsGlyphs) {
    scr_goto(2, 1);
    scr_put_text("\r\t\b\a");
    // The line feed is the exception among these control characters; the four here each fill a
    // cell and advance the position by one.
    EXPECT_EQ(shadow_char(2, 1), '\r');
    EXPECT_EQ(shadow_char(2, 2), '\t');
    EXPECT_EQ(shadow_char(2, 3), '\b');
    EXPECT_EQ(shadow_char(2, 4), '\a');
    EXPECT_EQ(scr_where(), scr_pos(2, 5));
}

TEST_F(ScreenWrite, GotoBounds) {
    struct Case {
        int row, col;
        ScreenPos expected;
    };
    // What counts is the cell index (row - 1) * 80 + col - 1, not row and column separately. (2,
    // 0) gives 79, the end of row 1, and (1, 81) gives 80, the start of row 2. (25, 81) gives
    // 2000, one past the last cell, and (0, 5) gives -76; both leave the position at (10, 10).
    const Case cases[] = {
        {2, 0, scr_pos(1, 80)},  {26, 1, scr_pos(10, 10)},  {0, 5, scr_pos(10, 10)},
        {1, 81, scr_pos(2, 1)},  {25, 80, scr_pos(25, 80)}, {25, 81, scr_pos(10, 10)},
        {0, 0, scr_pos(10, 10)}, {1, 1, scr_pos(1, 1)},     {-3, 200, scr_pos(10, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("goto " + std::to_string(c.row) + "," + std::to_string(c.col));
        scr_goto(10, 10);
        scr_goto(c.row, c.col);
        EXPECT_EQ(scr_where(), c.expected);
        scr_goto(10, 10);
        scr_goto_pos(scr_pos(c.row, c.col));
        // The packed form is compared just for a row of 0 or more and a column from 0 to 255. That
        // leaves out (-3, 200).
        if (c.row >= 0 && c.col >= 0 && c.col < 256) {
            EXPECT_EQ(scr_where(), c.expected);
        }
    }
}

TEST_F(ScreenWrite, PutCharKeepTakesColoursFromCell) {
    scr_goto(4, 4);
    scr_put_cell('o', 0x14); // red on blue
    scr_set_attr(0x118F);    // intense, blinking grey on black
    scr_goto(4, 4);
    scr_put_char_keep('k');
    EXPECT_EQ(shadow_char(4, 4), 'k');
    // The two colours come from the cell and the intensity and blink bits from the current
    // attribute: 0x14 | 0x88 = 0x9C.
    EXPECT_EQ(shadow_attr(4, 4), 0x9C);
    scr_put_text_keep("ab");
    EXPECT_EQ(shadow_attr(4, 5), 0x8F); // colours of the blank cell (07h)
}

TEST_F(ScreenWrite, PutCharKeepWithScrollPendingUsesCurrentAttr) {
    fill_screen();
    scr_set_attr(0x1117);
    scr_put_char_keep('z');
    EXPECT_EQ(shadow_char(25, 1), 'z');
    // With a scroll pending there is no cell yet to take colours from, so the current attribute is
    // used whole. The cells written by fill_screen have 0x07, which must not show up here.
    EXPECT_EQ(shadow_attr(25, 1), 0x17);
}

using ScreenAttr = ScreenTest;

TEST_F(ScreenAttr, SetAttrOnColourTerminal) {
    struct Case {
        Attr previous;
        int a;
        Attr expected;
    };
    // An argument without colour bits (mask 0x1177) keeps the previous colours and replaces just
    // intensity and blink: 0x1187 with 0x0008 gives 0x1107 | 0x08 = 0x110F. Once a colour bit is
    // given, the argument replaces the whole attribute. 0x2000 is masked to 0 first and so changes
    // nothing.
    const Case cases[] = {
        {0x1107, 0x0070, 0x0070},                           // black on light grey
        {0x1107, 0x0008, 0x110F},                           // colours kept, intensity on
        {0x1187, 0x0008, 0x110F},                           // blink off
        {0x1117, 0x0000, 0x1117}, {0x1107, 0xE107, 0x0107}, // bits outside 0x11FF dropped
        {0x1107, 0x2000, 0x1107}, {0x1117, 0x1000, 0x1000}, // a given background counts as colour
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        // Set directly, so that the start value does not pass through the function under test.
        screen_state().attr = c.previous;
        EXPECT_EQ(scr_set_attr(c.a), c.previous);
        // The argument -1 reads the attribute without changing it.
        EXPECT_EQ(scr_set_attr(-1), c.expected);
    }
}

TEST_F(ScreenAttr, WritesUseLowByteOfCurrentAttr) {
    scr_set_attr(0x1171);
    scr_goto(1, 1);
    scr_put_char('q');
    EXPECT_EQ(shadow_attr(1, 1), 0x71);
}

TEST(ScreenAttrMono, MappingByLuminance) {
    struct Case {
        Attr previous;
        int a;
        Attr expected;
    };
    // The brighter of the two colours decides: a brighter foreground gives 07, a brighter
    // background 70, equal ones 00. Brightness is not the colour number, since green (2) beats
    // brown (6). For 0x11C9 the colours are blue on red, giving 70, and the bits 0x88 are put back
    // to make F8.
    const Case cases[] = {
        {0x1107, 0x1141, 0x1170},                           // blue on red: red is brighter
        {0x1107, 0x1114, 0x1107},                           // red on blue
        {0x1107, 0x1177, 0x1100},                           // equal colours: black on black
        {0x1107, 0x1100, 0x1100}, {0x1107, 0x1162, 0x1107}, // green on brown
        {0x1107, 0x1126, 0x1170},                           // brown on green
        {0x1107, 0x11C9, 0x11F8},                           // intensity and blink survive
        {0x1170, 0x0008, 0x1178},                           // colours of the previous attribute
    };
    ASSERT_EQ(screen_test_open(VtermOptions(), "M"), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        screen_state().attr = c.previous;
        scr_set_attr(c.a);
        EXPECT_EQ(scr_set_attr(-1), c.expected);
    }
    screen_test_close();
}

TEST_F(ScreenAttr, ReverseColour) {
    struct Case {
        Attr before, after;
    };
    // The two three-bit colours change places while intensity and blink stay put: 0x8F is 0x07
    // plus 0x88, so it becomes 0x70 plus 0x88 = 0xF8.
    const Case cases[] = {{0x1117, 0x1171}, {0x118F, 0x11F8}, {0x1170, 0x1107}, {0x0034, 0x0043}};
    for (const Case& c : cases) {
        screen_state().attr = c.before;
        EXPECT_EQ(scr_reverse(), c.after) << std::hex << c.before;
        EXPECT_EQ(scr_set_attr(-1), c.after);
    }
}

TEST(ScreenAttrMono, ReverseMonochrome) {
    struct Case {
        Attr before, after;
    };
    // Here the colour bits are inverted, not swapped: each result is the old value XOR 0x77. The
    // difference shows for 0x1100 and 0x1177, which a swap would leave as they are.
    const Case cases[] = {
        {0x1107, 0x1170}, {0x1170, 0x1107}, {0x1100, 0x1177}, {0x118F, 0x11F8}, {0x1177, 0x1100},
    };
    ASSERT_EQ(screen_test_open(VtermOptions(), "cm"), 0);
    for (const Case& c : cases) {
        screen_state().attr = c.before;
        EXPECT_EQ(scr_reverse(), c.after) << std::hex << c.before;
    }
    screen_test_close();
}

using ScreenClear = ScreenTest;

TEST_F(ScreenClear, ClearFillsBlankCellsAndHomes) {
    scr_goto(9, 9);
    scr_put_text("gone");
    scr_set_attr(0x1130);
    scr_clear();
    EXPECT_EQ(scr_where(), scr_pos(1, 1));
    EXPECT_EQ(shadow_char(9, 9), 0);
    EXPECT_EQ(shadow_attr(9, 9), 0x30);
    EXPECT_EQ(shadow_attr(25, 80), 0x30);
    // The flag makes the next flush clear the real screen as well.
    EXPECT_TRUE(screen_state().clearPending);
}

TEST_F(ScreenClear, ClearAreaWritesSpacesAndReturnsToStart) {
    scr_goto(2, 1);
    scr_put_text("0123456789");
    scr_goto(3, 1);
    scr_put_text("0123456789");
    scr_set_attr(0x1147);
    EXPECT_EQ(scr_clear_area(scr_pos(2, 3), scr_pos(3, 5)), 0);
    // Both corners belong to the area, so columns 3 to 5 lose the digits 2, 3 and 4. Unlike
    // scr_clear, this writes real spaces.
    EXPECT_EQ(shadow_row(2).substr(0, 10), "01   56789");
    EXPECT_EQ(shadow_row(3).substr(0, 10), "01   56789");
    EXPECT_EQ(shadow_char(2, 3), ' ');
    EXPECT_EQ(shadow_attr(2, 3), 0x47);
    EXPECT_EQ(shadow_attr(2, 6), 0x07);
    EXPECT_EQ(scr_where(), scr_pos(2, 3));
}

TEST_F(ScreenClear, ClearAreaDefaultsToPositionAndScreenEnd) {
    scr_goto(1, 1);
    scr_put_text("top");
    scr_goto(24, 79);
    // A first corner of 0 stands for the current position and a second of 0 for (25, 80), so the
    // area is the four cells in columns 79 and 80 of rows 24 and 25.
    EXPECT_EQ(scr_clear_area(0, 0), 0);
    EXPECT_EQ(shadow_char(24, 79), ' ');
    EXPECT_EQ(shadow_char(25, 80), ' ');
    EXPECT_EQ(shadow_char(24, 78), 0);
    EXPECT_EQ(scr_where(), scr_pos(24, 79));
    EXPECT_EQ(shadow_row(1).substr(0, 3), "top"); // writing the last cell did not scroll
}

TEST_F(ScreenClear, ClearAreaRefusesBadRectangles) {
    // In order: row 0, last row above the first, last column left of the first, column 0, row 26
    // and column 81.
    const ScreenPos bad[][2] = {
        {scr_pos(0, 1), scr_pos(5, 5)}, {scr_pos(5, 1), scr_pos(4, 5)},  {scr_pos(1, 6), scr_pos(5, 5)},
        {scr_pos(1, 0), scr_pos(5, 5)}, {scr_pos(1, 1), scr_pos(26, 5)}, {scr_pos(1, 1), scr_pos(5, 81)},
    };
    for (const auto& r : bad) {
        SCOPED_TRACE(std::to_string(r[0]) + "-" + std::to_string(r[1]));
        scr_goto(7, 7);
        EXPECT_EQ(scr_clear_area(r[0], r[1]), -1);
        EXPECT_EQ(scr_where(), scr_pos(7, 7));
        // A refused call must not have written part of the area before it noticed the error.
        EXPECT_FALSE(screen_state().dirty);
    }
}

} // namespace
