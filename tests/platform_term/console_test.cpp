// Key delivery of the console services, on the virtual terminal.
#include "platform/console.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/mouse.h"
#include "platform/terminal.h"
#include "platform/video.h"
#include "platform/vterm.h"

namespace {

// Feeds scripted input to a virtual terminal, or to host pipes, and checks what con_poll_byte and
// the mouse handler hand out. A poll gives a byte of a key, or -1 between keys and when nothing is
// waiting, while con_wait_input gives 1 for input, 0 for a timeout and -1 once the input has
// ended. Mouse reports travel in the same stream as keys, so they reach the handler while a test
// polls. Tests that need other terminal options skip the fixture and open and close the terminal
// themselves.
class Console : public testing::Test {
protected:
    void SetUp() override { vterm_open(); }
    void TearDown() override { vterm_close(); }

    // Every answer of con_poll_byte until two -1 in a row.
    static std::vector<int> poll_all() {
        // A lone -1 marks the gap between keys, so one miss cannot end the loop. The second -1 in
        // a row is popped again: with nothing waiting the polls give -1, -1 and the result is
        // {-1}.
        std::vector<int> got;
        int misses = 0;
        while (misses < 2) {
            int b = con_poll_byte();
            got.push_back(b);
            misses = b == -1 ? misses + 1 : 0;
        }
        got.pop_back();
        return got;
    }
};

TEST_F(Console, TerminalKeysArriveOneKeyAtATime) {
    // The explicit length of 16 keeps the NUL byte near the end, where a plain literal would stop.
    vterm_feed_terminal(std::string("\x1b[Aa\xc3\xa9\x7f\x1b[3~\x1bx\x03\x00H", 16));
    // A two-byte key such as Up gives 0 and 72 with no -1 between them. The NUL must come out as a
    // space: 'H' is 72 too, so a bare 0 followed by 'H' would read as another Up.
    EXPECT_EQ(poll_all(),
              (std::vector<int>{0, 72, -1, 'a', -1, 0x82, -1, 8, -1, 0, 83, -1, 0, 45, -1, 3, -1, ' ', -1, 'H', -1}));
}

TEST_F(Console, ACharacterCodePage437LacksBeepsAndGivesNoKey) {
    // The literal is split because "\xac" followed directly by 'a' would be read as one longer hex
    // escape.
    vterm_feed_terminal("\xe2\x82\xac"
                        "a"
                        "\xe4\xb8\xad");
    // A refused character leaves no trace in the answers, not even a -1: the first poll already
    // skips the euro sign and gives 'a'.
    EXPECT_EQ(poll_all(), (std::vector<int>{'a', -1}));
    EXPECT_EQ(vterm_beeps(), 2);
}

TEST_F(Console, EscAtTheEndOfABurstIsTheEscKey) {
    // Each feed is a burst of its own. In one burst Esc and x would be Alt-x, which arrives as 0,
    // 45.
    vterm_feed_terminal("\x1b");
    vterm_feed_terminal("x");
    vterm_feed_terminal("\x1b["); // cut sequence: Esc, then the rest as keys
    EXPECT_EQ(poll_all(), (std::vector<int>{27, -1, 'x', -1, 27, -1, '[', -1}));
}

TEST_F(Console, DosKeysPassUnparsed) {
    // These are DOS bytes already, so 0 stays a lead byte and the final 27 needs no wait for the
    // rest of a sequence.
    vterm_feed_keys(std::string("\x00\x48q\x00\x0f\x1b", 6));
    EXPECT_EQ(poll_all(), (std::vector<int>{0, 72, -1, 'q', -1, 0, 15, -1, 27, -1}));
}

// Reads as the screen library does: one byte, then every byte "ready" into
// a 64-byte queue.  A long paste never fills the queue and arrives whole.
TEST_F(Console, PasteNeverOverflowsAReaderThatDrainsReadyBytes) {
    std::string paste;
    for (int i = 0; i < 400; ++i) paste += static_cast<char>('a' + i % 26);
    // The tail adds a two-byte key, Down, and a two-byte UTF-8 character that becomes one byte.
    paste += "\x1b[B\xc3\xa9";
    vterm_feed_terminal(paste);
    std::string got;
    size_t largestQueue = 0;
    // With no idle hook set, a wait without limit must return once the fed text is used up, or
    // this loop would never end.
    while (con_wait_input(-1) == 1) {
        int b = con_poll_byte();
        // A wait may answer 1 where the next poll gives only the -1 between two keys, which is no
        // end of input.
        if (b == -1) continue;
        std::deque<int> queue{b};
        while ((b = con_poll_byte()) != -1) queue.push_back(b);
        largestQueue = std::max(largestQueue, queue.size());
        for (int q : queue) got += static_cast<char>(q);
    }
    // The 405 bytes fed come out as 403: the 400 letters, 0 and 80 for Down, and 0x82 for the
    // accented letter.
    EXPECT_EQ(got, paste.substr(0, 400) + std::string("\x00\x50\x82", 3));
    // The -1 after each key stops the inner loop, so a drain holds one key, at most two bytes,
    // however long the paste is.
    EXPECT_LE(largestQueue, 2u);
    EXPECT_TRUE(con_input_ended());
}

TEST_F(Console, IdleHookFeedsTheWaitingProgramThenTheInputEnds) {
    // The hook is a lambda without captures that gets its state through the void pointer, so this
    // object must outlive the waits below.
    struct Context {
        int calls = 0;
    } context;
    vterm_set_idle_hook(
        [](void* p) {
            auto* c = static_cast<Context*>(p);
            // Calls one and two each feed a "k"; the third returns false, which ends the input.
            if (++c->calls > 2) return false;
            vterm_feed_keys("k");
            return true;
        },
        &context);
    std::string got;
    while (con_wait_input(-1) == 1) {
        int b = con_poll_byte();
        if (b >= 0) got += static_cast<char>(b);
    }
    EXPECT_EQ(got, "kk");
    EXPECT_TRUE(con_input_ended());
    // The end is lasting: a further wait reports -1 again.
    EXPECT_EQ(con_wait_input(-1), -1);
}

TEST_F(Console, FlushDiscardsWhatIsWaitingOnly) {
    vterm_feed_terminal("abc");
    vterm_feed_terminal("d");
    // This poll takes up the first burst, so the flush drops "bc". The "d" of the second burst has
    // not arrived yet and survives.
    EXPECT_EQ(con_poll_byte(), 'a');
    con_flush_input();
    EXPECT_EQ(poll_all(), (std::vector<int>{'d', -1}));
}

TEST(ConsoleRedirected, BytesPassUnchangedAndTheEndIsReported) {
    VtermOptions options;
    options.inputIsDevice = false;
    vterm_open(options);
    EXPECT_FALSE(con_stdin_is_device());
    // On a device these nine bytes would shrink to a few keys. Here Esc stays 27, 127 is not
    // turned into 8, 0 is not turned into a space, and the lone 0xC3 is not held back for a
    // continuation byte.
    vterm_feed_terminal(std::string("\x1b[A\r\n\x00\x48\x7f\xc3", 9));
    std::vector<int> got;
    while (con_wait_input(-1) == 1) {
        int b = con_poll_byte();
        if (b >= 0) got.push_back(b);
    }
    EXPECT_EQ(got, (std::vector<int>{27, '[', 'A', 13, 10, 0, 72, 127, 0xC3}));
    EXPECT_TRUE(con_input_ended());
    EXPECT_FALSE(mouse_vector_present()); // no mouse on redirected input
    vterm_close();
}

// Conditions are bits: 1 moved, 2 left pressed, 4 left released, 8 right pressed, 16 right
// released. Positions count eight units to a cell from zero, so column 10, row 5 gives 72, 32.
struct MouseCall {
    uint16_t condition, buttons;
    int x, y;
    bool operator==(const MouseCall& o) const {
        return condition == o.condition && buttons == o.buttons && x == o.x && y == o.y;
    }
};
// The handler is a plain function without a context pointer, so it records into this global. Tests
// that use it clear it first, or calls of an earlier test would count.
std::vector<MouseCall> g_calls;
void record_mouse(uint16_t condition, uint16_t buttons, int x, int y) { g_calls.push_back({condition, buttons, x, y}); }

class Mouse : public Console {
protected:
    void SetUp() override {
        // GoogleTest runs only the most derived SetUp, so the terminal must be opened through the
        // base here. TearDown is inherited.
        Console::SetUp();
        g_calls.clear();
    }
};

// A terminal of 24 lines shows rows 2-25 while the cursor is on row 25:
// its first line is then screen row 2 for the mouse too.
TEST(MouseView, TheTerminalsLinesAreTheScreenRowsInView) {
    VtermOptions options;
    options.rows = 24;
    vterm_open(options);
    g_calls.clear();
    ASSERT_EQ(vid_set_mode(3), 0);
    ASSERT_EQ(mouse_reset(), 0);
    mouse_set_handler(0x1F, record_mouse);
    for (int cursorRow : {24, 3}) {
        vid_set_cursor_pos(cursorRow, 0); // the start-up cursor shows
        vid_present();
        vterm_feed_terminal(vterm_mouse_report(0, 1, 1, false) + vterm_mouse_report(0, 1, 1, true));
        // Reports give no key, so both polls answer -1; two polls are enough to take the press and
        // the release.
        EXPECT_EQ(con_poll_byte(), -1);
        EXPECT_EQ(con_poll_byte(), -1);
    }
    EXPECT_EQ(g_calls, (std::vector<MouseCall>{{2, 1, 0, 8}, {4, 0, 0, 8}, {2, 1, 0, 0}, {4, 0, 0, 0}}));
    vterm_close();
}

// A terminal larger than the screen has blank room beside and below it: a
// click or a pointer there is off the screen and reaches no handler (a
// click below a menu would otherwise choose its last item, Quit).  A button
// pressed on the screen and dragged off it is reported at the screen's edge.
TEST(MouseView, ReportsBesideAndBelowTheScreenAreOffIt) {
    struct Case {
        const char* what;
        std::string reports;
        std::vector<MouseCall> calls;
    };
    // The screen is 80 by 25 cells in a terminal of 100 by 30. Row 28 and column 90 are therefore
    // outside, and the drag to 95, 28 is held at the last cell: 79 * 8 = 632 and 24 * 8 = 192.
    const std::vector<Case> cases = {
        {"a click below the screen", vterm_mouse_report(0, 50, 28, false) + vterm_mouse_report(0, 50, 28, true), {}},
        {"a click beside it", vterm_mouse_report(2, 90, 4, false) + vterm_mouse_report(2, 90, 4, true), {}},
        {"a pointer moved there", vterm_mouse_report(35, 95, 26, false), {}},
        {"a drag off the screen",
         vterm_mouse_report(0, 5, 4, false) + vterm_mouse_report(32, 95, 28, false) +
             vterm_mouse_report(0, 95, 28, true),
         {{2, 1, 32, 24}, {1, 1, 632, 192}, {4, 0, 632, 192}}},
    };
    for (const Case& c : cases) {
        VtermOptions options;
        options.cols = 100;
        options.rows = 30;
        vterm_open(options);
        g_calls.clear();
        ASSERT_EQ(vid_set_mode(3), 0);
        ASSERT_EQ(mouse_reset(), 0);
        mouse_set_handler(0x1F, record_mouse);
        // The trailing "z" shows that ignored reports are still parsed out whole and leave no
        // stray bytes among the keys.
        vterm_feed_terminal(c.reports + "z");
        std::string keys;
        while (con_wait_input(-1) == 1) {
            int b = con_poll_byte();
            if (b >= 0) keys += static_cast<char>(b);
        }
        EXPECT_EQ(keys, "z") << c.what;
        EXPECT_EQ(g_calls, c.calls) << c.what;
        vterm_close();
    }
}

TEST_F(Mouse, ReportsReachTheHandlerInTheirPlaceAmongKeys) {
    ASSERT_TRUE(mouse_vector_present());
    ASSERT_EQ(mouse_reset(), 0);
    mouse_set_handler(0x1F, record_mouse);
    EXPECT_TRUE(vterm_mouse_reporting());
    // Mask 0x1F includes movement, which needs the terminal mode that reports motion without a
    // button held.
    EXPECT_NE(vterm_terminal_output().find("\x1b[?1003h"), std::string::npos);
    vterm_feed_terminal(std::string("a") + vterm_mouse_report(0, 10, 5, false) + "b" +
                        vterm_mouse_report(35, 12, 6, false) + vterm_mouse_report(0, 12, 6, true) +
                        vterm_mouse_report(2, 80, 25, false) + vterm_mouse_report(64, 3, 3, false) +
                        vterm_mouse_report(128, 4, 4, false) + vterm_mouse_report(128, 4, 4, true) +
                        vterm_mouse_report(2, 99, 40, true) + "c");
    // After 'a' come two -1 in a row, the gap after the key and the call that takes the report, so
    // poll_all stops before "b".
    std::vector<int> keys = poll_all();
    EXPECT_EQ(keys, (std::vector<int>{'a', -1})); // the report is taken at the next call
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0], (MouseCall{2, 1, 72, 32}));
    std::string rest;
    while (con_wait_input(-1) == 1) {
        int b = con_poll_byte();
        if (b >= 0) rest += static_cast<char>(b);
    }
    EXPECT_EQ(rest, "bc");
    EXPECT_EQ(g_calls, (std::vector<MouseCall>{{2, 1, 72, 32},
                                               {1, 0, 88, 40},
                                               {4, 0, 88, 40},
                                               {8, 2, 632, 192},
                                               {16, 0, 632, 192}})); // wheel and side buttons dropped, far cell clamped
}

