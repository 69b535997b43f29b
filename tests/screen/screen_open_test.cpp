// Terminal kinds, start-up, flush, refresh, cursor shapes, close, suspend
// and beeps.
#include "screen_fixture.h"

#include "platform/video.h"

#include <cstring>
#include <string>

namespace {

// One start-up case: the ZAVOTERM value and the machine's equipment go in, and the other fields
// are what scr_open must derive from them. colourStyle is expected of both colourFg and colourBg.
struct KindCase {
    const char* zavoterm; // null: unset
    bool monoMachine;
    TermKind kind;
    uint16_t segment;
    bool colourStyle;
    bool retraceWait;
    int videoMode;
    bool monoCursors;
};

// Unset, empty and unknown values (CMX) leave the choice to the equipment: 0xB000 and mode 2 on a
// mono machine, 0xB800 and mode 3 on a colour one. A known value overrides the equipment in either
// letter case. CM keeps the colour segment and cursors but takes mode 2 without colour style. FF
// adds the retrace wait, which the automatic colour kind has too.
const KindCase kKindCases[] = {
    {nullptr, true, TERM_AUTO, 0xB000, false, false, 2, true},
    {nullptr, false, TERM_AUTO, 0xB800, true, true, 3, false},
    {"M", false, TERM_MONO, 0xB000, false, false, 2, true},
    {"m", true, TERM_MONO, 0xB000, false, false, 2, true},
    {"CC", true, TERM_COLOUR, 0xB800, true, false, 3, false},
    {"ccff", false, TERM_COLOUR_WAIT, 0xB800, true, true, 3, false},
    {"CCFFX", false, TERM_COLOUR_WAIT, 0xB800, true, true, 3, false},
    {"cm", false, TERM_COLOUR_MONO, 0xB800, false, false, 2, false},
    {"CMFF", false, TERM_COLOUR_MONO_WAIT, 0xB800, false, true, 2, false},
    {"CMX", false, TERM_AUTO, 0xB800, true, true, 3, false},
    {"CMX", true, TERM_AUTO, 0xB000, false, false, 2, true},
    {"", false, TERM_AUTO, 0xB800, true, true, 3, false},
};

TEST(ScreenOpen, TerminalKindFromZavotermAndEquipment) {
    for (const KindCase& c : kKindCases) {
        SCOPED_TRACE(std::string("ZAVOTERM=") + (c.zavoterm ? c.zavoterm : "(unset)") +
                     (c.monoMachine ? " mono machine" : " colour machine"));
        VtermOptions options;
        options.mono = c.monoMachine;
        ASSERT_EQ(screen_test_open(options, c.zavoterm), 0);
        const ScreenState& st = screen_state();
        EXPECT_EQ(scr_term_kind(), c.kind);
        EXPECT_EQ(st.segment, c.segment);
        EXPECT_EQ(st.colourFg, c.colourStyle);
        EXPECT_EQ(st.colourBg, c.colourStyle);
        EXPECT_EQ(st.retraceWait, c.retraceWait);
        EXPECT_EQ(vterm_video_mode(), c.videoMode);
        EXPECT_EQ(st.cursors, c.monoCursors ? kMonoCursors : kColourCursors);
        screen_test_close();
    }
}

TEST(ScreenOpen, CursorIndexFromStartLine) {
    struct Case {
        unsigned start;
        bool mono;
        int index;
    };
    // The start lines lie on both sides of each threshold. With the colour table, 6 and up give 5,
    // 5 and 4 give 3, and 3 and below give 1; with the mono table the steps are between 11 and 10
    // and between 6 and 5.
    const Case cases[] = {
        {7, false, 5}, {6, false, 5},    {5, false, 3}, {4, false, 3}, {3, false, 1},
        {0, false, 1}, {0x20, false, 5}, // the hidden bit compares as a large start line
        {12, true, 5}, {11, true, 5},    {10, true, 3}, {6, true, 3},  {5, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("start line " + std::to_string(c.start) + (c.mono ? " mono" : " colour"));
        EXPECT_EQ(cursor_index_from_start(c.start, c.mono ? kMonoCursors : kColourCursors), c.index);
    }
}

TEST(ScreenOpen, StartStateAndCursorShapeOfStartIndex) {
    // The start shape is read from a terminal the library has not touched, since scr_open replaces
    // the shape with the nearest one of its table. The second terminal, opened with default
    // options, is expected to start with the same shape.
    vterm_open();
    int row, col, start, end;
    vid_get_cursor(&row, &col, &start, &end);
    vterm_close();

    ASSERT_EQ(screen_test_open(), 0);
    const ScreenState& st = screen_state();
    EXPECT_EQ(st.attr, ATTR_DEFAULT);
    EXPECT_EQ(scr_where(), scr_pos(1, 1));
    EXPECT_EQ(st.cursorIndex, cursor_index_from_start(unsigned(start), kColourCursors));
    TermCursor cursor = term_cursor();
    EXPECT_EQ(cursor.start, kColourCursors[st.cursorIndex].start);
    EXPECT_EQ(cursor.end, kColourCursors[st.cursorIndex].end);
    EXPECT_EQ(key_set_echo(-1), 1);
    screen_test_close();
}

// The refused sizes include one that fails only by its width (79x25) and one that fails only by
// its height (80x23), so each limit is tested by itself.
TEST(ScreenOpen, ATerminalBelow80x24IsTooSmallAnd80x24Opens) {
    const struct {
        int cols, rows, result;
    } cases[] = {
        {70, 20, SCR_TOO_SMALL}, {79, 25, SCR_TOO_SMALL}, {80, 23, SCR_TOO_SMALL}, {80, 24, 0}, {120, 40, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.rows));
        VtermOptions options;
        options.cols = c.cols;
        options.rows = c.rows;
        testing::internal::CaptureStderr();
        EXPECT_EQ(screen_test_open(options), c.result);
        // A message on standard error must appear exactly when the open is refused.
        EXPECT_EQ(testing::internal::GetCapturedStderr().empty(), c.result == 0);
        // This runs after a refused open too, so closing must also work on a library that did not
        // open.
        screen_test_close();
    }
}

using ScreenFlush = ScreenTest;

TEST_F(ScreenFlush, NothingReachesTheScreenBeforeFlush) {
    scr_goto(3, 4);
    scr_put_text("Hello");
    EXPECT_FALSE(vterm_row_contains(2, "Hello"));
    scr_flush();
    EXPECT_TRUE(vterm_row_contains(2, "Hello"));
    // Library positions count from 1 and the virtual terminal's from 0, so the H written at (3, 4)
    // is read at (2, 3).
    EXPECT_EQ(vterm_char(2, 3), 'H');
    EXPECT_EQ(vterm_attr(2, 3), 0x07);
}

TEST_F(ScreenFlush, RewritingSameCellsLeavesChangedRangeEmpty) {
    scr_goto(5, 10);
    scr_put_text("same");
    scr_flush();
    scr_goto(5, 10);
    scr_put_text("same");
    // Writes are compared with the shadow, so equal cells mark nothing as changed; an empty range
    // has low at or above high.
    EXPECT_FALSE(screen_state().dirty);
    EXPECT_GE(screen_state().low, screen_state().high);
    scr_goto(5, 11);
    scr_put_char('o');
    EXPECT_TRUE(screen_state().dirty);
    // The range counts cells from 0 and its end is exclusive. Row 5, column 11 is cell 4 * 80 + 10
    // = 330, where 'o' replaces the 'a' of "same", so low is 330 and high 331.
    EXPECT_EQ(screen_state().low, 4 * 80 + 10);
    EXPECT_EQ(screen_state().high, 4 * 80 + 11);
}

TEST_F(ScreenFlush, ClearBlanksRealScreenWithClearAttribute) {
    scr_put_text("text to go");
    scr_flush();
    scr_set_attr(0x1117);
    scr_clear();
    // Only the low byte of the attribute 0x1117 reaches the cells, here 0x17.
    EXPECT_EQ(screen_state().clearAttr, 0x17);
    scr_flush();
    for (int row : {0, 12, 24})
        for (int col : {0, 40, 79}) {
            EXPECT_EQ(vterm_attr(row, col), 0x17) << row << "," << col;
            EXPECT_TRUE(vterm_char(row, col) == ' ' || vterm_char(row, col) == 0);
        }
}

TEST_F(ScreenFlush, RefreshReadBackThenRepaintShowsSameScreen) {
    scr_goto(1, 1);
    scr_put_text("first line");
    scr_goto(25, 70);
    scr_put_text("last");
    scr_flush();
    std::string before[25];
    for (int r = 0; r < 25; ++r) before[r] = vterm_row_text(r);

    scr_goto(10, 1);
    scr_put_text("unflushed"); // dropped by the read-back
    // The argument -2 reads the real screen back into the shadow and puts the output position at
    // the start of row 25; -1 below paints the shadow onto the real screen again.
    scr_refresh(-2);
    EXPECT_EQ(scr_where(), scr_pos(25, 1));
    EXPECT_EQ(shadow_row(10), std::string(80, ' '));
    scr_refresh(-1);
    for (int r = 0; r < 25; ++r) EXPECT_EQ(vterm_row_text(r), before[r]) << "row " << r + 1;
    EXPECT_EQ(term_cursor().row, 24);
    EXPECT_EQ(term_cursor().col, 0);
}

TEST_F(ScreenFlush, ReadBackAfterClearKeepsScreenAndShadowEqual) {
    scr_goto(3, 1);
    scr_put_text("still shown");
    scr_flush();
    scr_clear(); // not flushed: the real screen still shows the text
    // The read-back must also cancel the clear that still waits for a flush. Otherwise the flush
    // after "new" would blank row 3 on the real screen while the shadow still held its text.
    scr_refresh(-2);
    EXPECT_EQ(shadow_row(3).substr(0, 11), "still shown");
    scr_goto(5, 1);
    scr_put_text("new");
    scr_flush();
    EXPECT_TRUE(vterm_row_contains(2, "still shown"));
    EXPECT_TRUE(vterm_row_contains(4, "new"));
}

using ScreenCursor = ScreenTest;

// scr_cursor_shape returns the index that was set before the call, so each call here also checks
// what the previous one left behind.
TEST_F(ScreenCursor, ShapeIndexSetsShapeOfTable) {
    int startIndex = screen_state().cursorIndex;
    EXPECT_EQ(scr_cursor_shape(0), startIndex);
    TermCursor cursor = term_cursor();
    EXPECT_EQ(cursor.start, 9);
    EXPECT_EQ(cursor.end, 9);
    EXPECT_FALSE(cursor.visible);
    EXPECT_EQ(scr_cursor_shape(3), 0);
    cursor = term_cursor();
    EXPECT_EQ(cursor.start, 4);
    EXPECT_EQ(cursor.end, 7);
    EXPECT_TRUE(cursor.visible);
    EXPECT_EQ(scr_cursor_shape(6), 3);
    // An index outside the tables keeps the shape and the index.
    for (int bad : {7, -1, 300}) {
        EXPECT_EQ(scr_cursor_shape(bad), 6);
        cursor = term_cursor();
        EXPECT_EQ(cursor.start, 6);
        EXPECT_EQ(cursor.end, 7);
    }
    // Getting 6 back shows that none of the refused indexes was stored.
    EXPECT_EQ(scr_cursor_shape(1), 6);
}

TEST(ScreenCursorKinds, HiddenShapeHidesOnEveryKind) {
    for (const char* kind : {"M", "CC", "CM", "CMFF"}) {
        SCOPED_TRACE(kind);
        ASSERT_EQ(screen_test_open(VtermOptions(), kind), 0);
        scr_cursor_shape(0);
        EXPECT_FALSE(term_cursor().visible);
        scr_cursor_shape(5);
        EXPECT_TRUE(term_cursor().visible);
        screen_test_close();
    }
}

// No text is written, so the hardware cursor can only have moved through scr_show_cursor; (7, 33)
// becomes (6, 32) counted from 0.
TEST_F(ScreenCursor, ShowCursorPlacesHardwareCursorAtOutputPosition) {
    scr_goto(7, 33);
    scr_show_cursor();
    EXPECT_EQ(term_cursor().row, 6);
    EXPECT_EQ(term_cursor().col, 32);
}

TEST(ScreenClose, ScrollsTextUpAndRestoresStartShape) {
    vterm_open();
    int row, col, start, end;
    vid_get_cursor(&row, &col, &start, &end);
    vterm_close();

    ASSERT_EQ(screen_test_open(), 0);
    scr_cursor_shape(0);
    scr_set_attr(0x1117);
    scr_goto(2, 1);
    scr_put_text("row two");
    scr_goto(25, 1);
    scr_put_text("bottom");
    // scr_close is called directly because screen_test_close would also close the virtual terminal
    // that the checks below read. Nothing was flushed before, so closing has to bring the text to
    // the screen itself, then scroll it up one row: row 2 arrives at index 0 and row 25 at index
    // 23, which leaves the last row free for the cursor.
    scr_close();
    EXPECT_TRUE(vterm_row_contains(0, "row two"));
    EXPECT_TRUE(vterm_row_contains(23, "bottom"));
    EXPECT_FALSE(vterm_row_contains(24, "bottom"));
    EXPECT_EQ(screen_state().shadow, nullptr);
    EXPECT_EQ(screen_state().attr, ATTR_DEFAULT);
    TermCursor cursor = term_cursor();
    EXPECT_EQ(cursor.row, 24);
    EXPECT_EQ(cursor.col, 0);
    EXPECT_EQ(cursor.start, start);
    EXPECT_EQ(cursor.end, end);
    // Closing again, and output while closed, do no harm.
    scr_close();
    scr_put_text("closed");
    EXPECT_EQ(scr_box(scr_pos(1, 1), scr_pos(5, 5), 0, 0, 0, "x"), -1);
    screen_test_close();
}

using ScreenSuspend = ScreenTest;

TEST_F(ScreenSuspend, ResumeSetsModeShapeAndMouseAgain) {
    kbd_mouse_on(KBD_MOUSE_MOVED);
    ASSERT_TRUE(vterm_mouse_reporting());
    scr_cursor_shape(3);
    scr_suspend();
    EXPECT_FALSE(vterm_mouse_reporting());
    scr_resume();
    EXPECT_TRUE(vterm_mouse_reporting());
    EXPECT_EQ(vterm_video_mode(), 3);
    EXPECT_EQ(term_cursor().start, 4);
    EXPECT_EQ(term_cursor().end, 7);
}

using ScreenBeep = ScreenTest;

// The flag silences scr_error_beep but not scr_beep. scr_set_beep returns the previous flag: -1
// only asks for it, and another nonzero value is stored as 1, which is why the query after 5 gives
// 1.
TEST_F(ScreenBeep, ErrorBeepFollowsFlag) {
    scr_error_beep();
    EXPECT_EQ(vterm_beeps(), 1);
    EXPECT_EQ(scr_set_beep(0), 1);
    scr_error_beep();
    EXPECT_EQ(vterm_beeps(), 1);
    scr_beep();
    EXPECT_EQ(vterm_beeps(), 2);
    EXPECT_EQ(scr_set_beep(-1), 0);
    EXPECT_EQ(scr_set_beep(5), 0);
    EXPECT_EQ(scr_set_beep(-1), 1);
    scr_error_beep();
    EXPECT_EQ(vterm_beeps(), 3);
}

TEST_F(ScreenBeep, BeepFlushesFirst) {
    scr_put_text("before the bell");
    // No other call here flushes, so the text can only be on the terminal through scr_beep.
    scr_beep();
    EXPECT_TRUE(vterm_row_contains(0, "before the bell"));
}

} // namespace
