// The cell diff behind vid_present: compares the video memory (back buffer)
// with what the terminal shows (front buffer) and appends to `out` the bytes
// that bring the terminal up to date, updating the front buffer and the
// encoder's memory of the cursor and attribute last sent.
//
// Only differing cells are sent; the cursor move is skipped when a cell
// follows the last one written on the same line; the attribute sequence is
// skipped when the attribute is the one in force; a run of blanks is erased
// (ECH) when that costs fewer bytes and shows alike; glyphs are code page 437
// as UTF-8 (or ASCII stand-ins).  Only sequences that xterm, tmux and the
// Linux console all understand are sent: no repeat (REP), which the Linux
// console lacks.  Colour: PC colour n is ANSI colour
// (bit 0 <-> bit 2 swapped), foreground 30-37, with intensity 90-97,
// background 40-47, blink ignored.  Monochrome: see video.h.
//
// A terminal of fewer lines than the screen shows `rows` of its rows from
// row `top`: only their cells are sent, the terminal's first line being
// screen row `top`.
#ifndef KOVA_PLATFORM_VIDEO_ENCODE_H
#define KOVA_PLATFORM_VIDEO_ENCODE_H

#include <cstdint>
#include <string>

#include "video.h"

struct VidEncoder {
    uint8_t front[VID_CELLS * 2]; // what the terminal shows, video memory layout
    bool frontKnown = false;      // false: every cell is sent
    int cursorCell = -1;          // where the terminal cursor is, -1 unknown
    int lastAttr = -1;            // attribute in force, -1 unknown
    bool mono = false;            // monochrome adapter style
    bool utf8 = true;             // glyphs as UTF-8, else ASCII
    int top = 0;                  // the screen row on the terminal's first line
    int rows = VID_ROWS;          // screen rows the terminal shows, from `top`
};

// Forgets what the terminal shows (after a clear or resize: all is sent).
void vid_encoder_reset(VidEncoder* encoder);
// Records that the terminal was just cleared to blanks with attribute 07h
// (the cursor somewhere unknown, the attribute 07h in force).
void vid_encoder_cleared(VidEncoder* encoder);
// Appends the bytes for the cells of `memory` in view that differ from the
// front.
void vid_encode_cells(VidEncoder* encoder, const uint8_t* memory, std::string* out);
// Appends the attribute sequence (SGR) for a PC attribute.
void vid_encode_attr(const VidEncoder& encoder, uint8_t attr, std::string* out);
// Appends a cursor move to a cell in view (0-based index) and records it.
void vid_encode_move(VidEncoder* encoder, int cell, std::string* out);

#endif
