// Mouse events: arming, the handler's rule for waiting button events, the
// cell of an event, dropping movement within the last reported cell.
#include "screen_fixture.h"

namespace {

using MouseEvents = ScreenTest;

// x, y of the driver's pixel space for a 1-based cell.
int px(int col) { return 8 * (col - 1); }
// A cell is 8 pixels high: row 3 gives 16, and every pixel from 16 to 23 belongs to that row.
int py(int row) { return 8 * (row - 1); }

TEST_F(MouseEvents, ArmingTakesOutputPositionAsLastCell) {
    scr_goto(5, 10);
    // kbd_mouse_on returns the mask that was in force before, which is 0 while the mouse is off.
    EXPECT_EQ(kbd_mouse_on(KBD_MOUSE_MOVED), 0);
    EXPECT_TRUE(vterm_mouse_reporting());
    MouseEvent e = kbd_mouse_event();
    EXPECT_EQ(e.column, 10);
    EXPECT_EQ(e.row, 5);
    EXPECT_EQ(kbd_mouse_on(KBD_MOUSE_MOVED | KBD_MOUSE_LEFT_RELEASED), KBD_MOUSE_MOVED);
    EXPECT_EQ(kbd_mouse_on(KBD_MOUSE_MOVED), KBD_MOUSE_MOVED | KBD_MOUSE_LEFT_RELEASED);
    kbd_mouse_off();
    EXPECT_FALSE(vterm_mouse_reporting());
    EXPECT_EQ(kbd_mouse_on(KBD_MOUSE_MOVED), 0);
}

TEST_F(MouseEvents, TerminalReportBecomesFmouseWithCell) {
    scr_goto(1, 1);
    kbd_mouse_on(KBD_MOUSE_MOVED | KBD_MOUSE_LEFT_RELEASED);
    vterm_feed_terminal(vterm_mouse_report(32, 30, 12, false));
    EXPECT_EQ(key_read(), FMOUSE);
    MouseEvent e = kbd_mouse_event();
    EXPECT_EQ(e.column, 30);
    EXPECT_EQ(e.row, 12);
    // Only the expected bit is tested, here and for the release below.
    EXPECT_EQ(e.condition & KBD_MOUSE_MOVED, KBD_MOUSE_MOVED);

    vterm_feed_terminal(vterm_mouse_report(0, 80, 25, true));
    EXPECT_EQ(key_read(), FMOUSE);
    e = kbd_mouse_event();
    EXPECT_EQ(e.column, 80);
    EXPECT_EQ(e.row, 25);
    EXPECT_EQ(e.condition & KBD_MOUSE_LEFT_RELEASED, KBD_MOUSE_LEFT_RELEASED);
}

TEST_F(MouseEvents, MovementWithinLastCellIsDropped) {
    scr_goto(5, 10);
    kbd_mouse_on(KBD_MOUSE_MOVED);
    // Column 10, row 5 is the output position at arming, which counts as the last reported cell.
    // The report is dropped and key_read goes on to the "a".
    vterm_feed_terminal(vterm_mouse_report(32, 10, 5, false));
    vterm_feed_keys("a");
    EXPECT_EQ(key_read(), 'a');
}

TEST_F(MouseEvents, MouseEventSeenWhileWaiting) {
    kbd_mouse_on(KBD_MOUSE_MOVED);
    // The hook runs while key_read waits with nothing queued. It removes itself after feeding one
    // report, so the event arrives exactly once.
    vterm_set_idle_hook(
        [](void*) {
            vterm_feed_terminal(vterm_mouse_report(32, 40, 20, false));
            vterm_set_idle_hook(nullptr, nullptr);
            return true;
        },
        nullptr);
    EXPECT_EQ(key_read(), FMOUSE);
    EXPECT_EQ(kbd_mouse_event().column, 40);
    EXPECT_EQ(kbd_mouse_event().row, 20);
}

TEST_F(MouseEvents, HandlerKeepsButtonEventUntilTaken) {
    kbd_mouse_on(KBD_MOUSE_MOVED | KBD_MOUSE_LEFT_RELEASED);
    mouse_event_handler(KBD_MOUSE_MOVED, 0, px(3), py(3));
    mouse_event_handler(KBD_MOUSE_MOVED, 0, px(4), py(4)); // newer movement replaces
    mouse_event_handler(KBD_MOUSE_LEFT_RELEASED, 0, px(5), py(5));
    mouse_event_handler(KBD_MOUSE_MOVED, 0, px(6), py(6)); // must not overwrite the release
    ASSERT_TRUE(mouse_take_event());
    MouseEvent e = kbd_mouse_event();
    EXPECT_EQ(e.condition, KBD_MOUSE_LEFT_RELEASED);
    EXPECT_EQ(e.column, 5);
    EXPECT_EQ(e.row, 5);
    // Only one event waits at a time: the replaced and refused movements are gone, not queued
    // behind the release.
    EXPECT_FALSE(mouse_take_event());

    // The refused movement to this cell did not count as reported; the last cell is still 5, 5, so
    // the movement is news.
    mouse_event_handler(KBD_MOUSE_MOVED, 0, px(6), py(6));
    ASSERT_TRUE(mouse_take_event());
    EXPECT_EQ(kbd_mouse_event().column, 6);

    // A button event in the same cell is reported; a movement there is not.
    mouse_event_handler(KBD_MOUSE_MOVED, 0, px(6) + 7, py(6) + 7);
    EXPECT_FALSE(mouse_take_event());
    mouse_event_handler(KBD_MOUSE_LEFT_PRESSED, 1, px(6), py(6));
    EXPECT_TRUE(mouse_take_event());
    EXPECT_EQ(kbd_mouse_event().buttons, 1);
}

TEST_F(MouseEvents, PixelsOutsideScreenAreClampedToCells) {
    // 5000 / 8 + 1 would be column 626 and is held to 80; the negative y is held to row 1.
    mouse_event_handler(KBD_MOUSE_LEFT_PRESSED, 1, 5000, -40);
    ASSERT_TRUE(mouse_take_event());
    EXPECT_EQ(kbd_mouse_event().column, 80);
    EXPECT_EQ(kbd_mouse_event().row, 1);
}

// Does not use the fixture, because the terminal must be opened without a mouse; the test
// therefore closes the screen itself.
TEST(MouseAbsent, ArmingDoesNothing) {
    VtermOptions options;
    options.mousePresent = false;
    ASSERT_EQ(screen_test_open(options), 0);
    EXPECT_EQ(kbd_mouse_on(KBD_MOUSE_MOVED), 0);
    EXPECT_FALSE(vterm_mouse_reporting());
    // Still 0: the mask of the first call was not kept, or it would be returned here.
    EXPECT_EQ(kbd_mouse_on(KBD_MOUSE_MOVED), 0);
    EXPECT_FALSE(kbd_mouse_state().installed);
    screen_test_close();
}

} // namespace
