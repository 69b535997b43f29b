// Host video services: the text video memory of 2000 cells (character byte,
// attribute byte) and the video BIOS functions the screen library uses.
// The platform brings the terminal up to date at vid_present(), sending only
// the cells that differ from what the terminal shows.
#ifndef KOVA_PLATFORM_VIDEO_H
#define KOVA_PLATFORM_VIDEO_H

#include <cstdint>

enum : int { VID_ROWS = 25, VID_COLS = 80, VID_CELLS = VID_ROWS * VID_COLS };
// The fewest terminal lines that hold the screen: a terminal of 24 lines
// shows rows 1-24, or rows 2-25 while the cursor shows on row 25.
enum : int { VID_MIN_ROWS = 24 };

// BIOS equipment list (interrupt 11h).  Bits 4-5 both set means an 80x25
// monochrome adapter: a terminal without colours, or NO_COLOR set.
uint16_t vid_equipment_list();

// Video memory of the given segment (0xB000 or 0xB800): VID_CELLS x 2 bytes.
// Both segments name the same memory on the host.
uint8_t* vid_memory(uint16_t segment);

// Sends what changed in video memory to the terminal, in one write, with
// the cursor hidden while the cells are drawn.  After a resize (SIGWINCH)
// the whole screen is painted again; a terminal that became smaller than
// 80 x 24 is cleared and shows one centred line saying the size it needs,
// and nothing else until it is large enough again.
void vid_present();

// BIOS function 0: set video mode 2 (monochrome style) or 3 (colour).  Enters
// the terminal's alternate screen and clears it (video memory becomes blanks
// with attribute 07h).  Fails (-1) with a message in words on standard error
// when the terminal is smaller than 80x24.  Mode 2, or a terminal without
// colours, shows attributes as a monochrome adapter does: 70h reverse,
// intensity bold, 01h underlined, 00h invisible, everything else normal.
int vid_set_mode(int mode);
void vid_select_page(int page);                                // function 5
void vid_get_cursor(int* row, int* col, int* start, int* end); // function 3
void vid_set_cursor_pos(int row, int col);                     // function 2, 0-based
// Function 1.  Scan lines of an 8-line cell, or of a 14-line cell when the
// end line is 10 or more (monochrome adapter): a start line beyond the cell
// (or bit 5 set) hides the cursor; a cursor of at most a quarter of the cell
// is an underline (DECSCUSR 4), a taller one a block (DECSCUSR 2).
void vid_set_cursor_shape(int start, int end);
// Function 6: scroll the window up by `lines` (0 blanks it), filling with
// `attr`.  Rows and columns are 0-based and inclusive.
void vid_scroll_up(int lines, int top, int left, int bottom, int right, uint8_t attr);

// Gives the terminal back: mouse reporting off, attributes reset, cursor
// shown in the terminal's own shape, alternate screen left, terminal modes
// restored (so another program can run).  The next con_wait_input or
// vid_set_mode takes the terminal again.
void vid_restore();

#endif
