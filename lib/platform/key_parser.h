// Terminal input parser: a pure function from the bytes a terminal sent to
// the bytes DOS would deliver for the first key in them.
//
// Three answers:
//   KEY_PARSE_KEY        a key (0-2 DOS bytes; 0 bytes for a recognised
//                        sequence that has no PC key) or a mouse report;
//                        `length` bytes were used.
//   KEY_PARSE_NEED_MORE  the bytes are the start of a sequence or of a UTF-8
//                        character; the caller waits for more (about 25 ms
//                        after an Esc) and then takes the first byte alone.
//   KEY_PARSE_NO_MATCH   the first byte starts nothing known: the caller
//                        takes it alone (Esc as the key 27, other bytes
//                        above 127 are dropped).
//
// Keys recognised: CSI and SS3 forms of arrows, Home, End, Ins, Del, PgUp,
// PgDn and F1-F10 (xterm, VT220, rxvt, Linux console, tmux/screen and the
// desktop terminals), with xterm modifier parameters (;2 Shift, ;3 Alt, ;5
// Ctrl ...) or rxvt suffixes ($ Shift, ^ Ctrl, @ both), Shift-Tab (CSI Z),
// keypad keys in application mode, Alt-letter as Esc + letter, the erase
// character (Backspace: 8), Ctrl-Space (NUL: a space), UTF-8 characters that
// code page 437 holds (any other character is refused: no bytes, marked for
// a beep), and SGR mouse reports CSI < b ; x ; y M/m.
#ifndef KOVA_PLATFORM_KEY_PARSER_H
#define KOVA_PLATFORM_KEY_PARSER_H

#include <cstddef>
#include <cstdint>

enum KeyParseResult : int {
    KEY_PARSE_NO_MATCH = -1,
    KEY_PARSE_NEED_MORE = 0,
    KEY_PARSE_KEY = 1,
};

struct KeyParseOptions {
    uint8_t eraseByte = 127; // the terminal's VERASE: becomes 8
    bool utf8 = true;        // input is UTF-8; otherwise bytes are Latin-1
    bool complete = false;   // no more bytes follow soon (the Esc wait is over):
                             // Esc O alone is then Alt-O, not the start of SS3
};

// An SGR mouse report: button code as sent (bits 0-1 button, 4 Shift, 8 Alt,
// 16 Ctrl, 32 motion, 64 wheel), 1-based column and row, final 'm'.
struct MouseReport {
    int code;
    int col;
    int row;
    bool release;
};

struct ParsedKey {
    int length = 0; // input bytes used
    int count = 0;  // DOS bytes in `bytes`
    uint8_t bytes[2] = {0, 0};
    bool isMouse = false; // `mouse` holds a report, no bytes
    bool refused = false; // a character code page 437 lacks: no bytes, a beep
    MouseReport mouse = {0, 0, 0, false};
};

KeyParseResult key_parse(const uint8_t* input, size_t length, const KeyParseOptions& options, ParsedKey* out);

// PC scan codes of the keys the parser produces.
enum : uint8_t {
    SCAN_SHIFT_TAB = 15,
    SCAN_F1 = 59,
    SCAN_HOME = 71,
    SCAN_UP = 72,
    SCAN_PGUP = 73,
    SCAN_LEFT = 75,
    SCAN_RIGHT = 77,
    SCAN_END = 79,
    SCAN_DOWN = 80,
    SCAN_PGDN = 81,
    SCAN_INS = 82,
    SCAN_DEL = 83,
    SCAN_SHIFT_F1 = 84,
    SCAN_CTRL_F1 = 94,
    SCAN_ALT_F1 = 104,
    SCAN_CTRL_LEFT = 115,
    SCAN_CTRL_RIGHT = 116,
};

#endif
