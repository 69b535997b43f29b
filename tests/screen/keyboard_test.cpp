// Reading keys from the terminal and from redirected input: translation,
// sequences, the look-ahead queue, push-back, echo, break and end of input.
#include "screen_fixture.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Feeds scripted bytes to a virtual terminal or to redirected input and checks the key codes that
// come out of key_read, key_read_echo and key_poll. Bytes are matched against the key definitions;
// Ctrl-C goes to the break handler instead of the caller, and a polled key is held back for the
// next read. The echo tests also follow the cursor and the cells the echo writes. Input must be
// fed before a read, or by an idle hook, because a read that finds the input ended exits the
// program.
std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s += static_cast<char>(b);
    return s;
}

using KeyRead = ScreenTest;

TEST_F(KeyRead, DefaultTranslationOfKeys) {
    struct Case {
        const char* what;
        std::string input;
        std::vector<int> keys;
    };
    // An extended key is two bytes, a 0 and then the key's number: 0, 72 is Up, while 72 alone
    // would be the letter H. The bytes helper is needed for these because a C string literal would
    // end at the 0.
    const Case cases[] = {
        {"Up", bytes({0, 72}), {FUP}},
        {"Ctrl-E", "\x05", {FUP}},
        {"Enter", "\r", {FENTER}},
        {"Ctrl-J", "\n", {FENTER}},
        {"Esc", "\x1b", {FABORT}},
        {"Ctrl-backslash", "\x1c", {FABORT}},
        {"Tab", "\t", {9}},
        {"Backspace", "\b", {FZAP}},
        {"DEL", "\x7f", {FDELETE}},
        {"Del key", bytes({0, 83}), {FDELETE}},
        {"bytes 29-31", "\x1d\x1e\x1f", {32, 32, 32}},
        {"Shift-Tab", bytes({0, 15}), {FJOIN}},
        {"Alt-X", bytes({0, 45}), {45}},
        {"F1 F10", bytes({0, 59, 0, 68}), {FF1, FF10}},
        {"Shift/Ctrl/Alt F", bytes({0, 84, 0, 103, 0, 113}), {FSHIFT_F1, FCTRL_F1 + 9, FALT_F1 + 9}},
        {"Home End PgUp PgDn", bytes({0, 71, 0, 79, 0, 73, 0, 81}), {FSTART, FEND, FSUP, FSDOWN}},
        {"Left Right Down Ins", bytes({0, 75, 0, 77, 0, 80, 0, 82}), {FLEFT, FRIGHT, FDOWN, FINSERT}},
        {"Ctrl-Left Ctrl-Right", bytes({0, 115, 0, 116}), {FPRIOR, FNEXT}},
        {"characters", "a~\x80\xff", {'a', '~', 0x80, 0xff}},
        {"Ctrl-C between", "x\x03y", {'x', 'y'}},
    };
    // The last case contains Ctrl-C, which would end the test program if no handler were set.
    kbd_set_break_handler([](int) {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(read_keys(c.input, c.keys.size()), c.keys);
        EXPECT_EQ(vterm_pending_input(), 0u);
    }
}

// Every scripted byte reaches the reader, in bursts as keys (DOS bytes) or as
// terminal bytes.  A burst that holds no key (a sequence without a PC key, a
// dropped byte, a wheel report) ends neither the input nor a sequence, and
// Ctrl-C between the bytes of a sequence is dropped while the match goes
// on.  The idle hook, which would end the input, runs only once the whole
// script is read.
TEST_F(KeyRead, EveryScriptedBurstReachesTheReader) {
    struct Burst {
        bool terminal;
        std::string bytes;
    };
    struct Case {
        const char* what;
        std::vector<Burst> bursts;
        int key;
        int breaks;
    };
    // After a 0, the letters serve as key numbers: 's' is 115, Ctrl-Left, and 'm' is 109, four
    // below the 113 of Alt-F10, hence FALT_F1 + 5.
    const Case cases[] = {
        {"sequences without a PC key, then a key", {{true, "\x1b[23~"}, {true, "\x1b[24~"}, {false, "a"}}, 'a', 0},
        {"a dropped byte inside a DOS sequence", {{false, bytes({0})}, {true, "\xfc"}, {false, "s"}}, FPRIOR, 0},
        {"a wheel report inside a DOS sequence",
         {{false, bytes({0})}, {true, vterm_mouse_report(64, 10, 10, false)}, {false, "s"}},
         FPRIOR,
         0},
        {"Ctrl-C inside a DOS sequence", {{false, bytes({0})}, {false, "\x03m"}}, FALT_F1 + 5, 1},
        {"Ctrl-C right after the 0, in one burst", {{false, bytes({0, 3, 109})}}, FALT_F1 + 5, 1},
    };
    // Static because the handler is a lambda without captures and can't reach a local variable; it
    // is reset for each case.
    static int breaks;
    kbd_set_break_handler([](int) { ++breaks; });
    struct Hook {
        int calls = 0;
    } hook;
    // If a read ran out of script it would get "Z" from here, so the case fails on its key and
    // call count instead of exiting the program.
    vterm_set_idle_hook(
        [](void* context) {
            ++static_cast<Hook*>(context)->calls;
            vterm_feed_keys("Z"); // the read never ends the test
            return true;
        },
        &hook);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        breaks = 0;
        hook.calls = 0;
        // All bursts are queued before the read starts, so one key_read has to cross the burst
        // boundaries by itself.
        for (const Burst& b : c.bursts) b.terminal ? vterm_feed_terminal(b.bytes) : vterm_feed_keys(b.bytes);
        EXPECT_EQ(key_read(), c.key);
        EXPECT_EQ(breaks, c.breaks);
        EXPECT_EQ(hook.calls, 0);
        EXPECT_EQ(vterm_pending_input(), 0u);
        while (key_poll() != 0) key_read(); // whatever the case left
    }
}

