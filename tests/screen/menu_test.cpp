// Menu selection on the virtual terminal: movement and wrap-around, hot
// keys, paging and scrolling, the mouse, caller keys, grids, the selection
// string, and the state it gives back.
#include "screen/menu.h"
#include "screen_fixture.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// The caller's state, reached by the routines through the menu's context.
struct Caller {
    // Item numbers start at 1, so item n is items[n - 1]. The six first letters all differ, so
    // each item here has a hot key of its own.
    std::vector<std::string> items{"Create", "Delete", "Modify", "View", "Files", "Quit"};
    std::vector<std::pair<int, int>> keyCalls;
    // What accept_routine answers: 0 refuses the all item, 1 lets it be chosen.
    int accept = 1;
};

// Item 0 is the extra place of a menu with a selection string, and a number past the end gives an
// empty text. The pointer returned belongs to the string in the caller's vector, so it holds only
// until that string or the vector changes.
const char* item_text(void* context, int item, ScreenPos, int) {
    const auto& items = static_cast<Caller*>(context)->items;
    if (item == 0) return "Done";
    return item <= static_cast<int>(items.size()) ? items[static_cast<size_t>(item - 1)].c_str() : "";
}

// Records the key with the item highlighted at the time, then changes the text of item 1 so that a
// test can see from the screen whether the menu was drawn again.
void key_routine(void* context, KeyCode key, int item) {
    auto* caller = static_cast<Caller*>(context);
    caller->keyCalls.push_back({key, item});
    caller->items[0] = "Changed";
    scr_set_attr(0x1174); // left changed: the menu keeps its own colours
}

int accept_routine(void* context) { return static_cast<Caller*>(context)->accept; }

class Menu : public ScreenTest {
protected:
    // A single column of the items from row 5, column 30; `places` places.
    MenuDesc column(int visible = 0, int places = -1) {
        // Without an explicit number there is one place per visible item, or one per item when
        // nothing is hidden: column(4) with ten items makes 4 places. column(0, 6) with five items
        // makes a sixth place, at row 10.
        if (places < 0) places = visible ? visible : static_cast<int>(caller.items.size());
        positions.clear();
        for (int i = 0; i < places; ++i) positions.push_back(static_cast<int16_t>(scr_pos(5 + i, 30)));
        MenuDesc d{};
        d.rows = 255;
        d.columns = 1;
        d.visible = static_cast<uint8_t>(visible);
        d.count = static_cast<uint8_t>(caller.items.size());
        d.itemText = item_text;
        // The descriptor only points into the fixture's vector. A test may therefore edit
        // `positions` after this call and the menu sees it, but the next column() call refills the
        // vector and loses the edits.
        d.positions = positions.data();
        d.context = &caller;
        return d;
    }

    // The keys are queued before the menu starts, because menu_select runs until it has a result.
    // They must therefore end the menu, by ENTER, ESC or a hot key that chooses.
    int run(const std::string& keys, const MenuDesc& d, char* selection = nullptr) {
        vterm_feed_keys(keys);
        // The terminal's beep count runs on through the whole test, so each run notes where it
        // started and beeps() gives only those of the latest run.
        beepsBefore = vterm_beeps();
        return menu_select(&d, selection);
    }
    int beeps() const { return vterm_beeps() - beepsBefore; }

    Caller caller;
    std::vector<int16_t> positions;
    int beepsBefore = 0;
};

