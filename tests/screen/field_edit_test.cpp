// The field editor on the virtual terminal: keys, pictures, numbers,
// scrolling, auto-exit, key lists, mouse, and the state it gives back.
#include "field_edit_test_picture.h"
#include "screen/field_edit.h"
#include "screen/field_edit_internal.h"
#include "screen_fixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// What one run of the editor gives back: the key that ended it, the result text, and the beeps
// made during that run alone.
struct Edit {
    KeyCode key;
    std::string text;
    int beeps;
};

// Runs the editor on the virtual terminal with all keys fed beforehand. The key lists, the fill
// character and the auto-exit switch outlive a call to the editor, so they are reset on both sides
// of each test.
class FieldEdit : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        field_options_reset();
    }
    void TearDown() override {
        field_options_reset();
        ScreenTest::TearDown();
    }

    // Edits at row 5, column 10.
    Edit edit(const std::string& keys, const void* value, const std::string& picture, int type = FLD_TEXT,
              int width = 20, FieldHelp help = nullptr, void* context = nullptr) {
        scr_goto(5, 10);
        vterm_feed_keys(keys);
        int before = vterm_beeps();
        char out[400];
        // The filler makes a result that the editor left unwritten show up as '#' characters
        // instead of passing for an empty text. The buffer has to stay larger than the longest
        // picture used below, 300 positions plus the terminator.
        std::memset(out, '#', sizeof out);
        KeyCode k = fld_edit(out, width, value, type, picture.c_str(), help, context);
        // The terminal's beep count runs on from one edit to the next, so only the difference
        // belongs to this one.
        return {k, std::string(out), vterm_beeps() - before};
    }

    // Columns 10 onwards of row 5 as the terminal shows them.
    static std::string field_shown(int width) { return vterm_row_text(4).substr(9, static_cast<size_t>(width)); }
    // The terminal counts columns from 0 and the tests count from 1 as scr_goto does, hence the
    // added 1.
    static int cursor_col() {
        int row, col, start, end;
        bool visible;
        vterm_cursor(&row, &col, &visible, &start, &end);
        return col + 1;
    }
};