TEST_F(Mouse, MaskSelectsConditionsAndResetSwitchesReportingOff) {
    mouse_set_handler(4, record_mouse); // left released only
    // A mask without the movement bit is served by the mode that reports motion only while a
    // button is down.
    EXPECT_NE(vterm_terminal_output().find("\x1b[?1002h"), std::string::npos);
    vterm_feed_terminal(vterm_mouse_report(0, 2, 2, false) + vterm_mouse_report(32, 3, 2, false) +
                        vterm_mouse_report(0, 3, 2, true));
    while (con_wait_input(-1) == 1) con_poll_byte();
    // The press and the drag are filtered out by the mask; the release at column 3, row 2 gives
    // 16, 8.
    EXPECT_EQ(g_calls, (std::vector<MouseCall>{{4, 0, 16, 8}}));
    EXPECT_EQ(mouse_reset(), 0);
    EXPECT_FALSE(vterm_mouse_reporting());
    EXPECT_NE(vterm_terminal_output().find("\x1b[?1000l"), std::string::npos);
}

TEST(MouseAbsent, NoDriverNoReportsNoHandlerCalls) {
    VtermOptions options;
    options.mousePresent = false;
    vterm_open(options);
    g_calls.clear();
    EXPECT_FALSE(mouse_vector_present());
    EXPECT_EQ(mouse_reset(), -1);
    // Without a driver, setting a handler must neither switch reporting on nor lead to a call.
    mouse_set_handler(0x1F, record_mouse);
    EXPECT_FALSE(vterm_mouse_reporting());
    vterm_feed_terminal(vterm_mouse_report(0, 2, 2, false) + "z");
    EXPECT_EQ(con_poll_byte(), 'z'); // the report is parsed out all the same
    EXPECT_TRUE(g_calls.empty());
    vterm_close();
}

} // namespace

