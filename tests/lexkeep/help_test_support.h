// Help viewer tests: a scratch folder as the working directory, the screen
// open on the virtual terminal, and a help file found nowhere but in the
// scratch folder (no PATH, no installed data folder; the test binary lives
// outside bin/, where the built help file is).
#ifndef KOVA_TESTS_LEXKEEP_HELP_TEST_SUPPORT_H
#define KOVA_TESTS_LEXKEEP_HELP_TEST_SUPPORT_H

#include "help.h"
#include "scratch_dir.h"
#include "screen_fixture.h"
#include "search_path_guard.h"
#include "util/file_ops.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

// A help file laid out from raw topic texts: topic n is texts[n - 1];
// topicCount is texts.size() unless given.
inline std::string help_file_bytes(const std::vector<std::string>& texts, std::optional<int> topicCount = {}) {
    std::string file(HELP_INDEX_ENTRY_SIZE * (texts.size() + 1), '\0');
    auto entryAt = [&](size_t k) { return reinterpret_cast<uint8_t*>(file.data()) + HELP_INDEX_ENTRY_SIZE * k; };
    encodeHelpIndexEntry(HelpIndexEntry{0, static_cast<uint16_t>(topicCount.value_or(texts.size()))}, entryAt(0));
    for (size_t n = 1; n <= texts.size(); ++n) {
        encodeHelpIndexEntry(
            HelpIndexEntry{static_cast<uint32_t>(file.size()), static_cast<uint16_t>(texts[n - 1].size())}, entryAt(n));
        file += texts[n - 1];
    }
    return file;
}

// What the screen held while the viewer waited for its key.
struct HelpShot {
    std::vector<std::string> rows; // ShadowScreen rows 1-25 (index 0 is row 1)
    std::vector<uint8_t> attrs;    // ShadowScreen attributes, row-major
    bool cursorVisible = true;
    int waits = 0; // times the viewer waited for input

    // Row r, columns 40 to 79: the 40 cells of a text line.
    std::string line(int row) const { return rows[row - 1].substr(HELP_TEXT_COLUMN - 1, 40); }
    uint8_t attr(int row, int col) const { return attrs[(row - 1) * SCR_COLS + col - 1]; }
};

inline std::vector<std::string> shadow_rows() {
    std::vector<std::string> rows;
    for (int r = 1; r <= SCR_ROWS; ++r) rows.push_back(shadow_row(r));
    return rows;
}

inline std::vector<uint8_t> shadow_attrs() {
    std::vector<uint8_t> attrs;
    for (int r = 1; r <= SCR_ROWS; ++r)
        for (int c = 1; c <= SCR_COLS; ++c) attrs.push_back(shadow_attr(r, c));
    return attrs;
}

class HelpTest : public ScratchTest {
protected:
    void SetUp() override {
        ScratchTest::SetUp();
        searchPath_.emplace();
        resetHelpState();
        ASSERT_EQ(screen_test_open(), 0);
    }
    void TearDown() override {
        vterm_set_idle_hook(nullptr, nullptr);
        screen_test_close();
        resetHelpState();
        searchPath_.reset();
        ScratchTest::TearDown();
    }

    // Runs showHelp(topic).  At its first wait for input the screen is taken
    // and `keys` (DOS bytes) and `terminal` (terminal bytes) are fed; at a
    // few later waits the key "x".
    HelpShot runHelp(int topic, const std::string& keys = "x", const std::string& terminal = "") {
        HelpShot shot;
        IdleSteps idle;
        idle.steps.push_back([&] {
            shot.rows = shadow_rows();
            shot.attrs = shadow_attrs();
            shot.cursorVisible = term_cursor().visible;
            vterm_feed_keys(keys);
            vterm_feed_terminal(terminal);
        });
        for (int i = 0; i < 3; ++i) idle.steps.push_back([] { vterm_feed_keys("x"); });
        idle.install();
        showHelp(topic);
        vterm_set_idle_hook(nullptr, nullptr);
        shot.waits = static_cast<int>(idle.next);
        return shot;
    }

    std::optional<SearchPathGuard> searchPath_;
};

#endif