TEST_F(FieldEdit, EditingKeys) {
    const std::string r10 = pic("rrrrrrrrrr");
    const std::string r20 = pic("rrrrrrrrrrrrrrrrrrrr");
    // Some cases traced. Inserting 9 into 12/31 moves the digits over the slash and drops the last
    // one: 91/23. With picture rarrr, the 1 of "a1b" is refused by the letter position and goes to
    // the next one, which leaves a gap: "a 1b". In "1ab" with picture nrr, zap would move the a
    // into the digit position; it is refused with a beep and the cursor returns to the a, so X is
    // inserted there: "1Xa".
    struct Case {
        const char* what;
        const char* value;
        std::string picture;
        std::string keys;
        const char* text;
        int beeps;
    } cases[] = {
        {"first character replaces", "abc", r10, "x" + ENTER, "x", 0},
        {"movement first edits", "abc", r10, END + "x" + ENTER, "abcx", 0},
        {"insert in a full field", "abc", pic("rrr"), HOME + "x" + ENTER, "xab", 0},
        {"replace mode", "abc", pic("rrr"), HOME + INS + "x" + ENTER, "xbc", 0},
        {"insert mode again", "abc", pic("rrrr"), HOME + INS + INS + "x" + ENTER, "xabc", 0},
        {"zap deletes left", "abcd", r10, RIGHT + RIGHT + ZAP + ENTER, "acd", 0},
        {"delete under the cursor", "abcd", r10, RIGHT + DEL + ENTER, "acd", 0},
        {"zap at the first position", "abc", r10, HOME + ZAP + ENTER, "abc", 1},
        {"right on an empty position", "ab", r10, END + RIGHT + ENTER, "ab", 1},
        {"delete on an empty position", "ab", r10, END + DEL + ENTER, "ab", 1},
        {"left at the first position", "ab", r10, LEFT + ENTER, "ab", 1},
        {"restart brings the value back", "abc", r10, "xyz" + RESTART + ENTER, "abc", 0},
        {"restart: typing replaces again", "abc", r10, END + "x" + RESTART + "q" + ENTER, "q", 0},
        {"u position", "", pic("uuu"), "ab1" + ENTER, "AB1", 0},
        {"l position", "", pic("lll"), "ABC" + ENTER, "abc", 0},
        {"n refuses +", "", pic("nnn"), "+1" + ENTER, "1", 1},
        {"d takes +", "", pic("ddd"), "+1" + ENTER, "+1", 0},
        {"a refuses digits", "", pic("aaa"), "a1b" + ENTER, "ab", 1},
        {"literals are skipped", "", pic("nn/nn"), "1231" + ENTER, "12/31", 0},
        {"typing past the end", "", pic("rrr"), "abcd" + ENTER, "abc", 1},
        {"word right", "one two three", r20, HOME + NEXT + "X" + ENTER, "one Xtwo three", 0},
        {"two words right", "one two three", r20, HOME + NEXT + NEXT + "X" + ENTER, "one two Xthree", 0},
        {"word right stops at the text end", "one", r10, HOME + NEXT + "X" + ENTER, "oneX", 0},
        {"word right at the text end", "one", r10, END + NEXT + ENTER, "one", 1},
        {"word right at the picture end", "abc", pic("rrr"), END + NEXT + ENTER, "abc", 1},
        {"word left", "one two three", r20, END + PRIOR + "X" + ENTER, "one two Xthree", 0},
        {"two words left", "one two three", r20, END + PRIOR + PRIOR + "X" + ENTER, "one Xtwo three", 0},
        {"word left at the start", "abc", r10, PRIOR + ENTER, "abc", 1},
        {"apostrophe inside a word", "it's done", r20, HOME + NEXT + "X" + ENTER, "it's Xdone", 0},
        {"insert shifts across literals", "1231", pic("nn/nn"), HOME + "9" + ENTER, "91/23", 0},
        {"zap shifts across literals", "1231", pic("nn/nn"), RIGHT + RIGHT + ZAP + ENTER, "13/1", 0},
        {"words across literals", "12345", pic("(nn) nnn"), HOME + NEXT + "9" + ENTER, "(12) 934", 0},
        {"gap inside becomes a space", "a1b", pic("rarrr"), ENTER, "a 1b", 0},
        // A shifted character that its new position refuses: nothing moves.
        {"insert refused by a position", "1b", pic("ra"), HOME + "x" + ENTER, "1b", 1},
        {"zap refused, cursor back", "1ab", pic("nrr"), RIGHT + ZAP + "X" + ENTER, "1Xa", 1},
        {"keys without meaning here", "abc", r10, UP + F1 + PGDN + ENTER, "abc", 3},
    };
    // The cases run one after another without a reset. "Insert mode again" follows a case that
    // ended in replace mode, yet its two INS keys end in insert mode, so each edit has to start in
    // insert mode by itself.
    for (const Case& c : cases) {
        Edit e = edit(c.keys, c.value, c.picture);
        EXPECT_EQ(e.key, FENTER) << c.what;
        EXPECT_EQ(e.text, c.text) << c.what;
        EXPECT_EQ(e.beeps, c.beeps) << c.what;
    }
}

// ZAP and LEFT at the first position would beep once each. With beeps off both are still refused,
// so the text stays the same.
TEST_F(FieldEdit, ErrorBeepsCanBeSwitchedOff) {
    scr_set_beep(0);
    Edit e = edit(HOME + ZAP + LEFT + ENTER, "abc", pic("rrrrr"));
    EXPECT_EQ(e.text, "abc");
    EXPECT_EQ(e.beeps, 0);
}