TEST_F(Menu, MovementWrapsAround) {
    struct Case {
        const char* what;
        // A std::string, since keys may contain a zero byte: the function key case passes the
        // length 2, without which its text would end before the first character.
        std::string keys;
        // The number of the chosen item, or -FABORT. A hot key case without ENTER shows that the
        // key alone chooses.
        int result;
        int beeps;
    } cases[] = {
        {"enter", ENTER, 1, 0},
        {"down", DOWN + ENTER, 2, 0},
        {"up from the first", UP + ENTER, 6, 0},
        {"down from the last", repeat(DOWN, 6) + ENTER, 1, 0},
        {"space", " " + ENTER, 2, 0},
        {"word keys", PRIOR + PRIOR + NEXT + ENTER, 6, 0},
        {"right", RIGHT + ENTER, 2, 0},
        {"right from the last", END + RIGHT + ENTER, 1, 0},
        {"left", END + LEFT + ENTER, 5, 0},
        {"left from the first", LEFT + ENTER, 6, 0},
        {"end and home", END + HOME + DOWN + ENTER, 2, 0},
        {"restart", END + RESTART + ENTER, 1, 0},
        {"hot key", "d", 2, 0},
        {"hot key upper case", "D", 2, 0},
        {"hot key of the last", "q", 6, 0},
        {"no such hot key", "x" + ENTER, 1, 1},
        {"function key", std::string("\0;", 2) + ENTER, 1, 1},
        {"abort", DOWN + ESC, -FABORT, 0},
    };
    // Every case starts at item 1 with a fresh descriptor. The word keys, for example, go 1 to 6
    // to 5 and back to 6, and in this single column RIGHT and LEFT step like DOWN and UP.
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.keys, column()), c.result) << c.what;
        EXPECT_EQ(beeps(), c.beeps) << c.what;
    }
}

TEST_F(Menu, InitialItem) {
    MenuDesc d = column();
    d.initial = 4;
    EXPECT_EQ(run(ENTER, d), 4);
    // Three steps from item 4 go over 5 and 6 and wrap to 1.
    EXPECT_EQ(run(DOWN + DOWN + DOWN + ENTER, d), 1);
}

TEST_F(Menu, SharedHotKeysOnlyMoveTheHighlight) {
    // Beta and bravo share a hot key because case does not count. From Alpha, "bbb" goes to 2, to
    // 3 and round to 2 again, and ENTER is needed to choose; Gamma is alone with its letter, so
    // "g" chooses at once.
    caller.items = {"Alpha", "Beta", "bravo", "Gamma", "1 One", "- 2 Two"};
    struct Case {
        std::string keys;
        int result;
    } cases[] = {
        {"b" + ENTER, 2}, {"bb" + ENTER, 3}, {"bbb" + ENTER, 2},
        {"B" + ENTER, 2}, {"g", 4},          {"2", 6}, // the first letter or digit of the text
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.keys, column()), c.result) << c.keys;
}

TEST_F(Menu, HotKeyOfAHiddenItemOnlyMovesThere) {
    caller.items = {"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot"};
    EXPECT_EQ(run("e" + ENTER, column(3)), 5);
    // The UP is still obeyed after the hot key, giving 4; had "e" chosen Echo itself, the result
    // would be 5.
    EXPECT_EQ(run("e" + UP + ENTER, column(3)), 4);
    // Bravo is among the three items shown, so its hot key chooses without ENTER.
    EXPECT_EQ(run("b", column(3)), 2);
}

TEST_F(Menu, HighlightMarkColumnAndIntensity) {
    positions.clear();
    MenuDesc d = column();
    // The sign of a position carries meaning: its absolute value is still the place on the screen.
    positions[3] = static_cast<int16_t>(-scr_pos(8, 30)); // shown dim, not selectable
    positions[4] = 0;                                     // no item here
    EXPECT_EQ(run(DOWN + DOWN + DOWN + ENTER, d), 6);     // View and Files are skipped
    EXPECT_EQ(run(UP + UP + ENTER, d), 3);

    // Column 30 is index 29 of the row text. It holds the mark, blank in a menu without a
    // selection string, and the item's text starts in column 31, which is why the attributes are
    // read there. The last run ended on item 3, so row 7 carries the highlight.
    EXPECT_EQ(shadow_row(7).substr(29, 7), " Modify");
    EXPECT_EQ(shadow_attr(7, 31), 0x78); // reverse of the intense caller colours
    // A selectable item is shown in the caller's 0x07 with the intensity bit 0x08 added; the dim
    // item below keeps plain 0x07.
    EXPECT_EQ(shadow_attr(5, 31), 0x0F);
    EXPECT_EQ(shadow_row(8).substr(29, 5), " View");
    EXPECT_EQ(shadow_attr(8, 31), 0x07);
    EXPECT_EQ(shadow_row(9), std::string(80, ' '));

    // Their hot keys choose nothing either.
    EXPECT_EQ(run("vf" + ENTER, d), 1);
    // One beep for each of the two refused keys; the highlight has not moved, so ENTER returns
    // item 1.
    EXPECT_EQ(beeps(), 2);
}

