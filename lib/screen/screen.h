// Screen output: the terminal kind, the ShadowScreen and its flush to video
// memory, the current display attribute, the output position, writing
// characters, clearing, framed boxes, scrolling and saved rectangles.
//
// There is one screen, one output position and one current attribute.
// Output goes to the ShadowScreen (2000 cells of character byte and
// attribute byte, row-major, the layout of text video memory); the real
// screen catches up at scr_flush, which every key read performs (keys.h).
//
// Conventions: 0 on success and -1 on failure; setters return the previous
// value and take -1 to mean "only query".
#ifndef KOVA_SCREEN_SCREEN_H
#define KOVA_SCREEN_SCREEN_H

#include <cstdint>

enum : int { SCR_ROWS = 25, SCR_COLS = 80, SCR_CELLS = SCR_ROWS * SCR_COLS };

// Screen position: high byte the row (1-25), low byte the column (1-80).
// A 0 row or column names no cell; several operations take the position 0
// to mean the current output position.
using ScreenPos = uint16_t;

constexpr ScreenPos scr_pos(int row, int col) { return static_cast<ScreenPos>(((row & 0xFF) << 8) | (col & 0xFF)); }
constexpr int scr_pos_row(ScreenPos pos) { return pos >> 8; }
constexpr int scr_pos_col(ScreenPos pos) { return pos & 0xFF; }

// Display attribute.
//   bits 0-2  foreground colour (0 black, 1 blue, 2 green, 3 cyan, 4 red,
//             5 magenta, 6 brown, 7 light grey)
//   bit 3     intensity
//   bits 4-6  background colour
//   bit 7     blink
//   bit 8     a foreground colour is given
//   bit 12    a background colour is given
//   bit 13    scr_box only: double-line frame (border) or centred title
// Only the low byte is stored in screen cells.
using Attr = uint16_t;

enum : Attr {
    ATTR_INTENSE = 0x0008,
    ATTR_BLINK = 0x0080,
    ATTR_FG_GIVEN = 0x0100,
    ATTR_BG_GIVEN = 0x1000,
    ATTR_BOX_DOUBLE = 0x2000,   // border attribute of scr_box
    ATTR_TITLE_CENTRE = 0x2000, // title attribute of scr_box
    ATTR_COLOUR_PART = 0x1177,  // both colours and both given-bits
    ATTR_KEEP_PART = 0xEE88,    // intensity, blink, bits without meaning
    ATTR_ALLOWED = 0x11FF,      // what scr_set_attr lets through
    ATTR_DEFAULT = 0x1107,      // light grey on black
};

// Terminal kinds, chosen by scr_open from the environment variable ZAVOTERM
// ("M", "CC", "CCFF", "CM", "CMFF"; case does not matter, only the first
// four characters count).  Any other value, or none, is TERM_AUTO: the
// equipment list decides between TERM_MONO and the settings of
// TERM_COLOUR_WAIT.
enum TermKind : int {
    TERM_AUTO = 0,
    TERM_MONO = 1,             // "M":    B000h, monochrome style, mono cursors
    TERM_COLOUR = 2,           // "CC":   B800h, colour style
    TERM_COLOUR_WAIT = 3,      // "CCFF": B800h, colour style, retrace wait
    TERM_COLOUR_MONO = 4,      // "CM":   B800h, monochrome style
    TERM_COLOUR_MONO_WAIT = 5, // "CMFF": B800h, monochrome style, retrace wait
};

// ---- Start-up, flush and the hardware cursor -----------------------------

// Chooses the terminal kind, sets the video mode and cursor shape, starts
// the keyboard (default key bindings, mouse detection), allocates and
// clears the ShadowScreen.  -1 when the screen cannot be started;
// SCR_TOO_SMALL when the terminal is smaller than 80 x 24, which the host
// layer has already said in words on standard error.
enum : int { SCR_TOO_SMALL = -2 };
int scr_open();

// Attribute back to ATTR_DEFAULT, the screen scrolled up one line, the
// hardware cursor placed, the ShadowScreen freed, the mouse handler off and
// the start-up cursor shape back.  The text stays on the screen.
void scr_close();

// Makes the real screen show the ShadowScreen (only the changed range).
void scr_flush();

// mode -1: blank the real screen and copy the whole ShadowScreen to it;
// mode -2: read video memory into the ShadowScreen (a clear still waiting
// for the flush is dropped), output position to row 25, column 1; other
// modes copy nothing.  Then the hardware cursor goes
// to the output position and the changed range is emptied.
void scr_refresh(int mode);

