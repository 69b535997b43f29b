// Framed boxes and titles, saved rectangles, scrolling up.
#include "screen_fixture.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using ScreenBox = ScreenTest;

// The shadow holds two bytes per cell, the character and then the attribute. A copy is needed
// because later drawing changes the buffer in place.
std::vector<uint8_t> shadow_copy() {
    const uint8_t* s = screen_state().shadow.get();
    return std::vector<uint8_t>(s, s + SCR_CELLS * 2);
}

TEST_F(ScreenBox, CornersInAnyOrderDrawSameBox) {
    const ScreenPos corners[][2] = {
        {scr_pos(3, 5), scr_pos(7, 20)},
        {scr_pos(7, 20), scr_pos(3, 5)},
        {scr_pos(3, 20), scr_pos(7, 5)},
        {scr_pos(7, 5), scr_pos(3, 20)},
    };
    // Filled by the first corner pair and then the reference for the other three.
    std::vector<uint8_t> first;
    for (const auto& c : corners) {
        scr_clear();
        ASSERT_EQ(scr_box(c[0], c[1], 0, 0, 0, "Title"), 0);
        // The output position is left on the first cell inside the frame, one row and one column
        // in from the top left corner.
        EXPECT_EQ(scr_where(), scr_pos(4, 6));
        if (first.empty())
            first = shadow_copy();
        else
            EXPECT_EQ(shadow_copy(), first);
    }
}

TEST_F(ScreenBox, SingleAndDoubleFrames) {
    struct Case {
        int border;
        uint8_t h, v, ul, ur, ll, lr;
    };
    const Case cases[] = {
        {0x1107, 0xC4, 0xB3, 0xDA, 0xBF, 0xC0, 0xD9},
        {0x1107 | ATTR_BOX_DOUBLE, 0xCD, 0xBA, 0xC9, 0xBB, 0xC8, 0xBC},
    };
    for (const Case& c : cases) {
        scr_clear();
        ASSERT_EQ(scr_box(scr_pos(2, 2), scr_pos(5, 6), c.border, -1, 0, nullptr), 0);
        EXPECT_EQ(shadow_char(2, 2), c.ul);
        EXPECT_EQ(shadow_char(2, 6), c.ur);
        EXPECT_EQ(shadow_char(5, 2), c.ll);
        EXPECT_EQ(shadow_char(5, 6), c.lr);
        for (int col = 3; col <= 5; ++col) {
            EXPECT_EQ(shadow_char(2, col), c.h);
            EXPECT_EQ(shadow_char(5, col), c.h);
        }
        for (int row = 3; row <= 4; ++row) {
            EXPECT_EQ(shadow_char(row, 2), c.v);
            EXPECT_EQ(shadow_char(row, 6), c.v);
            // A cleared cell holds the character 0, not a blank, so 0 here means that nothing was
            // written since scr_clear.
            EXPECT_EQ(shadow_char(row, 3), 0); // fill -1: inside untouched
        }
        EXPECT_EQ(shadow_char(2, 7), 0);
        EXPECT_EQ(shadow_char(6, 2), 0);
    }
}

TEST_F(ScreenBox, RefusesBoxesWithoutInsideExtentOrOffScreen) {
    // In turn: row 0, both corners in one row, both in one column, column 0, a row past 25 and a
    // column past 80.
    const ScreenPos bad[][2] = {
        {scr_pos(0, 1), scr_pos(5, 10)}, {scr_pos(3, 1), scr_pos(3, 10)},   {scr_pos(1, 5), scr_pos(5, 5)},
        {scr_pos(1, 0), scr_pos(5, 10)}, {scr_pos(20, 1), scr_pos(26, 10)}, {scr_pos(1, 70), scr_pos(5, 81)},
    };
    std::vector<uint8_t> before = shadow_copy();
    for (const auto& b : bad) {
        SCOPED_TRACE(std::to_string(b[0]) + "-" + std::to_string(b[1]));
        EXPECT_EQ(scr_box(b[0], b[1], 0, 0, 0, "T"), -1);
        // A refused box must not leave part of a frame or its title behind.
        EXPECT_EQ(shadow_copy(), before);
    }
}