TEST_F(FieldEdit, AbortAndCancelBringTheInitialValueBack) {
    // The lists end with 0. They are static because the setter keeps the pointer rather than a
    // copy: the query below gets the same address back.
    static const KeyCode accept[] = {FUP, 0};
    static const KeyCode cancel[] = {FSDOWN, 0};
    const std::string r10 = pic("rrrrrrrrrr");

    Edit e = edit("xyz" + ESC, "abc", r10);
    EXPECT_EQ(e.key, FABORT);
    EXPECT_EQ(e.text, "abc");
    EXPECT_EQ(field_shown(11), "abc        ");

    // A key that is in neither list only beeps and editing goes on, so it is ENTER that ends this
    // run.
    e = edit(UP + ENTER, "abc", r10); // not in a list yet
    EXPECT_EQ(e.key, FENTER);
    EXPECT_EQ(e.beeps, 1);

    // The setters return the list that was set before, which is none at the start.
    EXPECT_EQ(fld_set_accept_keys(accept), nullptr);
    EXPECT_EQ(fld_set_cancel_keys(cancel), nullptr);
    EXPECT_EQ(fld_set_accept_keys(nullptr), accept); // only queries

    // An accept key ends the edit like ENTER but is returned as itself, and the typed text is
    // kept.
    e = edit("xyz" + UP, "abc", r10);
    EXPECT_EQ(e.key, FUP);
    EXPECT_EQ(e.text, "xyz");

    // A cancel key works like ESC but is returned as itself: both the result and the screen go
    // back to "abc".
    e = edit("xyz" + PGDN, "abc", r10);
    EXPECT_EQ(e.key, FSDOWN);
    EXPECT_EQ(e.text, "abc");
    EXPECT_EQ(field_shown(4), "abc ");
}

TEST_F(FieldEdit, AutoExitAtTheEndOfThePicture) {
    // The setter returns the previous setting, and -1 reads the setting without changing it.
    EXPECT_EQ(fld_set_auto_exit(1), 0);
    EXPECT_EQ(fld_set_auto_exit(-1), 1);
    // Typing into the last position reports FENTER although no ENTER was pressed; the other keys
    // report themselves. Without auto-exit these same keys beep at the end and editing goes on.
    struct Case {
        const char* what;
        std::string keys;
        KeyCode key;
        const char* text;
    } cases[] = {
        {"typing into the last position", "xyz", FENTER, "xyz"},
        {"word right at the end", END + NEXT, FNEXT, "abc"},
        {"right at the end", END + RIGHT, FRIGHT, "abc"},
        {"delete at the end", END + DEL, FDELETE, "abc"},
    };
    for (const Case& c : cases) {
        Edit e = edit(c.keys + "!", "abc", pic("rrr"));
        EXPECT_EQ(e.key, c.key) << c.what;
        EXPECT_EQ(e.text, c.text) << c.what;
        // Reading the '!' also empties the key queue, so the next case does not start with a
        // leftover key.
        EXPECT_EQ(key_read(), '!') << c.what << ": the key after the end stays unread";
    }
}

