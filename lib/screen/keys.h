// Keyboard, mouse and key codes.
//
// Every key the program reads is a KeyCode: 0-255 a character byte, FMOUSE
// a waiting mouse event, 257-331 the named function keys, -1 no key (only
// from polling reads).  0 is never returned.  The bytes of the keyboard go
// through a single-byte table and a tree of multi-byte sequences (the PC's
// extended keys arrive as byte 0 and a scan code); key_define adds to both.
//
// Default keys (control byte / PC key, see key_name for the display names):
//   FDELETE  ^R, DEL(127), Del      FSDOWN   ^N, PgDn
//   FDLINE   ^T                     FSLEFT   ^G
//   FDOWN    ^X, Down               FSPLIT   ^P
//   FEND     ^B, End                FSRIGHT  ^K
//   FENTER   ^M, ^J, Enter          FSTART   ^V, Home
//   FABORT   Esc, ^\                FSUP     ^U, PgUp
//   FHELP    ^L                     FCTRLY   ^Y
//   FZAP     ^H, Backspace          FUP      ^E, Up
//   FINSERT  ^W, Ins                FRIGHT   ^D, Right
//   FJOIN    ^O                     FRESTART ^Z
//   FLEFT    ^S, Left               FILINE   ^Q
//   FNEXT    ^F, Ctrl-Right         FPRIOR   ^A, Ctrl-Left
// Tab (9) is the character 9; bytes 29-31 give 32; Ctrl-C (3) is never a
// key: it raises the break condition (kbd_set_break_handler).
#ifndef KOVA_SCREEN_KEYS_H
#define KOVA_SCREEN_KEYS_H

#include <cstdint>

using KeyCode = int16_t;

enum : KeyCode {
    KEY_NONE = -1,
    FMOUSE = 256,
    // F1-F10 (scan 59-68); key n is FF1 + n - 1.
    FF1 = 257,
    FF2,
    FF3,
    FF4,
    FF5,
    FF6,
    FF7,
    FF8,
    FF9,
    FF10,
    FSHIFT_F1 = 269, // Shift-F1 to Shift-F10: FSHIFT_F1 + n - 1 (scan 84-93)
    FCTRL_F1 = 281,  // Ctrl-F1 to Ctrl-F10 (scan 94-103)
    FALT_F1 = 293,   // Alt-F1 to Alt-F10 (scan 104-113)
    FDELETE = 308,
    FDLINE = 309,
    FDOWN = 310,
    FEND = 311,
    FENTER = 312,
    FABORT = 313,
    FHELP = 314,
    FZAP = 315,
    FINSERT = 316,
    FJOIN = 317,
    FLEFT = 318,
    FNEXT = 319,
    FPRIOR = 320,
    FRESTART = 321,
    FILINE = 322,
    FRIGHT = 323,
    FSDOWN = 324,
    FSLEFT = 325,
    FSPLIT = 326,
    FSRIGHT = 327,
    FSTART = 328,
    FSUP = 329,
    FCTRLY = 330,
    FUP = 331,
};

// ---- Keyboard ---------------------------------------------------------------

// Whether standard input is a device; mouse detection.  scr_open calls it.
void kbd_open();

// Flush the screen, show the cursor, wait for a key and echo it with
// scr_put_char when echo is on (characters 32-126; FENTER as a line feed).
KeyCode key_read_echo();
// The same, echoing with scr_put_char_keep (keeps the colours on screen).
KeyCode key_read_echo_keep();
// Wait for a key; no flush, no echo.
KeyCode key_read();
// A waiting key without waiting, kept so that the next read returns it
// again; 0 when nothing is waiting.
KeyCode key_poll();

// Echo on (non-zero) or off (0); -1 only queries.  Returns the previous flag.
int key_set_echo(int flag);

// Binds a NUL-terminated sequence of 1-8 bytes (FFh stands for the byte 0)
// to a code.  -1 for a missing, empty or too long sequence, or a code that
// is negative, FMOUSE or above 32767; -1 too when the tree cannot grow (no
// memory, or 32768 nodes), and a byte that was to start a sequence is then
// swallowed from then on.  Otherwise the byte's previous meaning (one-byte
// sequence or a new sequence start), the replaced code, or 0 for a new
// sequence below an existing start.
int key_define(const char* sequence, int code);

// Display name of the first key that produces the code, in a static buffer
// overwritten by the next call; "" when no key has a name.
const char* key_name(int code);

// Discards the bytes the keyboard has waiting (standard input a device
// only); the look-ahead queue and a pushed-back key stay.
void key_flush();

// ---- Break condition ----------------------------------------------------------

// Called for condition 0 when Ctrl-C is read; the read then goes on.  With
// no handler the program ends with status 0.
using BreakHandler = void (*)(int condition);
// Registers the handler (null removes it); returns the previous one.
BreakHandler kbd_set_break_handler(BreakHandler handler);

// ---- Ending the session -------------------------------------------------------

// Called, instead of a key, when a wait for a key finds that a signal that
// ends the session came (dos_ending_signal) or the terminal hung up (as
// SIGHUP): the program saves and ends there; it does not return.  Without a
// handler the program ends as the signal or the end of the input does.
using EndingHandler = void (*)(int sig);
EndingHandler kbd_set_ending_handler(EndingHandler handler);

// ---- Mouse ------------------------------------------------------------------

// Condition mask bits of mouse events (event mask of kbd_mouse_on).
// The field editor arms the mouse with KBD_MOUSE_MOVED, the menu with
// KBD_MOUSE_MOVED | KBD_MOUSE_LEFT_RELEASED.
enum : uint16_t {
    KBD_MOUSE_MOVED = 0x01,
    KBD_MOUSE_LEFT_PRESSED = 0x02,
    KBD_MOUSE_LEFT_RELEASED = 0x04,
    KBD_MOUSE_RIGHT_PRESSED = 0x08,
    KBD_MOUSE_RIGHT_RELEASED = 0x10,
};

// Arms the mouse with an event mask (only when a driver is present): the
// output position becomes the last reported cell and the pointer moves
// there.  Returns the previous mask (hand it back to kbd_mouse_on to
// restore).
uint16_t kbd_mouse_on(uint16_t mask);
// Removes the event handler; mask 0, nothing pending.
void kbd_mouse_off();
// Re-checks the driver and re-installs the handler if it was installed.
void kbd_mouse_restore();

// The last mouse event reported as FMOUSE.
struct MouseEvent {
    uint16_t condition; // condition mask bits
    uint16_t buttons;   // button state (bit 0 left, bit 1 right)
    int column;         // 1-80
    int row;            // 1-25
};
MouseEvent kbd_mouse_event();

#endif