TEST_F(ScreenBox, Titles) {
    struct Case {
        // With w = right - left - 1 cells between the corners, a title starts at left + 2 and has
        // at most w - 1 characters. For 1 to 8, w is 6 and "Dictionary" is cut to 5. Centring
        // halves the room left over: for 10 to 41, w - 1 is 29, so "Term" starts at 12 + (29 - 4)
        // / 2 = 24.
        int left, right;
        int titleAttr;
        const char* title;
        int startCol;
        const char* shown;
    };
    const Case cases[] = {
        {1, 20, 0, "Menu", 3, "Menu"},
        {1, 8, 0, "Dictionary", 3, "Dicti"}, // cut to w - 1
        {1, 22, ATTR_TITLE_CENTRE, "Abc", 3 + (19 - 3) / 2, "Abc"},
        {10, 41, ATTR_TITLE_CENTRE, "Term", 12 + (29 - 4) / 2, "Term"},
        {1, 3, 0, "X", 0, ""}, // w = 1: no title
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        scr_clear();
        ASSERT_EQ(scr_box(scr_pos(2, c.left), scr_pos(6, c.right), 0, -1, c.titleAttr, c.title), 0);
        std::string top = shadow_row(2);
        size_t n = std::strlen(c.shown);
        if (n > 0) {
            EXPECT_EQ(top.substr(c.startCol - 1, n), c.shown);
        }
        EXPECT_EQ(shadow_char(2, c.right), 0xBF); // never reaches the corner
        EXPECT_EQ(shadow_char(2, c.left), 0xDA);
        if (n > 0) {
            EXPECT_EQ(shadow_char(2, c.startCol - 1), 0xC4);
            // A title cut to full length runs right up to the corner: "Dicti" fills columns 3 to 7
            // and column 8 is the corner. Otherwise the frame line goes on after it.
            EXPECT_EQ(shadow_char(2, c.startCol + int(n)), c.startCol + int(n) == c.right ? 0xBF : 0xC4);
        }
    }
}

TEST_F(ScreenBox, AttributesOfFrameTitleAndFill) {
    scr_set_attr(0x1107);
    // Three different attributes, so each cell shows which one it was given. The shadow keeps the
    // low byte: 0x1117 appears as 0x17.
    ASSERT_EQ(scr_box(scr_pos(3, 3), scr_pos(6, 12), 0x1117, 0x1120, 0x114E, "Hi"), 0);
    EXPECT_EQ(shadow_attr(3, 3), 0x17);
    EXPECT_EQ(shadow_attr(3, 5), 0x4E); // title
    EXPECT_EQ(shadow_attr(3, 7), 0x17);
    EXPECT_EQ(shadow_attr(4, 3), 0x17);
    EXPECT_EQ(shadow_char(4, 4), ' ');
    EXPECT_EQ(shadow_attr(4, 4), 0x20);
    EXPECT_EQ(shadow_attr(5, 11), 0x20);
    EXPECT_EQ(shadow_attr(6, 12), 0x17);
    // The box draws in its own attributes but leaves the caller's current one in force.
    EXPECT_EQ(scr_set_attr(-1), 0x1107);
    EXPECT_EQ(scr_where(), scr_pos(4, 4));

    // Fill 0 is the attribute current before the call; title attr 0 the border's.
    scr_set_attr(0x1161);
    ASSERT_EQ(scr_box(scr_pos(10, 3), scr_pos(13, 12), 0x1117, 0, 0, "Hi"), 0);
    EXPECT_EQ(shadow_attr(10, 5), 0x17);
    EXPECT_EQ(shadow_attr(11, 4), 0x61);
    EXPECT_EQ(scr_set_attr(-1), 0x1161);
}

