// The help viewer on the virtual terminal: the formatter's lines, the window
// and what it gives back, the notice, and the keys that close it.
#include "help_compiler.h"
#include "help_test_support.h"

#include <fstream>
#include <iterator>

namespace {

const std::string kBlankLine(40, ' ');

// A text line is 38 cells with a blank margin on each side, 40 in all. The text must not be longer
// than 38, or the subtraction wraps around and the string cannot be built.
std::string lineOf(const std::string& text) { return " " + text + std::string(38 - text.size(), ' ') + " "; }

struct FormatCase {
    const char* name;
    std::string topic;                 // raw topic bytes
    std::vector<std::string> expected; // rows 4, 5, ... (40 cells each)
};
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

std::string numberedLines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\n";
    return text;
}

class HelpFormatter : public HelpTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(HelpFormatter, LaysOutTheTopic) {
    const FormatCase& c = GetParam();
    // The bytes go in uncompressed by any compiler, so a case can hold tokens and unfinished lines
    // that compileHelp would not write.
    write(HELP_FILE_NAME, help_file_bytes({c.topic}));
    HelpShot shot = runHelp(1);
    for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(shot.line(4 + static_cast<int>(i)), c.expected[i]) << i;
    // Nothing but the frame below the rows the case names.
    for (int row = 4 + static_cast<int>(c.expected.size()); row <= 22; ++row)
        EXPECT_EQ(shot.line(row), kBlankLine) << row;
}

// Tokens expand before the cut at 38 cells: after 30 characters only "spreadsh" of the word still
// fits, 30 + 8. A line is drawn only once its line end is read, and of 19 lines the last two are
// left out, so rows 21 and 22 stay blank.
INSTANTIATE_TEST_SUITE_P(
    Cases, HelpFormatter,
    ::testing::Values(
        FormatCase{"TokenThenLineEnd", "\xCD\n", {lineOf("The")}},
        FormatCase{"TenBlanksToken", "a\xA0z\n", {lineOf("a          z")}},
        FormatCase{"BlankRunsAndWords", "\xA4\xCA\xA3\xBD\xA1.\n", {lineOf("  the   field     .")}},
        FormatCase{"LastLineWithoutEndNotShown", "one\ntwo", {lineOf("one"), kBlankLine}},
        FormatCase{"LongLineCutAt38", std::string(45, 'x') + "\n", {lineOf(std::string(38, 'x'))}},
        FormatCase{"TokenCutAtLineEnd", std::string(30, 'x') + "\xA5\n", {lineOf(std::string(30, 'x') + "spreadsh")}},
        FormatCase{"EmptyLines", "\n\nc\n", {kBlankLine, kBlankLine, lineOf("c")}},
        FormatCase{"SeventeenLinesAtMost",
                   numberedLines(19),
                   {lineOf("line 1"), lineOf("line 2"), lineOf("line 3"), lineOf("line 4"), lineOf("line 5"),
                    lineOf("line 6"), lineOf("line 7"), lineOf("line 8"), lineOf("line 9"), lineOf("line 10"),
                    lineOf("line 11"), lineOf("line 12"), lineOf("line 13"), lineOf("line 14"), lineOf("line 15"),
                    lineOf("line 16"), lineOf("line 17")}}),
    [](const auto& info) { return std::string(info.param.name); });

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The help file built from the shipped source.
std::string shippedHelpFile() {
    std::vector<uint8_t> file;
    std::vector<std::string> errors;
    // This check does not stop the caller; after a failed compile the test goes on with whatever
    // bytes came back.
    EXPECT_TRUE(compileHelp(readFile(KOVA_HELP_SOURCE), "lexkeep_help.txt", &file, &errors));
    return std::string(file.begin(), file.end());
}

// A screen full of characters and colours, for checking what comes back.
void paintBusyScreen() {
    for (int row = 1; row <= SCR_ROWS; ++row) {
        for (int col = 1; col <= SCR_COLS; ++col) {
            scr_goto(row, col);
            // Attribute and character both change from each column to the next, so a cell put back
            // one place off shows up. Row 1, column 1 gets 0x1108 and '%'; the characters run from
            // '!' to 'z' and are never blank.
            scr_set_attr(0x1100 | ((row * 7 + col) & 0x7F));
            scr_put_char('!' + (row * 3 + col) % 90);
        }
    }
}