TEST_F(FieldEdit, NumbersInAndOut) {
    // Some cases traced. Typing "12.5" into nnn.nn replaces the value; the point moves 12 up
    // against the picture's point, and the missing decimal becomes 0: " 12.50". The value 1234
    // needs four integer digits where the picture has three, so stars fill the digit positions and
    // the point stays. In ff,fff the value 12 does not reach the comma, which is shown as a blank.
    // An integer type with picture nnn.nn still takes decimals, so the picture decides this, not
    // the type.
    struct Case {
        const char* what;
        int type;
        double value; // converted to the type
        const char* picture;
        std::string keys;
        const char* text;
    } cases[] = {
        {"real shown", FLD_REAL, 3.5, "nnn.nn", ENTER, "  3.50"},
        {"real typed", FLD_REAL, 3.5, "nnn.nn", "12.5" + ENTER, " 12.50"},
        {"decimals only", FLD_REAL_ALT, 3.5, "nnn.nn", ".7" + ENTER, "   .70"},
        {"point keeps its value", FLD_REAL, 3.5, "fff.ff", ".5" + ENTER, "   .50"},
        {"integer part aligned", FLD_REAL, 0.0, "nnn.nn", "4" + ENTER, "  4.00"},
        {"too big for the picture", FLD_REAL, 1234.0, "nnn.nn", ENTER, "***.**"},
        {"typed value shown again", FLD_REAL, 123.45, "nnn.nn", ENTER, "123.45"},
        {"integer shown", FLD_INT, 42, "nnnnn", ENTER, "   42"},
        {"integer typed", FLD_INT, 42, "nnnnn", "7" + ENTER, "    7"},
        {"negative edited", FLD_INT, -5, "nnnnn", END + ZAP + "9" + ENTER, "   -9"},
        {"unsigned", FLD_UNSIGNED, 65535, "nnnnn", ENTER, "65535"},
        {"integer too big", FLD_INT, 12345, "nnn", ENTER, "***"},
        {"thousands", FLD_INT, 0, "ff,fff", "12" + ENTER, "    12"},
        {"point in an integer picture", FLD_INT, 0, "nnn.nn", "3.2" + ENTER, "  3.20"},
        {"point typed where the picture has none", FLD_REAL, 0.0, "ddddd", "1.5" + ENTER, "  1.5"},
    };
    for (const Case& c : cases) {
        // Through a wide integer: a double outside the 16-bit range would
        // not convert.
        const int32_t whole = static_cast<int32_t>(c.value);
        int16_t s = static_cast<int16_t>(whole);
        uint16_t u = static_cast<uint16_t>(whole);
        // The editor gets an untyped pointer and reads as many bytes as the type calls for, so the
        // pointer must lead to a 16-bit variable for the two integer types and to the double for
        // the real ones.
        const void* v = c.type == FLD_INT        ? static_cast<const void*>(&s)
                        : c.type == FLD_UNSIGNED ? static_cast<const void*>(&u)
                                                 : static_cast<const void*>(&c.value);
        Edit e = edit(c.keys, v, pic(c.picture), c.type);
        EXPECT_EQ(e.text, c.text) << c.what;
        EXPECT_EQ(e.key, FENTER) << c.what;
    }
}

TEST_F(FieldEdit, WindowScrollsOverALongPicture) {
    // A step runs once the keys fed so far are used up, so it sees the screen in the middle of an
    // edit. Each step must feed more keys, and the last one a key that ends the edit.
    IdleSteps idle;
    idle.steps.push_back([] {
        // Right past the window: the cursor stands at its right edge.
        EXPECT_EQ(field_shown(5), "defgh");
        // Seven steps right put the cursor on index 7, the h. The five columns then show indexes 3
        // to 7, and the cursor is in column 10 + 4 = 14.
        EXPECT_EQ(cursor_col(), 14);
        vterm_feed_keys(repeat(LEFT, 5));
    });
    idle.steps.push_back([] {
        // Left past it: the cursor stands at its left edge.
        EXPECT_EQ(field_shown(5), "cdefg");
        // Five steps left lead to index 2, the c, which lies before the window, so the window
        // moves to start there.
        EXPECT_EQ(cursor_col(), 10);
        vterm_feed_keys(ENTER);
    });
    idle.install();
    Edit e = edit(repeat(RIGHT, 7), "abcdefghijklmnopqrst", pic(repeat("r", 20)), FLD_TEXT, 5);
    EXPECT_EQ(e.text, "abcdefghijklmnopqrst");
    EXPECT_EQ(field_shown(6), "abcde "); // the final drawing shows the start again
}

