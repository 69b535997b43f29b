// Video services on the virtual terminal: mode, present, cursor, scroll.
#include "platform/video.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/terminal.h"
#include "platform/vterm.h"

namespace {

// Exercises the video calls against a virtual terminal and checks the exact bytes that reach it.
// Tests change the cells in video memory or the cursor, call vid_present, then read the result
// from vterm_terminal_output or from the terminal's own cells. Output accumulates until
// vterm_clear_terminal_output, so a test clears it just before the step whose bytes it compares.
// What is sent depends on what the terminal already shows, so the order of steps and table rows
// matters. The fixture opens and closes a default terminal around each of its tests, while the
// VideoSize tests open their own with a chosen size.
class Video : public testing::Test {
protected:
    void SetUp() override { vterm_open(); }
    void TearDown() override { vterm_close(); }
    // Stores text from a zero-based position as pairs of bytes, character then attribute: with 80
    // columns, row 4 column 10 is cell 330, bytes 660 and 661. There is no clipping, so text
    // passing the last column runs on into the next row. Only memory changes; the terminal sees it
    // at the next present.
    static void put(int row, int col, const std::string& text, uint8_t attr) {
        uint8_t* mem = vid_memory(0xB800);
        for (size_t i = 0; i < text.size(); ++i) {
            size_t cell = static_cast<size_t>(row * VID_COLS + col) + i;
            mem[2 * cell] = static_cast<uint8_t>(text[i]);
            mem[2 * cell + 1] = attr;
        }
    }
};

TEST_F(Video, ModeTakesTheScreenAndPresentSendsOnlyChanges) {
    ASSERT_EQ(vid_set_mode(3), 0);
    EXPECT_EQ(vterm_video_mode(), 3);
    std::string out = vterm_terminal_output();
    EXPECT_EQ(out.rfind("\x1b[?1049h", 0), 0u) << "alternate screen first";
    EXPECT_NE(out.find("\x0f\x1b(B"), std::string::npos) << "ASCII character set, whatever was selected before";
    EXPECT_NE(out.find("\x1b[2J"), std::string::npos);
    // Both segments yield one pointer, so a write through either reaches the same cells.
    EXPECT_EQ(vid_memory(0xB000), vid_memory(0xB800));
    EXPECT_EQ(vid_memory(0xB800)[1], 0x07);

    put(4, 10, "Hi\xcd", 0x1E);
    vterm_clear_terminal_output();
    vid_present();
    // The 23 bytes are 6 to hide the cursor, 7 to move, 8 for the colours and 2 for the text.
    // Positions are sent one-based, so row 4 column 10 becomes 5;11, and attribute 0x1E splits
    // into foreground 14 (93) and background 1 (44). The third character is checked below through
    // the terminal's cell instead.
    EXPECT_EQ(vterm_terminal_output().substr(0, 23), "\x1b[?25l\x1b[5;11H\x1b[93;44mHi");
    EXPECT_EQ(vterm_row_text(4).substr(10, 2), "Hi");
    EXPECT_EQ(vterm_char(4, 12), 0xCD);
    EXPECT_EQ(vterm_attr(4, 12), 0x1E);

    // With nothing changed, a present must send no bytes and must not be counted either.
    int presents = vterm_presents();
    vterm_clear_terminal_output();
    vid_present();
    EXPECT_EQ(vterm_terminal_output(), "");
    EXPECT_EQ(vterm_presents(), presents);

    vid_restore();
    out = vterm_terminal_output();
    EXPECT_NE(out.find("\x1b[?25h"), std::string::npos);
    EXPECT_EQ(out.substr(out.size() - 8), "\x1b[?1049l");
}

TEST_F(Video, NothingIsSentBeforeTheModeIsSet) {
    put(0, 0, "x", 0x07);
    vid_present();
    EXPECT_EQ(vterm_terminal_output(), "");
}

TEST(VideoSize, SmallTerminalIsRefusedInWords) {
    VtermOptions options;
    options.cols = 70;
    options.rows = 20;
    vterm_open(options);
    term_set_program_name("lexkeep");
    testing::internal::CaptureStderr();
    EXPECT_EQ(vid_set_mode(3), -1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "lexkeep needs a terminal of at least 80 columns and 24 lines; this one has 70x20\n");
    EXPECT_EQ(vterm_terminal_output(), "");
    // The refusal is not final: once the terminal is large enough, the same call succeeds without
    // reopening it.
    vterm_resize(80, 25);
    EXPECT_EQ(vid_set_mode(3), 0);
    term_set_program_name(nullptr);
    vterm_close();
}

TEST_F(Video, CursorShapesPositionAndHiding) {
    ASSERT_EQ(vid_set_mode(3), 0);
    int row, col, start, end;
    bool visible;
    vid_get_cursor(&row, &col, &start, &end);
    EXPECT_EQ(start, 6); // the start-up underline of a colour adapter
    EXPECT_EQ(end, 7);

    struct Shape {
        int start, end;
        const char* sent;
        bool visible;
    };
    // Each row starts from the state the previous one left, so reordering them changes the
    // expected bytes. An empty string means the terminal already shows the right thing: 4 to 7
    // gives the same block as 0 to 7, so nothing is sent.
    const Shape shapes[] = {
        {9, 9, "\x1b[?25l", false}, // start line below the cell
        {0x20, 7, "", false},       // bit 5: off (already hidden)
        {0, 7, "\x1b[2 q\x1b[?25h", true},
        {4, 7, "", true}, // half block: still a block
        {6, 7, "\x1b[4 q", true},
    };
    vid_set_cursor_pos(3, 7);
    // Sends the position and leaves the cursor shown, so the first row of the table yields the
    // hide sequence alone.
    vid_present();
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.start);
        vid_set_cursor_shape(s.start, s.end);
        vterm_clear_terminal_output();
        vid_present();
        std::string out = vterm_terminal_output();
        EXPECT_EQ(out, s.sent);
        vterm_cursor(&row, &col, &visible, &start, &end);
        EXPECT_EQ(visible, s.visible);
        // The start line is reported as it was set, including 0x20 with its hiding bit.
        EXPECT_EQ(start, s.start);
    }
    vid_set_cursor_pos(24, 0);
    vterm_clear_terminal_output();
    vid_present();
    // Column 1 is left out of the move, being the default: row 24 column 0 is sent as 25H.
    EXPECT_EQ(vterm_terminal_output(), "\x1b[25H");
    vterm_cursor(&row, &col, &visible, nullptr, nullptr);
    EXPECT_EQ(row, 24);
    EXPECT_EQ(col, 0);
}