TEST_F(HelpTest, WindowShowsTopicAndGivesEverythingBack) {
    write(HELP_FILE_NAME, shippedHelpFile());
    paintBusyScreen();
    // Painting moves the output position and changes the attribute, so the state to be given back
    // is set only after it.
    scr_set_attr(0x1134);
    scr_cursor_shape(5);
    key_set_echo(1);
    scr_goto(7, 9);
    // The flush brings the terminal up to date before the screen and cursor are recorded for
    // comparison.
    scr_flush();
    std::vector<std::string> rowsBefore = shadow_rows();
    std::vector<uint8_t> attrsBefore = shadow_attrs();
    TermCursor cursorBefore = term_cursor();

    HelpShot shot = runHelp(1);

    EXPECT_EQ(shot.waits, 1);
    // The window: single-line frame in 0x0c, inside in 0x09, text from row 4.
    EXPECT_EQ(static_cast<uint8_t>(shot.rows[2][38]), 0xDA);
    // Index 22 and 79 are row 23 and column 80, the lower right corner. The cast is needed because
    // a plain char may be negative for values above 0x7F.
    EXPECT_EQ(static_cast<uint8_t>(shot.rows[22][79]), 0xD9);
    EXPECT_EQ(shot.attr(3, 39), 0x0C);
    EXPECT_EQ(shot.attr(12, 60), 0x09);
    // The first cell is the margin. This ties the test to the shipped text: topic 1 has to begin
    // with "CREATE".
    EXPECT_EQ(shot.line(4).substr(0, 7), " CREATE");
    EXPECT_FALSE(shot.cursorVisible);
    // Outside the window nothing changed.
    for (int row = 1; row <= SCR_ROWS; ++row) {
        // Columns 1 to 38 lie left of the window on every row.
        EXPECT_EQ(shot.rows[row - 1].substr(0, 38), rowsBefore[row - 1].substr(0, 38)) << row;
        if (row < HELP_WINDOW_TOP || row > HELP_WINDOW_BOTTOM) {
            EXPECT_EQ(shot.rows[row - 1], rowsBefore[row - 1]) << row;
        }
    }

    // Afterwards: the covered cells, the attribute, the output position, the
    // echo flag and the cursor as before.
    EXPECT_EQ(shadow_rows(), rowsBefore);
    EXPECT_EQ(shadow_attrs(), attrsBefore);
    // Passing -1 reads back the attribute in force, and the same goes for the echo flag below.
    EXPECT_EQ(scr_set_attr(-1), 0x1134);
    EXPECT_EQ(scr_where(), scr_pos(7, 9));
    EXPECT_EQ(key_set_echo(-1), 1);
    // Cursor changes must reach the terminal before its state is read again.
    scr_flush();
    TermCursor cursorAfter = term_cursor();
    EXPECT_TRUE(cursorAfter.visible);
    EXPECT_EQ(cursorAfter.start, cursorBefore.start);
    EXPECT_EQ(cursorAfter.end, cursorBefore.end);
}

TEST_F(HelpTest, EveryShippedTopicShowsText) {
    write(HELP_FILE_NAME, shippedHelpFile());
    for (int topic = 1; topic <= HELP_TOPICS; ++topic) {
        HelpShot shot = runHelp(topic);
        // The notice leaves row 4 blank as well, so this check would catch it too; the next one
        // names the cause.
        EXPECT_NE(shot.line(4), kBlankLine) << topic;
        EXPECT_FALSE(shot.rows[12].find("is not accessible") != std::string::npos) << topic;
    }
}

TEST_F(HelpTest, MissingHelpFileShowsNotice) {
    // No help file was written, and the fixture leaves no other place to find one.
    HelpShot shot = runHelp(3);
    EXPECT_EQ(shot.rows[12].substr(43, 9), "Help text");
    EXPECT_EQ(shot.rows[13].substr(43, 17), "is not accessible");
    EXPECT_EQ(shot.line(4), kBlankLine);
}

TEST_F(HelpTest, HelpFileFoundAlongPath) {
    mkdir("share");
    write("share/" + std::string(HELP_FILE_NAME), help_file_bytes({"from path\n"}));
    // The file lies only in the subfolder, so the text can appear only if the viewer searches
    // PATH.
    setenv("PATH", at("share").c_str(), 1);
    EXPECT_EQ(runHelp(1).line(4), lineOf("from path"));
}

TEST_F(HelpTest, TopicTheFileLacksShowsEmptyWindow) {
    write(HELP_FILE_NAME, help_file_bytes({"one\n", "two\n"}));
    // The numbers are one past the count, the index slot that holds the count itself, a negative
    // one, and the greatest count 12 bits can hold. Checking rows 4 to 22 also rules out the
    // notice, which would fill rows 13 and 14.
    for (int topic : {3, 0, -1, 4095}) {
        HelpShot shot = runHelp(topic);
        for (int row = 4; row <= 22; ++row) EXPECT_EQ(shot.line(row), kBlankLine) << topic << " " << row;
    }
}

TEST_F(HelpTest, MouseMovementKeepsWindowButtonReleaseClosesIt) {
    write(HELP_FILE_NAME, help_file_bytes({"text\n"}));
    uint16_t callerMask = KBD_MOUSE_MOVED | KBD_MOUSE_LEFT_RELEASED;
    kbd_mouse_on(callerMask);

    // The movement arrives at the first wait and must be ignored, so the viewer waits again and
    // the "x" fed then closes it. The button release below ends the first wait at once.
    EXPECT_EQ(runHelp(1, "", vterm_mouse_report(32, 50, 10, false)).waits, 2);
    // Whatever mask the viewer uses while open, the caller's must be back afterwards.
    EXPECT_EQ(kbd_mouse_state().mask, callerMask);
    EXPECT_EQ(runHelp(1, "", vterm_mouse_report(0, 50, 10, true)).waits, 1);
    EXPECT_EQ(kbd_mouse_state().mask, callerMask);
}

TEST_F(HelpTest, ViewerLeavesNoHelpFileOpen) {
    write(HELP_FILE_NAME, help_file_bytes({"text\n"}));
    runHelp(1);
    EXPECT_EQ(helpState().file, -1);
}

} // namespace