TEST_F(FieldEdit, WindowStartsAtTheEndWhenTheTextIsShort) {
    IdleSteps idle;
    idle.steps.push_back([] {
        EXPECT_EQ(field_shown(6), "ab___ "); // fill character, then the end
        // Shape 6 belongs to insert mode, in which each edit starts; INS then switches to the
        // other shape.
        EXPECT_EQ(screen_state().cursorIndex, 6);
        vterm_feed_keys(INS);
    });
    idle.steps.push_back([] {
        EXPECT_EQ(screen_state().cursorIndex, 2); // replace mode: block
        vterm_feed_keys(ENTER);
    });
    idle.install();
    Edit e = edit("", "ab", pic("rrrrr"), FLD_TEXT, 20);
    EXPECT_EQ(e.text, "ab");
    // The fill characters are only shown while editing; the final drawing puts blanks in their
    // place.
    EXPECT_EQ(field_shown(7), "ab     ");
}

TEST_F(FieldEdit, WindowOfAShortTextLeavesLeadingLiteralsOut) {
    IdleSteps idle;
    idle.steps.push_back([] {
        // The text starts at picture position 6. A full window of four would begin at position 5
        // and show "-abc", but the window starts at the first position that can be edited and
        // leaves its last column blank.
        EXPECT_EQ(field_shown(4), "abc ");
        vterm_feed_keys(ENTER);
    });
    idle.install();
    Edit e = edit("", "abc", pic("------rrr"), FLD_TEXT, 4);
    EXPECT_EQ(e.text, "------abc");
    // The final drawing starts at position 0 again, so only literals fit into the four columns,
    // while the result holds the whole picture.
    EXPECT_EQ(field_shown(4), "----");
}

TEST_F(FieldEdit, ControlBytesShowAsGlyphsLineFeedAsBlank) {
    Edit e = edit(ENTER, "a\nb\x01\t", pic("rrrrr"));
    EXPECT_EQ(e.text, "a\nb\x01\t");
    // Only the line feed is replaced on the screen; the other two bytes reach their cells as they
    // are, and the result text keeps all three.
    EXPECT_EQ(field_shown(6), "a b\x01\t ");
    EXPECT_EQ(scr_row(), 5); // the line feed did not move the output
}

TEST_F(FieldEdit, FillCharacter) {
    EXPECT_EQ(fld_set_fill(' '), '_');
    // -1 only reads the fill character, so the blank set before stays in force for the edit below.
    EXPECT_EQ(fld_set_fill(-1), ' ');
    IdleSteps idle;
    idle.steps.push_back([] {
        EXPECT_EQ(field_shown(4), "ab  ");
        vterm_feed_keys(ENTER);
    });
    idle.install();
    edit("", "ab", pic("rrr"));
}

TEST_F(FieldEdit, RoomLeftOnTheRow) {
    // Row 25: column 80 is never written, so the screen never scrolls.
    scr_goto(25, 80);
    // A marker in the last cell: it would be overwritten if the field used column 80, and it would
    // move up if the screen scrolled.
    scr_put_char('#');
    scr_goto(25, 75);
    vterm_feed_keys(ENTER);
    char out[40];
    EXPECT_EQ(fld_edit(out, 20, "abcdefghij", FLD_TEXT, nullptr, nullptr), FENTER);
    EXPECT_STREQ(out, "abcdefghij");
    // From column 75 the field gets five columns, 75 to 79, although 20 were asked for. The result
    // still holds all ten characters, as the window limits only what is shown.
    EXPECT_EQ(shadow_row(25).substr(74), "abcde#");

    // Other rows use column 80.
    scr_goto(24, 75);
    vterm_feed_keys(ENTER);
    EXPECT_EQ(fld_edit(out, 20, "abcdefghij", FLD_TEXT, nullptr, nullptr), FENTER);
    EXPECT_EQ(shadow_row(24).substr(74), "abcdef");
    EXPECT_EQ(shadow_row(25).substr(74), "abcde#");
}

