// The modal state guard, key lists and the mouse cell shared by the modal
// routines.
#include "screen/modal.h"
#include "screen_fixture.h"

namespace {

using Modal = ScreenTest;

TEST_F(Modal, SetsItsOwnStateAndGivesTheCallersBack) {
    // Each value differs from what the guard sets below, so a state left unsaved or not given back
    // would show.
    scr_set_attr(0x111E);
    scr_cursor_shape(3);
    key_set_echo(1);
    kbd_mouse_on(KBD_MOUSE_RIGHT_PRESSED);
    const Attr attr = scr_set_attr(-1);
    {
        ModalState modal(6, KBD_MOUSE_MOVED | KBD_MOUSE_LEFT_RELEASED);
        EXPECT_EQ(modal.caller_attr(), attr);
        EXPECT_EQ(key_set_echo(-1), 0);
        EXPECT_EQ(kbd_mouse_state().mask, KBD_MOUSE_MOVED | KBD_MOUSE_LEFT_RELEASED);
        // This returns the guard's shape 6 but also sets 2, one more change that the guard has to
        // undo.
        EXPECT_EQ(scr_cursor_shape(2), 6);
        // What the routine changes goes with the guard.
        scr_set_attr(0x1170);
        key_set_echo(1);
        kbd_mouse_on(KBD_MOUSE_MOVED);
    }
    EXPECT_EQ(scr_set_attr(-1), attr);
    EXPECT_EQ(scr_cursor_shape(3), 3);
    EXPECT_EQ(key_set_echo(-1), 1);
    EXPECT_EQ(kbd_mouse_state().mask, KBD_MOUSE_RIGHT_PRESSED);
}

// A plain TEST, as searching a list needs no open screen. FDOWN stands behind the zero to show
// that the search stops there.
TEST(KeyList, FindsKeysUpToTheEnd) {
    static const KeyCode list[] = {FUP, 'a', FENTER, 0, FDOWN};
    struct Case {
        const KeyCode* list;
        KeyCode key;
        bool found;
    } cases[] = {
        {list, FUP, true},     {list, FENTER, true}, {list, 'a', true},
        {list, 'b', false},    {list, FDOWN, false}, // after the terminating zero
        {nullptr, FUP, false},                       // a null list is empty
    };
    for (const Case& c : cases) EXPECT_EQ(key_in_list(c.list, c.key), c.found) << c.key;
}

TEST_F(Modal, MouseCellIsShownOnceAfterAnEvent) {
    MouseCell cell;
    EXPECT_FALSE(cell.show()) << "nothing captured yet";
    kbd_mouse_on(KBD_MOUSE_MOVED);
    vterm_feed_terminal(vterm_mouse_report(32, 30, 12, false));
    ASSERT_EQ(key_read(), FMOUSE);
    // The event must have been read first: capture takes the cell of the mouse event that key_read
    // has just reported.
    cell.capture();
    // Moved away from the mouse cell so that the change made by show() can be seen; the same is
    // done before the second call, which must leave the position alone.
    scr_goto(1, 1);
    EXPECT_TRUE(cell.show());
    EXPECT_EQ(scr_where(), scr_pos(12, 30));
    scr_goto(1, 1);
    EXPECT_FALSE(cell.show()) << "shown once, until the next event";
    EXPECT_EQ(scr_where(), scr_pos(1, 1));
}

} // namespace