namespace {

// The host backend on pipes: standard input redirected, the screen written
// to a pipe all the same.
TEST(ConsoleHostPipes, RedirectedInputPassesUnchangedAndEndsScreenStillWritten) {
    int in[2], out[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    ASSERT_EQ(term_open_fds(in[0], out[1]), TERM_OK);
    EXPECT_FALSE(con_stdin_is_device());
    EXPECT_FALSE(mouse_vector_present());
    const std::string fed("\x1b[A\r\n\x00\x48\xc3", 8);
    ASSERT_EQ(write(in[1], fed.data(), fed.size()), static_cast<ssize_t>(fed.size()));
    EXPECT_EQ(con_wait_input(0), 1);
    // Closing the write end lets the reader meet end of file after the last byte. Were it open,
    // the final wait would time out with 0 instead of -1.
    close(in[1]);
    std::string got;
    int status;
    while ((status = con_wait_input(1000)) == 1) {
        int b = con_poll_byte();
        if (b >= 0) got += static_cast<char>(b);
    }
    EXPECT_EQ(status, -1);
    EXPECT_EQ(got, fed);
    EXPECT_TRUE(con_input_ended());

    ASSERT_EQ(vid_set_mode(3), 0);
    term_close();
    // The read loop below ends only when no write end is left open, so this one must be closed
    // first, after term_close has written its last output.
    close(out[1]);
    std::string screen;
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) screen.append(buf, static_cast<size_t>(n));
    // A search from the back limited to position 0 tests for a prefix: the switch to the alternate
    // screen must come before any other output.
    EXPECT_EQ(screen.rfind("\x1b[?1049h", 0), 0u);
    EXPECT_NE(screen.find("\x1b[?1049l"), std::string::npos);
    close(in[0]);
    close(out[0]);
}

TEST(ConsoleHostPipes, WaitTimesOutWithoutInput) {
    int in[2], out[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    ASSERT_EQ(term_open_fds(in[0], out[1]), TERM_OK);
    // The write end stays open and silent, so this is a timeout, 0, and not the end of input.
    EXPECT_EQ(con_wait_input(30), 0);
    EXPECT_EQ(con_poll_byte(), -1);
    EXPECT_FALSE(con_input_ended());
    term_close();
    for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
}

} // namespace