TEST_F(Video, CursorIsHiddenWhileCellsAreDrawn) {
    ASSERT_EQ(vid_set_mode(3), 0);
    vid_set_cursor_pos(3, 7);
    vid_present();
    struct Step {
        const char* name;
        // A plain function pointer suffices because the lambdas capture nothing; they can call put
        // only because it is static.
        void (*change)();
        const char* sent;
    };
    // The steps build on each other. The first draws with the cursor shown, so it is hidden, then
    // moved back to 4;8 and shown again. The third switches it off, so the last sends only a move
    // and the character.
    const Step steps[] = {
        {"cells and the cursor shown", [] { put(10, 0, "ab", 0x07); }, "\x1b[?25l\x1b[11Hab\x1b[4;8H\x1b[?25h"},
        {"a cursor move alone", [] { vid_set_cursor_pos(5, 5); }, "\x1b[6;6H"},
        {"the cursor switched off", [] { vid_set_cursor_shape(9, 9); }, "\x1b[?25l"},
        {"cells while the cursor is off", [] { put(10, 2, "c", 0x07); }, "\x1b[11;3Hc"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        vterm_clear_terminal_output();
        vid_present();
        EXPECT_EQ(vterm_terminal_output(), step.sent);
    }
}

TEST_F(Video, MonochromeAdapterAndItsCursor) {
    // SetUp has already opened a colour terminal; it is replaced here, and TearDown closes the
    // replacement.
    vterm_close();
    VtermOptions options;
    options.mono = true;
    vterm_open(options);
    EXPECT_EQ(vid_equipment_list() & 0x30, 0x30);
    ASSERT_EQ(vid_set_mode(2), 0);
    int start, end;
    vid_get_cursor(nullptr, nullptr, &start, &end);
    EXPECT_EQ(start, 11);
    EXPECT_EQ(end, 12);
    put(0, 0, "R", 0x70);
    vterm_clear_terminal_output();
    vid_present();
    // Attribute 0x70 comes out as reverse video (7) with no colour codes.
    EXPECT_NE(vterm_terminal_output().find("\x1b[0;7mR"), std::string::npos);
    struct Shape {
        int start, end;
        const char* sent;
    };
    // Again in sequence: the cursor is shown at first, so row one hides it, row two sets the shape
    // and shows it, and row three needs only the new shape.
    const Shape shapes[] = {
        {15, 15, "\x1b[?25l"},        // hidden below a 14-line cell
        {0, 12, "\x1b[2 q\x1b[?25h"}, // block
        {11, 12, "\x1b[4 q"},         // underline
        {9, 9, "\x1b[?25l"},          // the colour table's hidden shape, in mode 2 too
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.start);
        vid_set_cursor_shape(s.start, s.end);
        vterm_clear_terminal_output();
        vid_present();
        EXPECT_EQ(vterm_terminal_output(), s.sent);
    }
}

