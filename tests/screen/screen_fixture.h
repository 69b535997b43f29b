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
#include <functional>
#include <string>
#include <vector>

// Opens a virtual terminal with the options and ZAVOTERM value (null:
// unset), resets the library and runs scr_open.
inline int screen_test_open(const VtermOptions& options = VtermOptions(), const char* zavoterm = nullptr) {
    vterm_open(options);
    screen_library_reset();
    if (zavoterm != nullptr)
        setenv("ZAVOTERM", zavoterm, 1);
    else
        unsetenv("ZAVOTERM");
    return scr_open();
}

inline void screen_test_close() {
    scr_close();
    screen_library_reset();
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

// Keys as the PC keyboard delivers them (vterm_feed_keys), by the default
// key table: control bytes, and byte 0 with the scan code for F1.
inline const std::string ENTER = "\r";
inline const std::string ESC = "\x1b";
inline const std::string UP = "\x05";
inline const std::string DOWN = "\x18";
inline const std::string LEFT = "\x13";
inline const std::string RIGHT = "\x04";
inline const std::string HOME = "\x16"; // FSTART
inline const std::string END = "\x02";
inline const std::string PRIOR = "\x01";
inline const std::string NEXT = "\x06";
inline const std::string PGUP = "\x15";
inline const std::string PGDN = "\x0e";
inline const std::string ZAP = "\b";
inline const std::string DEL = "\x7f";
inline const std::string INS = "\x17";
inline const std::string RESTART = "\x1a";
inline const std::string HELP = "\x0c";
inline const std::string F1 = std::string("\0;", 2);

inline std::string repeat(const std::string& keys, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += keys;
    return r;
}

// Steps run each time the scripted input is used up while the program
// waits: each looks at the screen and feeds the next input.  When they are
// all taken, the input ends.
struct IdleSteps {
    std::vector<std::function<void()>> steps;
    size_t next = 0;
    static bool call(void* context) {
        auto* s = static_cast<IdleSteps*>(context);
        if (s->next >= s->steps.size()) return false;
        s->steps[s->next++]();
        return true;
    }
    void install() { vterm_set_idle_hook(&IdleSteps::call, this); }
};

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(screen_test_open(), 0); }
    void TearDown() override {
        vterm_set_idle_hook(nullptr, nullptr);
        screen_test_close();
    }
};

#endif