TEST_F(KeyRead, TerminalSequencesArriveAsPcKeys) {
    // Through the platform's parser: what a user's terminal sends.
    vterm_feed_terminal("\x1b[A");
    EXPECT_EQ(key_read(), FUP);
    // The same byte fed as a DOS key is FDELETE; sent by a terminal it means Backspace, so the
    // parser has to convert it first.
    vterm_feed_terminal("\x7f");
    EXPECT_EQ(key_read(), FZAP);
    vterm_feed_terminal("\x1b");
    EXPECT_EQ(key_read(), FABORT);
    vterm_feed_terminal("\x1bOP");
    EXPECT_EQ(key_read(), FF1);
}

TEST_F(KeyRead, ManyKeysAtOnceAreNotLost) {
    std::string input;
    std::vector<int> expected;
    // Every third key takes two bytes, 67 of the 200, which makes 267 bytes in all, far more than
    // the 63 the look-ahead queue holds.
    for (int i = 0; i < 200; ++i) {
        if (i % 3 == 0) {
            input += bytes({0, 72});
            expected.push_back(FUP);
        } else {
            input += static_cast<char>('a' + i % 26);
            expected.push_back('a' + i % 26);
        }
    }
    EXPECT_EQ(read_keys(input, expected.size()), expected);
}

TEST_F(KeyRead, BreakCallsHandlerAndReadGoesOn) {
    static int breaks;
    static int condition;
    breaks = 0;
    // Starts at a value the handler isn't expected to receive, so the 0 checked below must have
    // come from the call.
    condition = -1;
    kbd_set_break_handler([](int c) {
        ++breaks;
        condition = c;
    });
    EXPECT_EQ(read_keys("\x03\x03z", 1), std::vector<int>{'z'});
    EXPECT_EQ(breaks, 2);
    EXPECT_EQ(condition, 0);
}

TEST_F(KeyRead, BreakWithoutHandlerEndsProgramWithZero) {
    kbd_set_break_handler(nullptr);
    vterm_feed_keys("\x03z");
    // The exit is checked in a child process, so the test program itself goes on; the 'z' behind
    // the break must not be returned first.
    EXPECT_EXIT(key_read(), ::testing::ExitedWithCode(0), "");
}

TEST_F(KeyRead, EndOfTerminalInputEndsProgramWithOne) {
    vterm_feed_keys("a");
    EXPECT_EQ(key_read(), 'a');
    // The only byte is used up and no idle hook supplies more, so the wait can't be satisfied and
    // the read exits with 1.
    EXPECT_EXIT(key_read(), ::testing::ExitedWithCode(1), "");
}