TEST_F(Menu, GivesBackAttributeCursorEchoAndMouse) {
    // One run for each way out: choosing with ENTER, leaving with ESC, and choosing by hot key.
    for (const std::string& keys : {ENTER, ESC, std::string("q")}) {
        scr_set_attr(0x1117);
        scr_cursor_shape(5);
        key_set_echo(1);
        kbd_mouse_on(KBD_MOUSE_MOVED);
        // An argument of -1 asks for the current attribute without changing it, and
        // key_set_echo(-1) below does the same for the echo.
        Attr attr = scr_set_attr(-1);
        run(keys, column());
        EXPECT_EQ(scr_set_attr(-1), attr);
        // scr_cursor_shape has no asking form here: it returns the previous shape while setting
        // the new one, so setting 5 again reads the shape and leaves it as it was.
        EXPECT_EQ(scr_cursor_shape(5), 5);
        EXPECT_EQ(key_set_echo(-1), 1);
        EXPECT_EQ(kbd_mouse_state().mask, KBD_MOUSE_MOVED);
    }
}

TEST_F(Menu, CallerKeysGoToTheKeyRoutine) {
    // The zero ends the list.
    static const KeyCode keys[] = {FHELP, FSDOWN, 0};
    MenuDesc d = column();
    d.keys = keys;
    d.keyRoutine = key_routine;
    // PGDN arrives as FSDOWN, which is in the list, so it goes to the routine instead of paging.
    // The highlight stays on item 3 for both calls and for ENTER.
    EXPECT_EQ(run(DOWN + DOWN + HELP + PGDN + ENTER, d), 3);
    ASSERT_EQ(caller.keyCalls.size(), 2u);
    EXPECT_EQ(caller.keyCalls[0], std::make_pair(int(FHELP), 3));
    EXPECT_EQ(caller.keyCalls[1], std::make_pair(int(FSDOWN), 3));
    // The menu is drawn again after the routine, in the caller's colours.
    EXPECT_EQ(shadow_row(5).substr(29, 8), " Changed");
    EXPECT_EQ(shadow_attr(5, 31), 0x0F);
    // The caller's attribute comes back, not the 0x1174 that the key routine left behind.
    EXPECT_EQ(scr_set_attr(-1), 0x1107);

    // Without a routine the key is still taken from the menu.
    d.keyRoutine = nullptr;
    EXPECT_EQ(run(PGDN + ENTER, d), 1);
}

TEST_F(Menu, PagingAndScrolling) {
    caller.items.clear();
    for (int i = 1; i <= 10; ++i) caller.items.push_back("Item " + std::to_string(i));
    struct Case {
        const char* what;
        std::string keys;
        int result;
        // With 4 of 10 items shown, the window can start at item 7 at the latest (10 - 4 + 1).
        // Page down twice therefore highlights 9 but starts at 7, and a page up from there gives 5
        // and 3. Stepping down out of the window moves it by a whole window: from item 4 to 5 the
        // first shown goes from 1 to 5.
        int firstShown; // item on row 5 at the end
    } cases[] = {
        {"page down", PGDN + ENTER, 5, 5},
        {"page down twice", PGDN + PGDN + ENTER, 9, 7},
        {"and back", PGDN + PGDN + PGUP + ENTER, 5, 3},
        {"page up from the end", END + PGUP + ENTER, 6, 3},
        {"page down at the end", END + PGDN + ENTER, 10, 7},
        {"page up at the start", PGUP + ENTER, 1, 1},
        {"down past the window", repeat(DOWN, 4) + ENTER, 5, 5},
        {"up past the window", repeat(DOWN, 5) + repeat(UP, 2) + ENTER, 4, 1},
        {"up wraps to the end", UP + ENTER, 10, 7},
        {"down wraps to the start", END + DOWN + ENTER, 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.keys, column(4)), c.result) << c.what;
        // The blank after a one-digit number is compared too, so that "Item 10" cannot pass for
        // "Item 1".
        EXPECT_EQ(shadow_row(5).substr(29, 8), " Item " + std::to_string(c.firstShown) + (c.firstShown < 10 ? " " : ""))
            << c.what;
    }
}

