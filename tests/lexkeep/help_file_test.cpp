// Damaged and hostile help files: each gives the notice or an empty window,
// and none makes the viewer write outside its window or read outside the
// file.
#include "help_test_support.h"

#include <random>

namespace {

enum class Shows { Notice, EmptyWindow, Text };

struct DamagedCase {
    const char* name;
    std::string bytes;
    Shows shows;
};
void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

// Low byte first, the order in which the index stores its 16-bit words.
std::string le16(unsigned v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
// An entry is two words: the low 16 bits of the offset, then the higher offset bits in the top
// four bits above a 12-bit length. Offset 0x10012 with length 4 gives the words 0x0012 and 0x1004.
std::string entry(unsigned offset, unsigned length) {
    return le16(offset & 0xFFFF) + le16(((offset >> 16) << 12) | (length & 0xFFF));
}

// The index takes 12 bytes, "first" starts at offset 12 and "second" at 18, 25 bytes in all. The
// damaged cases cut or overwrite this layout.
const std::string kGood = help_file_bytes({"first\n", "second\n"});

// Checks the window against what the case shows and the rest of the screen
// against what was there.
void expectWindow(const HelpShot& shot, Shows shows, const std::vector<std::string>& before) {
    // Index 12 is screen row 13, and position 43 is column 44. Both lines of the notice must be
    // there for it to count.
    bool notice = shot.rows[12].substr(43, 9) == "Help text" && shot.rows[13].substr(43, 17) == "is not accessible";
    EXPECT_EQ(notice, shows == Shows::Notice);
    // Row 4 is the first text row, and the notice leaves it blank, so text and notice are told
    // apart.
    bool text = shot.line(4) != std::string(40, ' ');
    EXPECT_EQ(text, shows == Shows::Text);
    // Rows above and below the window must match in full; rows that cross it are compared only in
    // the columns to its left, as it reaches the right edge.
    for (int row = 1; row <= SCR_ROWS; ++row) {
        const std::string& now = shot.rows[row - 1];
        const std::string& was = before[row - 1];
        if (row < HELP_WINDOW_TOP || row > HELP_WINDOW_BOTTOM)
            EXPECT_EQ(now, was) << row;
        else
            EXPECT_EQ(now.substr(0, HELP_WINDOW_LEFT - 1), was.substr(0, HELP_WINDOW_LEFT - 1)) << row;
    }
}

class DamagedHelpFile : public HelpTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedHelpFile, ShowsNoticeOrEmptyWindow) {
    write(HELP_FILE_NAME, GetParam().bytes);
    scr_clear();
    std::vector<std::string> before = shadow_rows();
    // Topic 2 is shown, so a case can leave the entry of topic 1 whole and damage only what the
    // viewer needs.
    expectWindow(runHelp(2), GetParam().shows, before);
    EXPECT_EQ(shadow_rows(), before);
    // The file must be closed on the failing paths too.
    EXPECT_EQ(helpState().file, -1);
}

// Cases that cannot be read give the notice; a missing or empty topic gives an empty window. 4095
// is the greatest length 12 bits hold, and text without a line end is not drawn. The case with
// control bytes passes its length of 12 so that the NUL does not end the string.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedHelpFile,
    ::testing::Values(
        DamagedCase{"Intact", kGood, Shows::Text}, DamagedCase{"EmptyFile", "", Shows::Notice},
        DamagedCase{"ShorterThanFirstEntry", "\x15\x00\x02", Shows::Notice},
        DamagedCase{"IndexCutShort", kGood.substr(0, 8), Shows::Notice},
        DamagedCase{"TopicCountBeyondFile", entry(0, 4095) + kGood.substr(4), Shows::Notice},
        DamagedCase{"TextBeyondEnd", entry(0, 2) + entry(12, 3) + entry(5000, 7) + "ab\n", Shows::Notice},
        DamagedCase{"TextRunsPastEnd", kGood.substr(0, kGood.size() - 2), Shows::Notice},
        DamagedCase{"OffsetAbove64K", entry(0, 2) + entry(12, 3) + entry(0x10000 + 18, 4) + "ab\nabc\n", Shows::Notice},
        DamagedCase{"NoTopics", entry(0, 0), Shows::EmptyWindow},
        DamagedCase{"TopicCountBelowTopic", entry(0, 1) + kGood.substr(4), Shows::EmptyWindow},
        DamagedCase{"EmptyText", help_file_bytes({"first\n", ""}), Shows::EmptyWindow},
        DamagedCase{"LongestTextWithoutLineEnd", help_file_bytes({"x", std::string(4095, 'y')}), Shows::EmptyWindow},
        DamagedCase{"ControlBytesAndNul", help_file_bytes({"", std::string("a\x07\x08\x0D\x1B\n\0b\n\xFF\xD4\n", 12)}),
                    Shows::Text}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HelpTest, DirectoryUnderHelpFileNameShowsNotice) {
    mkdir(HELP_FILE_NAME);
    scr_clear();
    std::vector<std::string> before = shadow_rows();
    expectWindow(runHelp(1), Shows::Notice, before);
}

// Random files, some with a plausible index: the viewer always comes back,
// writes only inside its window, and gives the screen back.
TEST_F(HelpTest, RandomFilesStayInsideTheWindow) {
    // A fixed seed gives the same files on each run, so the round number in a failure is enough to
    // find the file again.
    std::mt19937 random(11);
    for (int round = 0; round < 150; ++round) {
        std::string bytes(random() % 400, '\0');
        for (char& b : bytes) b = static_cast<char>(random());
        // Even rounds get a first entry with a topic count from 0 to 29, so that more of them get
        // past the count and on to random offsets and lengths. Eight bytes are room for that entry
        // and the one of topic 1.
        if (round % 2 == 0 && bytes.size() >= 8) bytes.replace(0, 4, entry(0, random() % 30));
        write(HELP_FILE_NAME, bytes);
        scr_clear();
        std::vector<std::string> before = shadow_rows();
        HelpShot shot = runHelp(1 + static_cast<int>(random() % HELP_TOPICS));
        // One wait means that the first key closed the window, whatever the file held.
        ASSERT_EQ(shot.waits, 1) << round;
        for (int row = 1; row <= SCR_ROWS; ++row) {
            if (row < HELP_WINDOW_TOP || row > HELP_WINDOW_BOTTOM)
                ASSERT_EQ(shot.rows[row - 1], before[row - 1]) << round;
            else
                ASSERT_EQ(shot.rows[row - 1].substr(0, 38), before[row - 1].substr(0, 38)) << round;
        }
        // Text rows only: rows 21 and 22 stay empty inside the frame.
        ASSERT_EQ(shot.line(21), std::string(40, ' ')) << round;
        ASSERT_EQ(shot.line(22), std::string(40, ' ')) << round;
        ASSERT_EQ(shadow_rows(), before) << round;
    }
}

} // namespace