TEST_F(ScreenBox, HeightTwoBoxClearsNothing) {
    // Rows 2 and 3 are both frame, so there is no inside row to fill. The fill attribute 0x70 must
    // not show up on the lower frame line.
    ASSERT_EQ(scr_box(scr_pos(2, 1), scr_pos(3, 5), 0, 0x1170, 0, nullptr), 0);
    for (int col = 2; col <= 4; ++col) {
        EXPECT_EQ(shadow_char(2, col), 0xC4);
        EXPECT_EQ(shadow_char(3, col), 0xC4);
        EXPECT_EQ(shadow_attr(3, col), 0x07);
    }
    EXPECT_EQ(shadow_char(4, 2), 0);
}

TEST_F(ScreenBox, BoxAtBottomRightDoesNotScroll) {
    scr_goto(1, 1);
    // Text in row 1 makes an unwanted scroll visible, since it would move off the screen.
    scr_put_text("top");
    ASSERT_EQ(scr_box(scr_pos(20, 60), scr_pos(25, 80), ATTR_BOX_DOUBLE, 0, 0, "End"), 0);
    EXPECT_FALSE(screen_state().scrollPending);
    EXPECT_EQ(scr_where(), scr_pos(21, 61));
    EXPECT_EQ(shadow_char(25, 80), 0xBC);
    EXPECT_EQ(shadow_row(1).substr(0, 3), "top");
}

using ScreenArea = ScreenTest;

TEST_F(ScreenArea, SaveCopiesHeaderAndCellsIncludingUnflushed) {
    scr_goto(3, 4);
    scr_set_attr(0x1117);
    scr_put_text("abc");
    scr_goto(4, 4);
    scr_put_text("def");
    // Nothing has been flushed yet, so the cells must come from the shadow and not from the
    // terminal.
    SavedArea* a = scr_save_area(scr_pos(3, 4), scr_pos(4, 6));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a, scr_area_invalid());
    // Four header bytes: top row, left column, number of rows, number of columns. The cells follow
    // row by row, so 2 x 3 cells of two bytes fill bytes 4 to 15.
    EXPECT_EQ(a[0], 3);
    EXPECT_EQ(a[1], 4);
    EXPECT_EQ(a[2], 2);
    EXPECT_EQ(a[3], 3);
    const uint8_t expected[] = {'a', 0x17, 'b', 0x17, 'c', 0x17, 'd', 0x17, 'e', 0x17, 'f', 0x17};
    EXPECT_EQ(std::vector<uint8_t>(a + 4, a + 16), std::vector<uint8_t>(expected, expected + 12));
    scr_free_area(a);
}

TEST_F(ScreenArea, SaveRefusesBadRectangles) {
    // Unlike scr_box, saving does not sort the corners: the first must be the top left one, so the
    // second and third pairs are refused.
    const ScreenPos bad[][2] = {
        {scr_pos(0, 1), scr_pos(2, 2)}, {scr_pos(3, 1), scr_pos(2, 2)},  {scr_pos(1, 3), scr_pos(2, 2)},
        {scr_pos(1, 0), scr_pos(2, 2)}, {scr_pos(1, 1), scr_pos(26, 2)}, {scr_pos(1, 1), scr_pos(2, 81)},
    };
    for (const auto& b : bad) EXPECT_EQ(scr_save_area(b[0], b[1]), scr_area_invalid());
    EXPECT_EQ(scr_restore_area(scr_area_invalid(), 0), -1);
    // Both the invalid marker and null may be passed to scr_free_area, so a caller can free the
    // result of a failed save without testing it.
    scr_free_area(scr_area_invalid());
    scr_free_area(nullptr);
}