TEST_F(Video, ColourTerminalEquipmentList) { EXPECT_EQ(vid_equipment_list() & 0x30, 0x20); }

TEST_F(Video, ScrollWindowUpAndBlank) {
    for (int row = 0; row < VID_ROWS; ++row) put(row, 0, std::string(VID_COLS, static_cast<char>('A' + row)), 0x07);
    // Arguments are the line count, top, left, bottom, right and the fill attribute, with both
    // corners inside the window. Row n holds the letter 'A' + n, so after one line row 2 shows row
    // 3's 'D', row 4 shows row 5's 'F', and row 5 is blank.
    vid_scroll_up(1, 2, 10, 5, 19, 0x1F);
    const uint8_t* mem = vid_memory(0xB800);
    auto at = [&](int row, int col) { return mem[2 * (row * VID_COLS + col)]; };
    auto attr = [&](int row, int col) { return mem[2 * (row * VID_COLS + col) + 1]; };
    EXPECT_EQ(at(2, 10), 'D');
    EXPECT_EQ(at(4, 19), 'F');
    EXPECT_EQ(at(5, 10), ' ');
    EXPECT_EQ(attr(5, 15), 0x1F);
    EXPECT_EQ(at(2, 9), 'C'); // outside the window
    EXPECT_EQ(at(2, 20), 'C');
    EXPECT_EQ(at(6, 10), 'G');
    vid_scroll_up(0, 0, 0, 24, 79, 0x07); // 0 lines: blank the window
    for (int row = 0; row < VID_ROWS; ++row) EXPECT_EQ(at(row, 40), ' ');
}

TEST_F(Video, WaitingForAKeyShowsPendingChangesAndResizeRepaints) {
    ASSERT_EQ(vid_set_mode(3), 0);
    put(10, 0, "pending", 0x07);
    EXPECT_EQ(con_wait_input(-1), -1); // no input: it ends, but shows the screen first
    EXPECT_TRUE(vterm_row_contains(10, "pending"));
    vterm_clear_terminal_output();
    // The resize alone must trigger the repaint; no vid_present follows.
    vterm_resize(100, 40);
    std::string out = vterm_terminal_output();
    EXPECT_EQ(out.rfind("\x1b[?25l", 0), 0u) << "the cursor is hidden while the screen is drawn again";
    EXPECT_NE(out.find("\x1b[2J"), std::string::npos);
    EXPECT_NE(out.find("pending"), std::string::npos);
}