TEST_F(KeyRead, WaitingReadSleepsInConsoleUntilInputComes) {
    struct Hook {
        int calls = 0;
    } hook;
    vterm_set_idle_hook(
        [](void* context) {
            auto* h = static_cast<Hook*>(context);
            ++h->calls;
            vterm_feed_keys("k");
            return true;
        },
        &hook);
    EXPECT_EQ(key_read(), 'k');
    // One call is enough: the read picks up the key fed by the hook and doesn't go idle again.
    EXPECT_EQ(hook.calls, 1);
    // The hook's context points to a local variable, so it is removed before that variable goes
    // out of scope.
    vterm_set_idle_hook(nullptr, nullptr);
}

TEST_F(KeyRead, PollPushesKeyBack) {
    EXPECT_EQ(key_poll(), 0);
    vterm_feed_keys(bytes({0, 72}) + "b");
    EXPECT_EQ(key_poll(), FUP);
    // A second poll sees the same key because the first one pushed back the finished code, not its
    // two bytes. The echoing read then takes that code too.
    EXPECT_EQ(key_poll(), FUP);
    EXPECT_EQ(key_read_echo(), FUP);
    EXPECT_EQ(key_read(), 'b');
    EXPECT_EQ(key_poll(), 0);
}

TEST_F(KeyRead, FlushDropsWaitingBytesButKeepsPushedKey) {
    vterm_feed_keys("abc");
    EXPECT_EQ(key_poll(), 'a');
    // The poll has already turned 'a' into a pushed-back key, so the flush finds only 'b' and 'c'
    // to drop.
    key_flush();
    EXPECT_EQ(key_read(), 'a');
    EXPECT_EQ(key_poll(), 0);
}

TEST_F(KeyRead, LookAheadQueueHoldsSixtyThreeBytes) {
    for (int i = 0; i < 63; ++i) ASSERT_TRUE(key_queue_put(static_cast<uint8_t>('a' + i % 26)));
    EXPECT_FALSE(key_queue_put('!'));   // full: dropped at the tail
    EXPECT_FALSE(key_queue_unget('!')); // and at the head
    EXPECT_EQ(key_queue_count(), 63);
    EXPECT_EQ(key_queue_take(), 'a');
    // Taking 'a' freed one place, so putting a byte back at the head works again. The remaining
    // bytes therefore start at index 1 below.
    EXPECT_TRUE(key_queue_unget('Z'));
    EXPECT_EQ(key_queue_take(), 'Z');
    for (int i = 1; i < 63; ++i) ASSERT_EQ(key_queue_take(), 'a' + i % 26);
    EXPECT_EQ(key_queue_take(), -1);
    // Bytes put back come out in the order they were read.
    key_queue_put('c');
    // Each byte goes in front of the last, so they are put back in reverse: 'b', then 'a', to read
    // as a, b, c.
    key_queue_unget('b');
    key_queue_unget('a');
    EXPECT_EQ(key_read(), 'a');
    EXPECT_EQ(key_read(), 'b');
    EXPECT_EQ(key_read(), 'c');
}

using KeyEcho = ScreenTest;

TEST_F(KeyEcho, EchoWritesCharactersAndEnterOnly) {
    scr_goto(5, 5);
    vterm_feed_keys(bytes({'a', 0, 72, '\r', 'b', 5, 127}));
    EXPECT_EQ(key_read_echo(), 'a');
    EXPECT_EQ(shadow_char(5, 5), 'a');
    // Screen positions count from 1 and terminal positions from 0, so both checks look at the same
    // cell.
    EXPECT_EQ(vterm_char(4, 4), 'a'); // flushed by the echo
    EXPECT_EQ(key_read_echo(), FUP);
    // Column 6 comes from echoing 'a'; the Up key wrote nothing and didn't move the cursor.
    EXPECT_EQ(scr_where(), scr_pos(5, 6));
    EXPECT_EQ(key_read_echo(), FENTER);
    EXPECT_EQ(scr_where(), scr_pos(6, 1));
    EXPECT_EQ(key_read_echo(), 'b');
    EXPECT_EQ(shadow_char(6, 1), 'b');
    EXPECT_EQ(key_read_echo(), FUP);
    EXPECT_EQ(key_read_echo(), FDELETE);
    // Only 'b' advanced the cursor on this row. Bytes 5 and 127 translate to function codes, which
    // aren't echoed.
    EXPECT_EQ(scr_where(), scr_pos(6, 2));
}