TEST_F(Menu, ScrolledTextCoversTheLongerOne) {
    caller.items = {"A long item text", "B", "C", "D"};
    EXPECT_EQ(run(DOWN + DOWN + ENTER, column(2)), 3);
    // The long text took 17 cells with its mark column; the shorter text that replaces it must
    // blank the rest, or its tail would stay on the screen.
    EXPECT_EQ(shadow_row(5).substr(29, 20), " C                  ");
    EXPECT_EQ(shadow_row(6).substr(29, 3), " D ");
}

// A report takes the column before the row, both counted from 1. Places begin at row 5, so row 7
// is item 3. Outside the places the nearest one is taken, but with items hidden above or below,
// the highlight moves a single step instead: 1 to 2, or 6 to 5 after END.
TEST_F(Menu, MouseChoosesAndScrolls) {
    struct Case {
        const char* what;
        std::string before;
        std::string mouse;
        std::string after;
        int visible;
        int result;
    } cases[] = {
        {"left button released", "", vterm_mouse_report(0, 33, 7, false) + vterm_mouse_report(0, 33, 7, true), "", 0,
         3},
        {"moved onto an item", "", vterm_mouse_report(35, 33, 8, false), ENTER, 0, 4},
        {"right of the text", "", vterm_mouse_report(35, 70, 6, false), ENTER, 0, 2},
        {"left of the places", "", vterm_mouse_report(35, 3, 6, false), ENTER, 0, 2},
        {"below the last place", "", vterm_mouse_report(35, 31, 20, false), ENTER, 0, 6},
        {"above the first place", DOWN + DOWN, vterm_mouse_report(35, 31, 2, false), ENTER, 0, 1},
        {"below with items hidden", "", vterm_mouse_report(35, 31, 12, false), ENTER, 4, 2},
        {"above with items hidden", END, vterm_mouse_report(35, 31, 2, false), ENTER, 4, 5},
    };
    for (const Case& c : cases) {
        // The input is queued in three parts, in the order the menu must see it, which is why this
        // test does not go through run().
        vterm_feed_keys(c.before);
        vterm_feed_terminal(c.mouse);
        vterm_feed_keys(c.after);
        MenuDesc d = column(c.visible);
        EXPECT_EQ(menu_select(&d, nullptr), c.result) << c.what;
    }
}

TEST_F(Menu, EveryMouseMoveBelowScrollsOneMore) {
    // A caller key between the two movements, so that the second is made
    // after the first has been taken.
    static const KeyCode keys[] = {FHELP, 0};
    vterm_feed_terminal(vterm_mouse_report(35, 31, 12, false));
    vterm_feed_keys(HELP);
    // Row 13 and not 12 again, because movement within the last reported cell is dropped.
    vterm_feed_terminal(vterm_mouse_report(35, 31, 13, false));
    vterm_feed_keys(ENTER);
    MenuDesc d = column(4);
    d.keys = keys;
    // Each movement went one item further, 1 to 2 to 3, and the window went with it, so row 5 now
    // shows item 3.
    EXPECT_EQ(menu_select(&d, nullptr), 3);
    EXPECT_EQ(shadow_row(5).substr(29, 7), " Modify");
}

TEST_F(Menu, GridColumns) {
    positions.clear();
    // The places run down each column in turn: items 1 to 3 stand in column 30 and items 4 to 6 in
    // column 45. Five times RIGHT from item 1 thus visits 4, 2, 5, 3 and 6.
    for (int col : {30, 45})
        for (int row = 5; row <= 7; ++row) positions.push_back(static_cast<int16_t>(scr_pos(row, col)));
    MenuDesc d{};
    d.rows = 3;
    d.columns = 2;
    d.count = 6;
    d.itemText = item_text;
    d.positions = positions.data();
    d.context = &caller;
    struct Case {
        std::string keys;
        int result;
    } cases[] = {
        {RIGHT + ENTER, 4},
        {RIGHT + RIGHT + ENTER, 2}, // last column: first column, next row
        {repeat(RIGHT, 5) + ENTER, 6},
        {END + RIGHT + ENTER, 1},
        {LEFT + ENTER, 6},
        {DOWN + LEFT + ENTER, 4}, // first column: last column, row above
        {END + LEFT + ENTER, 3},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.keys, d), c.result) << c.keys.size();

    d.count = 5; // a column with a hole: right from row 3 wraps to the first
    EXPECT_EQ(run(DOWN + DOWN + RIGHT + ENTER, d), 1);
}