TEST_F(FieldEdit, KeepsTheColoursOnTheScreen) {
    scr_set_attr(0x111E);
    scr_goto(5, 10);
    scr_put_text("      ");
    // The current attribute is made different from the one in the cells, so the check can tell
    // whether the editor takes the colours from the screen or from the current attribute. The loop
    // covers the five picture positions and one column after them.
    scr_set_attr(0x1107);
    edit(ENTER, "abc", pic("rrrrr"));
    for (int col = 10; col <= 15; ++col) EXPECT_EQ(shadow_attr(5, col), 0x16) << col;
}

TEST_F(FieldEdit, GivesBackCursorEchoAndMouse) {
    // Three ways out: accepted, aborted, and left while in replace mode, when the cursor shape has
    // been changed during the edit.
    for (const std::string& keys : {ENTER, "xy" + ESC, INS + ENTER}) {
        // Shape 3 is neither of the two shapes the editor uses, so finding it afterwards means
        // that it was put back.
        scr_cursor_shape(3);
        key_set_echo(1);
        kbd_mouse_on(KBD_MOUSE_MOVED | KBD_MOUSE_LEFT_RELEASED);
        Attr attr = scr_set_attr(-1);
        edit(keys, "abc", pic("rrrrr"));
        // The call returns the shape in force before it, so setting 3 again also reads it.
        EXPECT_EQ(scr_cursor_shape(3), 3);
        EXPECT_EQ(key_set_echo(-1), 1);
        EXPECT_EQ(kbd_mouse_state().mask, KBD_MOUSE_MOVED | KBD_MOUSE_LEFT_RELEASED);
        EXPECT_EQ(scr_set_attr(-1), attr);
    }
}

TEST_F(FieldEdit, RefusedArgumentsDrawNothing) {
    char out[40] = "untouched";
    struct Case {
        const char* what;
        char* result;
        int width;
        int type;
        const char* picture;
    } cases[] = {
        {"no result buffer", nullptr, 10, FLD_TEXT, nullptr},
        {"width 0", out, 0, FLD_TEXT, nullptr},
        {"negative width", out, -3, FLD_TEXT, nullptr},
        {"type 3", out, 10, 3, nullptr},
        {"type 6", out, 10, 6, nullptr},
        {"empty picture", out, 10, FLD_TEXT, ""},
    };
    scr_cursor_shape(3);
    // This key must survive all the calls below. An edit that started by mistake would take it
    // from the queue, and the last check would fail.
    vterm_feed_keys("x");
    for (const Case& c : cases) {
        scr_goto(5, 10);
        EXPECT_EQ(fld_edit(c.result, c.width, "abc", c.type, c.picture, nullptr), -1) << c.what;
    }
    // Column 80 of row 25 is never written, which leaves a width of 0 here even though 10 is asked
    // for.
    scr_goto(25, 80); // no room at all on the last cell
    EXPECT_EQ(fld_edit(out, 10, "abc", FLD_TEXT, nullptr, nullptr), -1);
    EXPECT_STREQ(out, "untouched");
    EXPECT_EQ(shadow_row(5), std::string(80, ' '));
    EXPECT_EQ(screen_state().cursorIndex, 3);
    EXPECT_EQ(key_read(), 'x');
}

TEST_F(FieldEdit, ValueAndResultInOneBuffer) {
    // The editor writes its result over the value it was given, so it has to keep a copy: after
    // "word" and ESC the text is "terms" again, the value at the start of the second edit.
    char buf[40] = "term";
    scr_goto(5, 10);
    vterm_feed_keys(END + "s" + ENTER);
    EXPECT_EQ(fld_edit(buf, 20, buf, FLD_TEXT, nullptr, nullptr), FENTER);
    EXPECT_STREQ(buf, "terms");
    scr_goto(5, 10);
    vterm_feed_keys("word" + ESC);
    EXPECT_EQ(fld_edit(buf, 20, buf, FLD_TEXT, nullptr, nullptr), FABORT);
    EXPECT_STREQ(buf, "terms");
}

