// Virtual terminal: the terminal services of console.h, video.h and mouse.h
// over an in-memory screen and scripted input, for library and program
// tests.  Nothing touches a real descriptor.
//
// Input is a script of bursts, taken in order when the program asks for
// input:
//   vterm_feed_keys      bytes as DOS would deliver them (0, 72 for Up); each
//                        byte is a key of its own except 0 and the byte after
//                        it, which form one key.
//   vterm_feed_terminal  one burst of bytes as a terminal sends them (ESC [ A,
//                        UTF-8, SGR mouse reports); they go through the same
//                        parser as on the host.  A sequence cut at the end of
//                        a burst is decided as after the Esc wait, so
//                        feeding "\x1b" alone gives the Esc key.
// With inputIsDevice false the input plays a redirected standard input: fed
// bytes are passed on unchanged.
//
// Every byte of the script reaches the program: a burst that gives no key
// (a sequence without a PC key, a dropped byte, a report no handler takes)
// is passed over to the next.  When the whole script is used up and the
// program waits (con_wait_input) the idle hook runs, if one is set; it may look at the screen and feed more input and
// returns true to go on.  Without a hook, or when it returns false, the input
// has ended: con_wait_input returns -1 and con_input_ended() is true.
// While the terminal is too small (vterm_resize) keys are held: the hook
// runs in every wait, and the wait ends (0, or -1 without a timeout) when
// there is no hook or it returns false.
//
// The screen read back is what the terminal shows after the last
// vid_present (which con_wait_input also performs): the cells sent so far,
// in the video memory layout.  The byte stream the host would have sent is
// kept too.
#ifndef KOVA_PLATFORM_VTERM_H
#define KOVA_PLATFORM_VTERM_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct VtermOptions {
    bool inputIsDevice = true; // standard input is a terminal
    bool mono = false;         // the equipment list reports a monochrome adapter
    bool mousePresent = true;  // a mouse driver is installed
    bool utf8 = true;          // the locale is UTF-8 (glyph encoding, input)
    uint8_t eraseByte = 127;   // the terminal's erase character (VERASE)
    int cols = 80;             // terminal size
    int rows = 25;
};

// Selects the virtual backend with fresh state (video memory blank with
// attribute 07h, no mode set, empty input).  A backend open before is closed.
void vterm_open(const VtermOptions& options = VtermOptions());
// Closes it; state is dropped.
void vterm_close();

void vterm_feed_keys(std::string_view dosBytes);
void vterm_feed_terminal(std::string_view terminalBytes);
// An SGR mouse report for a terminal burst: button code as the terminal
// sends it (0 left, 2 right, 32 added for motion), 1-based column and row.
std::string vterm_mouse_report(int code, int col, int row, bool release);
// Bytes of the script not taken yet.
size_t vterm_pending_input();

using VtermIdleHook = bool (*)(void* context);
void vterm_set_idle_hook(VtermIdleHook hook, void* context);

// The shown screen, 0-based row and column.
uint8_t vterm_char(int row, int col);
uint8_t vterm_attr(int row, int col);
// The 80 characters of a row, NUL shown as a blank.
std::string vterm_row_text(int row);
// True when the shown screen holds the text somewhere on the row.
bool vterm_row_contains(int row, std::string_view text);

// The shown cursor: position (0-based), visible, and the shape last set.
void vterm_cursor(int* row, int* col, bool* visible, int* start, int* end);

int vterm_beeps();                   // bells written (con_put_byte 7)
std::string vterm_console_output();  // every byte of con_put_byte
std::string vterm_terminal_output(); // the terminal byte stream so far
void vterm_clear_terminal_output();
int vterm_video_mode();                // last mode set, -1 none
int vterm_presents();                  // vid_present calls that wrote bytes
bool vterm_mouse_reporting();          // terminal mouse reports switched on
void vterm_resize(int cols, int rows); // as SIGWINCH: looked at and repainted at once

#endif