// Resized too small: the notice alone, nothing else sent, keys held; large
// enough again: every cell painted from video memory, the keys handed out.
TEST_F(Video, TooSmallShowsTheNoticeAndHoldsKeysUntilEnlarged) {
    ASSERT_EQ(vid_set_mode(3), 0);
    put(3, 5, "before", 0x1E);
    vid_present();
    // The notice is centred: 50 characters in 60 columns leave 5 on the left, so it starts at
    // column 6. Where the long text does not fit the short one is used, cut to the width at 10
    // columns. The 79x30 case shows that one short dimension is enough.
    const struct {
        int cols, rows;
        const char* notice;
    } cases[] = {
        {60, 20, "\x1b[10;6HThe window must be at least 80 columns by 24 lines"},
        {79, 30, "\x1b[15;15HThe window must be at least 80 columns by 24 lines"},
        {30, 10, "\x1b[5;9HAt least 80x24"},
        {10, 3, "\x1b[2;1HAt least 8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notice);
        vterm_clear_terminal_output();
        vterm_resize(c.cols, c.rows);
        std::string out = vterm_terminal_output();
        EXPECT_NE(out.find("\x1b[2J"), std::string::npos) << out;
        EXPECT_EQ(out.substr(out.size() - std::strlen(c.notice)), c.notice);
        // Video memory stays writable while the notice is up; this text must appear after the
        // enlargement.
        put(4, 0, "meanwhile", 0x07);
        vterm_clear_terminal_output();
        vid_present();
        EXPECT_EQ(vterm_terminal_output(), "");
    }
    vterm_feed_keys("ab");
    // Held keys look like no input at all, both to a poll and to a wait; the same wait returns 1
    // once the window is large enough.
    EXPECT_EQ(con_poll_byte(), -1);
    EXPECT_EQ(con_wait_input(0), 0);
    vterm_clear_terminal_output();
    vterm_resize(80, 25);
    EXPECT_NE(vterm_terminal_output().find("\x1b[2J"), std::string::npos);
    const uint8_t* mem = vid_memory(0xB800);
    for (int cell = 0; cell < VID_CELLS; ++cell) {
        ASSERT_EQ(vterm_char(cell / VID_COLS, cell % VID_COLS), mem[2 * cell]) << cell;
        ASSERT_EQ(vterm_attr(cell / VID_COLS, cell % VID_COLS), mem[2 * cell + 1]) << cell;
    }
    EXPECT_TRUE(vterm_row_contains(4, "meanwhile"));
    EXPECT_EQ(con_wait_input(0), 1);
    EXPECT_EQ(con_poll_byte(), 'a');
}

// A terminal of 24 lines shows rows 1-24, its first line being row 1;
// while the cursor shows on row 25 it shows rows 2-25.
TEST(VideoSize, TwentyFourLinesKeepTheCursorsRowInView) {
    VtermOptions options;
    options.rows = 24;
    vterm_open(options);
    ASSERT_EQ(vid_set_mode(3), 0);
    uint8_t* mem = vid_memory(0xB800);
    mem[0] = 'T';                   // row 1
    mem[2 * (23 * VID_COLS)] = 'M'; // row 24
    mem[2 * (24 * VID_COLS)] = 'B'; // row 25
    vid_set_cursor_pos(18, 4);
    // Also needed for the search for 'B' below: setting the mode sends a character set sequence
    // that itself contains that letter.
    vterm_clear_terminal_output();
    vid_present();
    std::string out = vterm_terminal_output();
    EXPECT_NE(out.find("\x1b[HT"), std::string::npos) << out;
    EXPECT_NE(out.find("\x1b[24HM"), std::string::npos) << out;
    EXPECT_EQ(out.find('B'), std::string::npos) << "row 25 is out of view: " << out;
    EXPECT_NE(out.find("\x1b[19;5H"), std::string::npos) << "the cursor on its line: " << out;

    vid_set_cursor_pos(24, 2);
    vterm_clear_terminal_output();
    vid_present();
    out = vterm_terminal_output();
    EXPECT_NE(out.find("\x1b[2J"), std::string::npos) << "painted again for the new view: " << out;
    EXPECT_NE(out.find("\x1b[23HM"), std::string::npos) << out;
    EXPECT_NE(out.find("\x1b[24HB"), std::string::npos) << out;
    EXPECT_EQ(out.find('T'), std::string::npos) << "row 1 is out of view: " << out;
    EXPECT_NE(out.find("\x1b[24;3H"), std::string::npos) << "the cursor on the last line: " << out;

    vid_set_cursor_shape(9, 9); // hidden: rows 1-24 again
    vterm_clear_terminal_output();
    vid_present();
    // The cursor's position is still row 25, so the view depends on its being visible, not on
    // position alone.
    EXPECT_NE(vterm_terminal_output().find("\x1b[HT"), std::string::npos);
    vterm_close();
}

} // namespace
