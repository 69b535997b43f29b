// Module-wide state of the screen library, shared by its source files and
// open to its tests (each module's state is one struct with a reset).
#ifndef KOVA_SCREEN_INTERNAL_H
#define KOVA_SCREEN_INTERNAL_H

#include "screen/keys.h"
#include "screen/screen.h"

#include <cstdint>
#include <memory>
#include <vector>

// ---- Screen (screen_open.cpp, screen_output.cpp, screen_box.cpp) --------------

// Start and end scan line of a cursor shape (BIOS function 1: CH, CL).
struct CursorShape {
    uint8_t start;
    uint8_t end;
};

extern const CursorShape kColourCursors[7];
extern const CursorShape kMonoCursors[7];

struct ScreenState {
    TermKind kind = TERM_AUTO;
    uint16_t segment = 0xB800; // video memory
    bool retraceWait = false;
    bool colourFg = true; // colour attribute style when both set
    bool colourBg = true;
    const CursorShape* cursors = kColourCursors;
    Attr allowed = ATTR_ALLOWED;

    std::unique_ptr<uint8_t[]> shadow; // SCR_CELLS x (char, attr); null when closed
    int pos = 0;                       // output position, cell index
    Attr attr = ATTR_DEFAULT;
    uint8_t clearAttr = 0x07;

    int low = SCR_CELLS; // changed range [low, high); empty if low >= high
    int high = 0;
    bool dirty = false;
    bool clearPending = false;
    bool scrollPending = false;

    int cursorIndex = 1;
    int startShapeStart = 6; // shape the BIOS reported before scr_open
    int startShapeEnd = 7;
    bool beep = true;
};

ScreenState& screen_state();
void screen_state_reset(); // closed, every value as at program start
// The screen, the keyboard, the mouse events and the key tree as at
// program start; for tests and fuzz targets that run a program again.
void screen_library_reset();

// ZAVOTERM value -> kind (first four characters, upper-cased); 0 for none.
TermKind term_kind_from_name(const char* value);
// Starting cursor index from the start line of the start-up shape.
int cursor_index_from_start(unsigned startLine, const CursorShape* table);
// Monochrome mapping of an attribute (colours by luminance rank).
Attr attr_map_mono(Attr a);

// Widens the changed range to [first, last] and marks it dirty.
void screen_mark_changed(int first, int last);
inline bool screen_is_mono_style() { return !screen_state().colourFg; }

// ---- Key tree (key_tree.cpp) ---------------------------------------------------

// Node of the KeySeqTree: the nodes of one list are contiguous and the last
// one has `last` set.  code >= 0 is a KeyCode, code < 0 the link -(k + 1) to
// the list starting at node k (always a later node).
struct KeyNode {
    uint8_t ch;
    uint8_t last;
    int16_t code;
};

struct KeyTreeState {
    int16_t table[256]; // >= 0 KeyCode, < 0 link to a list
    std::vector<KeyNode> nodes;
};

KeyTreeState& key_tree_state();
void key_tree_reset();         // default single-byte table, empty tree
void key_tree_load_defaults(); // the PC's extended keys
constexpr int key_link_target(int16_t code) { return -code - 1; }
constexpr int16_t key_link_to(int node) { return static_cast<int16_t>(-(node + 1)); }

// ---- Keyboard (keyboard.cpp) ---------------------------------------------------

enum : int { KBD_QUEUE_SIZE = 64 };

struct KeyboardState {
    uint8_t queue[KBD_QUEUE_SIZE] = {}; // look-ahead ring, at most 63 bytes
    int head = 0;
    int tail = 0;
    KeyCode pushed = 0; // key_poll's pushed-back key, 0 = none
    bool echo = true;
    bool stdinIsDevice = false;
    bool afterCR = false; // redirected read: last byte was CR
    BreakHandler breakHandler = nullptr;
    EndingHandler endingHandler = nullptr;
};

KeyboardState& keyboard_state();
void keyboard_state_reset();

bool key_queue_put(uint8_t byte);   // at the tail; false (dropped) when full
bool key_queue_unget(uint8_t byte); // at the head; false (dropped) when full
int key_queue_take();               // -1 when empty
int key_queue_count();

// ---- Mouse (mouse_events.cpp) --------------------------------------------------

struct KbdMouseState {
    bool present = false;
    bool installed = false;
    uint16_t mask = 0;
    uint16_t previousMask = 0;
    bool pending = false;
    uint16_t rawCondition = 0; // as the handler stored them
    uint16_t rawButtons = 0;
    int rawX = 0;
    int rawY = 0;
    MouseEvent last = {0, 0, 1, 1}; // last reported event
};

KbdMouseState& kbd_mouse_state();
void kbd_mouse_state_reset();

// Looks for the driver; no handler installed, empty mask (kbd_open).
void mouse_open();
// The driver's event handler.
void mouse_event_handler(uint16_t condition, uint16_t buttons, int x, int y);
// Takes a pending event: true (and the last event stored) when it is to be
// reported as FMOUSE; false when none is pending or it was dropped.
bool mouse_take_event();
// Removes the handler from the driver but remembers it for
// kbd_mouse_restore (screen suspend).
void mouse_suspend();

#endif