TEST_F(ScreenArea, RestoreAtPlacesAndCuts) {
    // A 5 x 5 block of 'a'..'e' rows.
    for (int r = 0; r < 5; ++r) {
        scr_goto(2 + r, 2);
        for (int c = 0; c < 5; ++c) scr_put_char('a' + r);
    }
    SavedArea* a = scr_save_area(scr_pos(2, 2), scr_pos(6, 6));
    ASSERT_NE(a, nullptr);

    struct Case {
        // Row and column stand separately: a 0 in either takes the saved value, so scr_pos(0, 40)
        // keeps row 2 and moves only the column.
        ScreenPos at;
        // -1 also reports a block that was cut at the edge, though the part that fits is still
        // written. At row 24 only rows 24 and 25 fit; at 21, 76 the block ends exactly at 25, 80
        // and the result is 0.
        int result;
        int top, left, rows, cols; // where the cells land and how many
    };
    const Case cases[] = {
        {0, 0, 2, 2, 5, 5},
        {scr_pos(10, 30), 0, 10, 30, 5, 5},
        {scr_pos(0, 40), 0, 2, 40, 5, 5},
        {scr_pos(12, 0), 0, 12, 2, 5, 5},
        {scr_pos(24, 10), -1, 24, 10, 2, 5},
        {scr_pos(10, 78), -1, 10, 78, 5, 3},
        {scr_pos(25, 80), -1, 25, 80, 1, 1},
        {scr_pos(21, 76), 0, 21, 76, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.at));
        std::vector<uint8_t> before = shadow_copy();
        scr_goto(8, 8);
        EXPECT_EQ(scr_restore_area(a, c.at), c.result);
        EXPECT_EQ(scr_where(), scr_pos(8, 8));
        for (int r = 0; r < c.rows; ++r)
            for (int col = 0; col < c.cols; ++col) EXPECT_EQ(shadow_char(c.top + r, c.left + col), 'a' + r);
        // Nothing outside the written rectangle changed.
        const uint8_t* s = screen_state().shadow.get();
        for (int cell = 0; cell < SCR_CELLS; ++cell) {
            // Cells are numbered along the rows from 0, so cell 80 is row 2, column 1.
            int row = cell / 80 + 1, col = cell % 80 + 1;
            bool inside = row >= c.top && row < c.top + c.rows && col >= c.left && col < c.left + c.cols;
            if (!inside) {
                ASSERT_EQ(s[cell * 2], before[cell * 2]) << row << "," << col;
            }
        }
        scr_flush();
        // The terminal counts rows and columns from 0, the screen routines from 1.
        EXPECT_EQ(vterm_char(c.top - 1, c.left - 1), 'a');
    }
    // A start outside the screen leaves nothing to write, and restoring a null area counts as
    // success.
    EXPECT_EQ(scr_restore_area(a, scr_pos(26, 1)), -1);
    EXPECT_EQ(scr_restore_area(a, scr_pos(1, 81)), -1);
    EXPECT_EQ(scr_restore_area(nullptr, scr_pos(1, 1)), 0);
    std::free(a);
}

TEST_F(ScreenArea, ScrollUpMovesRowsAndKeepsRealScreenEqual) {
    scr_set_attr(0x1117);
    for (int row = 1; row <= 25; ++row) {
        scr_goto(row, 1);
        // Row 1 holds 'A' and row 25 'Y', so each letter tells which row it came from.
        scr_put_char('A' + row - 1);
    }
    // Somewhere other than the last row, to show that scrolling itself moves the position to 25,
    // 1.
    scr_goto(5, 5);
    scr_scroll_up();
    EXPECT_EQ(scr_where(), scr_pos(25, 1));
    EXPECT_EQ(shadow_char(1, 1), 'B');
    EXPECT_EQ(shadow_char(24, 1), 'Y');
    EXPECT_EQ(shadow_char(25, 1), 0);
    // The row that comes in is empty but takes the current attribute, here 0x17.
    EXPECT_EQ(shadow_attr(25, 1), 0x17);
    scr_flush();
    for (int r = 0; r < 25; ++r) EXPECT_EQ(vterm_row_text(r), shadow_row(r + 1)) << "row " << r + 1;
    EXPECT_EQ(vterm_attr(24, 40), 0x17);
    EXPECT_EQ(term_cursor().row, 24);
    EXPECT_EQ(term_cursor().col, 0);
}

} // namespace