TEST_F(KeyEcho, NoEchoWhenOffOrWithoutWriter) {
    EXPECT_EQ(key_set_echo(0), 1);
    // The call returns the previous setting, and -1 only asks for it: echo is still off for the
    // 'x' below.
    EXPECT_EQ(key_set_echo(-1), 0);
    scr_goto(3, 3);
    vterm_feed_keys("xy");
    EXPECT_EQ(key_read_echo(), 'x');
    EXPECT_EQ(shadow_char(3, 3), 0);
    key_set_echo(1);
    // Echo is on again, but key_read doesn't write the character; only the echoing reads do.
    EXPECT_EQ(key_read(), 'y');
    EXPECT_EQ(shadow_char(3, 3), 0);
    EXPECT_EQ(scr_where(), scr_pos(3, 3));
}

TEST_F(KeyEcho, EchoKeepKeepsColoursOfCell) {
    scr_goto(2, 2);
    scr_put_cell(' ', 0x41);
    // Writing the cell moved the cursor on, so it is set back for the echo to land on the coloured
    // cell.
    scr_goto(2, 2);
    scr_set_attr(0x110F);
    vterm_feed_keys("q");
    EXPECT_EQ(key_read_echo_keep(), 'q');
    EXPECT_EQ(shadow_char(2, 2), 'q');
    // The cell's 0x41 survives with bit 3 added, a bit that is also set in the current attribute
    // 0x110F; the rest of that attribute isn't used.
    EXPECT_EQ(shadow_attr(2, 2), 0x49);
}

TEST_F(KeyEcho, ReadEchoFlushesAndShowsCursorFirst) {
    scr_goto(10, 20);
    scr_put_text("prompt");
    vterm_feed_keys("z");
    // With echo off, the key can't move the cursor, so the position below comes from the prompt
    // alone.
    key_set_echo(0);
    key_read_echo();
    EXPECT_TRUE(vterm_row_contains(9, "prompt"));
    EXPECT_EQ(term_cursor().row, 9);
    // Six characters from column 20 leave the cursor in column 26, which is 25 when counted from
    // 0.
    EXPECT_EQ(term_cursor().col, 25);
}

// Opens the screen with input that isn't a device, so the tests below take the redirected path,
// where a CR LF pair counts as one Enter.
class KeyRedirected : public ::testing::Test {
protected:
    void SetUp() override {
        VtermOptions options;
        options.inputIsDevice = false;
        ASSERT_EQ(screen_test_open(options), 0);
    }
    void TearDown() override { screen_test_close(); }
};

TEST_F(KeyRedirected, CrLfIsOneEnterAndBytesPassUnchanged) {
    vterm_feed_keys("ab\r\nc\n\r\r" + bytes({0, 72}));
    std::vector<int> keys;
    for (int i = 0; i < 8; ++i) keys.push_back(key_read());
    // Ten bytes give eight keys: CR LF joins into one Enter and 0, 72 into Up, while a lone LF and
    // each of the two CRs count separately.
    EXPECT_EQ(keys, (std::vector<int>{'a', 'b', FENTER, 'c', FENTER, FENTER, FENTER, FUP}));
}

TEST_F(KeyRedirected, LineFeedOfSplitCrLfIsSkipped) {
    vterm_feed_keys("x\r");
    EXPECT_EQ(key_read(), 'x');
    EXPECT_EQ(key_read(), FENTER);
    // Enter was returned before this line feed arrived, so the reader has to remember the CR
    // between calls.
    vterm_feed_keys("\ny");
    EXPECT_EQ(key_read(), 'y');
}

TEST_F(KeyRedirected, EndOfInputEndsWaitingReadWithOne) {
    vterm_feed_keys("last");
    for (char c : std::string("last")) EXPECT_EQ(key_read(), c);
    // A poll at the end of input reports no key and returns; only a read that has to wait ends the
    // program.
    EXPECT_EQ(key_poll(), 0);
    EXPECT_EXIT(key_read(), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(key_read_echo(), ::testing::ExitedWithCode(1), "");
}

TEST_F(KeyRedirected, BreakByteRaisesBreak) {
    static int breaks;
    breaks = 0;
    kbd_set_break_handler([](int) { ++breaks; });
    vterm_feed_keys("\x03q");
    EXPECT_EQ(key_read(), 'q');
    EXPECT_EQ(breaks, 1);
}

TEST_F(KeyRedirected, MouseIsNeverPolled) {
    // The mouse event comes in before the key, yet the read must return the key.
    mouse_event_handler(KBD_MOUSE_LEFT_RELEASED, 0, 80, 80);
    vterm_feed_keys("m");
    EXPECT_EQ(key_read(), 'm');
}

} // namespace