// Performs a pending scroll, or moves the hardware cursor to the output
// position.
void scr_show_cursor();

// Cursor shapes: 0 hidden, 1-2 full block, 3-4 lower half, 5-6 underline.
// Shows the cursor, sets the shape, returns the previous index.
int scr_cursor_shape(int index);

// Give the terminal to another program and take it back.  After
// scr_resume the caller repaints with scr_refresh(-1).
void scr_suspend();
void scr_resume();

// The bell, after a flush.
void scr_beep();
// Error beeps off (0) or on (any other value); flag < 0 only queries.
int scr_set_beep(int flag);
// Beeps only when error beeps are on (rejected keys).
void scr_error_beep();

// The kind scr_open chose (TERM_AUTO when ZAVOTERM named none).
TermKind scr_term_kind();

// ---- Attributes -------------------------------------------------------

// a == -1 only queries.  Otherwise bits outside ATTR_ALLOWED are dropped,
// an attribute without colour part takes over the colours of the previous
// one, and on a monochrome style the colours are mapped to black and light
// grey by luminance.  Returns the previous attribute.
Attr scr_set_attr(int a);

// Swaps foreground and background of the current attribute; returns it.
Attr scr_reverse();

// ---- Output position ----------------------------------------------------

// Cancel a pending scroll; move to (row, col) when (row-1)*80 + (col-1),
// taken as unsigned, is a cell of the screen (so column 0 is column 80 of
// the row above); otherwise the position stays.
void scr_goto(int row, int col);
void scr_goto_pos(ScreenPos pos);

// The output position, 1-based, after performing a pending scroll.
ScreenPos scr_where();
int scr_row();
int scr_col();

// ---- Writing --------------------------------------------------------------

// The one primitive: a line feed (10) moves to column 1 of the next row (or
// scrolls on row 25); every other byte is stored as its glyph.  Writing the
// last cell leaves a scroll pending until the next write or position query.
void scr_put_cell(int ch, Attr a);
void scr_put_char(int ch); // with the current attribute
void scr_put_text(const char* text);
// Keep the colours already in the cell; only intensity and blink come from
// the current attribute.
void scr_put_char_keep(int ch);
void scr_put_text_keep(const char* text);

// ---- Areas ------------------------------------------------------------------

// Blank cells (character 0, current attribute) everywhere, position to
// row 1, column 1; the next flush blanks the real screen at once.
void scr_clear();

// Spaces in the current attribute from `from` (0: the output position) to
// `to` (0: row 25, column 80); the position is put back to `from`.
// -1 unless 1 <= from.row <= to.row <= 25 and 1 <= from.col <= to.col <= 80.
int scr_clear_area(ScreenPos from, ScreenPos to);

// Framed box between two corners given in any order.  border: the frame's
// attribute (ATTR_BOX_DOUBLE for double lines).  fill: -1 leaves the inside
// alone, 0 clears it in the attribute current before the call, other values
// clear it in that attribute.  titleAttr: 0 writes the title in the border
// attribute; ATTR_TITLE_CENTRE centres it.  title may be null.  The output
// position ends on the first inner cell.  -1 (nothing drawn) when the box
// has no height or width or leaves the screen.
int scr_box(ScreenPos corner1, ScreenPos corner2, int border, int fill, int titleAttr, const char* title);

// Saved rectangle, a heap block (std::malloc) the caller frees (std::free or
// scr_free_area):
//   offset 0  1 byte   top row
//   offset 1  1 byte   left column
//   offset 2  1 byte   height in rows
//   offset 3  1 byte   width in columns
//   offset 4  2*h*w    cells (character, attribute), row by row
using SavedArea = uint8_t;

// The value scr_save_area returns for a rectangle outside the screen
// (distinct from null, which means no memory).
inline SavedArea* scr_area_invalid() { return reinterpret_cast<SavedArea*>(-1); }

// Copies the rectangle from the ShadowScreen (unflushed output included).
SavedArea* scr_save_area(ScreenPos upperLeft, ScreenPos lowerRight);

// Writes the cells back with their upper-left corner at `at` (row 0: the
// saved row, column 0: the saved column).  Null block: 0.  A start beyond
// the screen: -1, nothing written.  What falls off row 25 or column 80 is
// cut and the result is -1.  The output position does not move.
int scr_restore_area(const SavedArea* area, ScreenPos at);

// Frees a block of scr_save_area; null and scr_area_invalid() are ignored.
void scr_free_area(SavedArea* area);

// Flushes, scrolls the screen up one line (row 25 becomes blank) and puts
// the output position and the hardware cursor at row 25, column 1.
void scr_scroll_up();

#endif