TEST_F(Menu, SelectionString) {
    caller.items = {"Apple", "Banana", "Cherry", "Everything", "Reset"};
    MenuDesc d = column(0, 6);
    d.allItem = 4;
    d.resetItem = 5;
    d.accept = accept_routine;
    // Room for all five item numbers and the terminating zero.
    char sel[8];
    // Filled with junk so that the comparisons below also prove that the menu starts from an empty
    // string and ends it with a zero.
    std::memset(sel, 'x', sizeof sel);

    // Items go in and out; the extra place after them returns the first.
    EXPECT_EQ(run(ENTER + DOWN + ENTER + ENTER + DOWN + ENTER + END + ENTER, d, sel), 1);
    EXPECT_STREQ(sel, "\x01\x03");
    EXPECT_EQ(shadow_row(5).substr(29, 6), "*Apple");
    EXPECT_EQ(shadow_row(6).substr(29, 7), " Banana");
    EXPECT_EQ(shadow_row(7).substr(29, 7), "*Cherry");
    EXPECT_EQ(shadow_row(10).substr(29, 5), " Done");

    // The reset item selects all but the all item.
    EXPECT_EQ(run(END + ENTER + END + ENTER, d, sel), 1);
    EXPECT_STREQ(sel, "\x01\x02\x03\x05");

    // The all item is chosen only when the accept routine agrees.
    caller.accept = 0;
    // The refused ENTER leaves the menu running, so ESC is needed to end it.
    EXPECT_EQ(run(repeat(DOWN, 3) + ENTER + ESC, d, sel), -FABORT);
    EXPECT_STREQ(sel, "");
    caller.accept = 1;
    EXPECT_EQ(run(repeat(DOWN, 3) + ENTER, d, sel), 4);

    // FRESTART empties the selection; the extra place goes with it.
    EXPECT_EQ(run(ENTER + DOWN + ENTER + RESTART + ESC, d, sel), -FABORT);
    EXPECT_STREQ(sel, "");
    EXPECT_EQ(shadow_row(10).substr(29, 5), "     ");
}

TEST_F(Menu, MenusThatCannotSettle) {
    MenuDesc d = column();
    for (int16_t& p : positions) p = 0;
    // "q" would choose Quit in a working menu. It stays queued through all the refused calls, and
    // reading it at the end shows that none of them took a key.
    vterm_feed_keys("q");
    EXPECT_EQ(menu_select(&d, nullptr), -FABORT);
    EXPECT_EQ(menu_select(nullptr, nullptr), -FABORT);
    d = column();
    d.count = 0;
    EXPECT_EQ(menu_select(&d, nullptr), -FABORT);
    EXPECT_EQ(key_read(), 'q'); // nothing was read
}

// A refused menu empties the selection string too, as every call does.
TEST_F(Menu, RefusedMenuEmptiesTheSelection) {
    struct Case {
        const char* what;
        // Breaks one field of a descriptor that is otherwise good, so each refusal has a single
        // cause.
        void (*spoil)(MenuDesc& d);
    } cases[] = {
        {"no item text routine", [](MenuDesc& d) { d.itemText = nullptr; }},
        {"no positions", [](MenuDesc& d) { d.positions = nullptr; }},
        {"no items", [](MenuDesc& d) { d.count = 0; }},
    };
    for (const Case& c : cases) {
        MenuDesc d = column();
        c.spoil(d);
        char sel[8] = "\x01\x02";
        EXPECT_EQ(menu_select(&d, sel), -FABORT) << c.what;
        EXPECT_STREQ(sel, "") << c.what;
    }
    char sel[8] = "\x03";
    EXPECT_EQ(menu_select(nullptr, sel), -FABORT);
    EXPECT_STREQ(sel, "");
}

} // namespace
