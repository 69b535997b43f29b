// Test fixture of the screen library: a fresh virtual terminal, every
// module's state reset, and the screen opened.  Cells are read back from
// the ShadowScreen (what the library wrote) or from the virtual terminal
// (what the user sees after a flush).
#ifndef KOVA_TESTS_SCREEN_FIXTURE_H
#define KOVA_TESTS_SCREEN_FIXTURE_H

#include "platform/vterm.h"
#include "screen/keys.h"
#include "screen/screen.h"
#include "screen/screen_internal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

inline void screen_test_reset() {
    screen_state_reset();
    keyboard_state_reset();
    kbd_mouse_state_reset();
    key_tree_reset();
}

// Opens a virtual terminal with the options and ZAVOTERM value (null:
// unset), resets the library and runs scr_open.
inline int screen_test_open(const VtermOptions& options = VtermOptions(), const char* zavoterm = nullptr) {
    vterm_open(options);
    screen_test_reset();
    if (zavoterm != nullptr)
        setenv("ZAVOTERM", zavoterm, 1);
    else
        unsetenv("ZAVOTERM");
    return scr_open();
}

inline void screen_test_close() {
    scr_close();
    screen_test_reset();
    vterm_close();
    unsetenv("ZAVOTERM");
}

// ShadowScreen cell, 1-based row and column.
inline uint8_t shadow_char(int row, int col) { return screen_state().shadow[((row - 1) * SCR_COLS + col - 1) * 2]; }
inline uint8_t shadow_attr(int row, int col) { return screen_state().shadow[((row - 1) * SCR_COLS + col - 1) * 2 + 1]; }
// The 80 characters of a ShadowScreen row, character 0 shown as a blank.
inline std::string shadow_row(int row) {
    std::string text;
    for (int col = 1; col <= SCR_COLS; ++col) {
        uint8_t c = shadow_char(row, col);
        text += c == 0 ? ' ' : static_cast<char>(c);
    }
    return text;
}

// The terminal's cursor: 0-based row and column, shape lines, visibility.
struct TermCursor {
    int row, col, start, end;
    bool visible;
};
inline TermCursor term_cursor() {
    TermCursor c;
    vterm_cursor(&c.row, &c.col, &c.visible, &c.start, &c.end);
    return c;
}

// Feeds bytes as DOS delivers them (0, 72 for Up) and reads that many keys.
inline std::vector<int> read_keys(const std::string& dosBytes, size_t count) {
    vterm_feed_keys(dosBytes);
    std::vector<int> keys;
    while (keys.size() < count) keys.push_back(key_read());
    return keys;
}

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(screen_test_open(), 0); }
    void TearDown() override { screen_test_close(); }
};

#endif