TEST_F(FieldEdit, LongPictureOnTheHeap) {
    std::string value(290, 'v');
    // END goes behind the 290th character, so the x becomes character 291 and still fits the 300
    // positions.
    Edit e = edit(END + "x" + ENTER, value.c_str(), pic(repeat("r", 300)));
    EXPECT_EQ(e.text, value + "x");
    EXPECT_EQ(field_shown(20), std::string(20, 'v'));
}

TEST_F(FieldEdit, HelpKey) {
    // The help routine reaches the caller's state through the context.
    int helpCalls = 0;
    Edit e = edit(
        END + HELP + "x" + ENTER, "abc", pic("rrrrr"), FLD_TEXT, 20,
        [](void* context) { ++*static_cast<int*>(context); }, &helpCalls);
    EXPECT_EQ(helpCalls, 1);
    // The cursor is still at the end after the help routine returns, so the x is appended.
    EXPECT_EQ(e.text, "abcx");
    // Without a help routine the key changes nothing, with or without a
    // mouse.
    e = edit(END + HELP + "x" + ENTER, "abc", pic("rrrrr"));
    EXPECT_EQ(e.text, "abcx");
    EXPECT_EQ(e.beeps, 0);
    // Whether there is a mouse is fixed when the screen is opened, so it has to be closed and
    // opened again for the last run.
    screen_test_close();
    VtermOptions noMouse;
    noMouse.mousePresent = false;
    ASSERT_EQ(screen_test_open(noMouse), 0);
    e = edit(END + HELP + "x" + ENTER, "abc", pic("rrrrr"));
    EXPECT_EQ(e.text, "abcx");
}

TEST_F(FieldEdit, RedrawingYieldsToWaitingKeys) {
    // The keys wait from the start: no drawing gets further than its first
    // cell, only the typed character is shown; the drawing is completed at
    // the end.
    std::string seenInHelp;
    Edit e = edit(
        HOME + "x" + HELP + ENTER, "abc", pic("rrrrr"), FLD_TEXT, 20,
        [](void* context) { *static_cast<std::string*>(context) = shadow_row(5).substr(9, 4); }, &seenInHelp);
    // The x is inserted and drawn at once, but HELP is already waiting, so the shifted "abc" is
    // not drawn yet. The screen may lag behind the text; the text itself is complete all the time.
    EXPECT_EQ(seenInHelp, "x   ");
    EXPECT_EQ(e.text, "xabc");
    EXPECT_EQ(field_shown(6), "xabc  ");
}

TEST_F(FieldEdit, MouseMovesTheCursorOverFilledPositions) {
    // Column 10 is index 0, so column 13 puts the cursor on index 3 and X goes in before the d.
    // Column 30 lies past the text, and the cursor stops right behind the f; column 2 lies left of
    // the field, and it stops on the a.
    struct Case {
        const char* what;
        std::string before;
        int column;
        const char* text;
    } cases[] = {
        {"right to the mouse", HOME, 13, "abcXdef"},
        {"left to the mouse", END, 11, "aXbcdef"},
        {"not past the text", HOME, 30, "abcdefX"},
        {"left of the field", END, 2, "Xabcdef"},
    };
    for (const Case& c : cases) {
        IdleSteps idle;
        idle.steps.push_back([&] { vterm_feed_terminal(vterm_mouse_report(35, c.column, 5, false)); });
        idle.steps.push_back([&] {
            // The hardware cursor follows the mouse until the next key.
            EXPECT_EQ(cursor_col(), c.column) << c.what;
            vterm_feed_keys("X" + ENTER);
        });
        idle.install();
        Edit e = edit(c.before, "abcdef", pic("rrrrrrrrrr"));
        EXPECT_EQ(e.text, c.text) << c.what;
        // The steps refer to c and are owned by idle, both of which end with this pass, so the
        // hook is removed before that.
        vterm_set_idle_hook(nullptr, nullptr);
    }
}

} // namespace
