// Terminal kind, start-up and end of the screen, flush of the ShadowScreen
// to video memory, the hardware cursor, suspend/resume and beeps.
#include "screen/screen_internal.h"

#include "platform/console.h"
#include "platform/dos_file.h"
#include "platform/video.h"
#include "util/ascii_case.h"

#include <cstring>
#include <new>

const CursorShape kColourCursors[7] = {{9, 9}, {0, 7}, {0, 7}, {4, 7}, {4, 7}, {6, 7}, {6, 7}};
const CursorShape kMonoCursors[7] = {{15, 15}, {0, 12}, {0, 12}, {6, 12}, {6, 12}, {11, 12}, {11, 12}};

namespace {

ScreenState g_screen;

// The kind table: kind number and name of up to four characters, ended by
// kind 0.
struct KindEntry {
    uint16_t kind;
    char name[5];
};

const KindEntry kKinds[] = {
    {TERM_MONO, "M"},
    {TERM_COLOUR, "CC"},
    {TERM_COLOUR_WAIT, "CCFF"},
    {TERM_COLOUR_MONO, "CM"},
    {TERM_COLOUR_MONO_WAIT, "CMFF"},
    {TERM_AUTO, ""},
};

const uint16_t kEquipmentMonoBits = 0x0030;

void choose_terminal(ScreenState& st) {
    st.kind = term_kind_from_name(dos_getenv("ZAVOTERM"));
    TermKind kind = st.kind;
    if (kind == TERM_AUTO && (vid_equipment_list() & kEquipmentMonoBits) == kEquipmentMonoBits) kind = TERM_MONO;

    if (kind == TERM_MONO) {
        st.segment = 0xB000;
        st.cursors = kMonoCursors;
        st.retraceWait = false;
        st.colourFg = st.colourBg = false;
        return;
    }
    st.segment = 0xB800;
    st.cursors = kColourCursors;
    st.retraceWait = kind == TERM_AUTO || kind == TERM_COLOUR_WAIT || kind == TERM_COLOUR_MONO_WAIT;
    bool colourStyle = kind == TERM_AUTO || kind == TERM_COLOUR || kind == TERM_COLOUR_WAIT;
    st.colourFg = st.colourBg = colourStyle;
}

int video_mode(const ScreenState& st) { return st.colourFg ? 3 : 2; }

void set_shape(const ScreenState& st, int index) {
    if (index < 0 || index > 6) return;
    vid_set_cursor_shape(st.cursors[index].start, st.cursors[index].end);
}

// Copies cells [first, end) to the same offsets of video memory.  The host
// has no retrace to wait for, so the per-cell wait of the "FF" kinds is one
// block move as well.
void copy_to_video(const ScreenState& st, int first, int end) {
    uint8_t* video = vid_memory(st.segment);
    std::memcpy(video + first * 2, st.shadow.get() + first * 2, size_t(end - first) * 2);
}

void empty_changed_range(ScreenState& st) {
    // The empty range puts low and high at opposite extremes, so the next mark sets both ends:
    // cells 160-239 give low 160 and high 240.
    st.low = SCR_CELLS;
    st.high = 0;
    st.dirty = false;
}

void blank_real_screen(const ScreenState& st) { vid_scroll_up(0, 0, 0, SCR_ROWS - 1, SCR_COLS - 1, st.clearAttr); }

void place_hardware_cursor(const ScreenState& st) { vid_set_cursor_pos(st.pos / SCR_COLS, st.pos % SCR_COLS); }

} // namespace

ScreenState& screen_state() { return g_screen; }

void screen_state_reset() { g_screen = ScreenState(); }

void screen_library_reset() {
    screen_state_reset();
    keyboard_state_reset();
    kbd_mouse_state_reset();
    key_tree_reset();
}

TermKind term_kind_from_name(const char* value) {
    if (value == nullptr) return TERM_AUTO;
    char name[5] = {};
    for (int i = 0; i < 4 && value[i] != '\0'; ++i) name[i] = static_cast<char>(ascii_upper(value[i]));
    for (const KindEntry* k = kKinds; k->kind != TERM_AUTO; ++k)
        if (std::strcmp(name, k->name) == 0) return static_cast<TermKind>(k->kind);
    return TERM_AUTO;
}

// Tests the highest start line first and returns the lower index of the matching pair. A start
// line of 6 gives 5 with the colour table but 3 with the monochrome one, so the table must already
// be the one for the chosen terminal.
int cursor_index_from_start(unsigned startLine, const CursorShape* table) {
    if (startLine >= table[5].start) return 5;
    if (startLine >= table[3].start) return 3;
    return 1;
}

// There is a single range, so marking cell 10 and then cell 1990 makes the flush copy everything
// between them too.
void screen_mark_changed(int first, int last) {
    ScreenState& st = g_screen;
    if (first < st.low) st.low = first;
    if (last + 1 > st.high) st.high = last + 1;
    st.dirty = true;
}

TermKind scr_term_kind() { return g_screen.kind; }

int scr_open() {
    key_tree_reset();
    ScreenState& st = g_screen;
    st.shadow.reset();
    choose_terminal(st);
    st.allowed = ATTR_ALLOWED;

    int row = 0, col = 0, start = 0, end = 0;
    vid_get_cursor(&row, &col, &start, &end);
    st.startShapeStart = start;
    st.startShapeEnd = end;
    st.cursorIndex = cursor_index_from_start(static_cast<unsigned>(start), st.cursors);

    key_tree_load_defaults();
    kbd_open();

    // A terminal that cannot show 80 x 24 cells cannot hold the screen (its
    // message is out).
    if (vid_set_mode(video_mode(st)) != 0) return SCR_TOO_SMALL;
    vid_select_page(0);
    kbd_mouse_restore();
    set_shape(st, st.cursorIndex);

    st.shadow.reset(new (std::nothrow) uint8_t[SCR_CELLS * 2]);
    if (!st.shadow) return -1;

    st.pos = 0;
    st.attr = ATTR_DEFAULT;
    st.clearAttr = 0x07;
    st.scrollPending = false;
    KeyboardState& kb = keyboard_state();
    kb.echo = true;
    kb.pushed = 0;
    scr_clear();
    return 0;
}

// Without a ShadowScreen only the start-up cursor shape is put back, which is what happens after a
// failed scr_open. Otherwise the attribute is reset first because scr_scroll_up fills the new row
// with it, and the ShadowScreen is freed only after that scroll, which does nothing without it.
void scr_close() {
    ScreenState& st = g_screen;
    if (st.shadow) {
        st.attr = ATTR_DEFAULT;
        scr_scroll_up();
        place_hardware_cursor(st);
        vid_present();
        st.shadow.reset();
        kbd_mouse_off();
    }
    vid_set_cursor_shape(st.startShapeStart, st.startShapeEnd);
    vid_present();
}

void scr_flush() {
    ScreenState& st = g_screen;
    if (!st.shadow) return;
    // The blanking has to precede the copy, or it would wipe the cells just written.
    if (st.clearPending) {
        blank_real_screen(st);
        st.clearPending = false;
    }
    if (st.dirty && st.low < st.high) copy_to_video(st, st.low, st.high);
    empty_changed_range(st);
    vid_present();
}

void scr_refresh(int mode) {
    ScreenState& st = g_screen;
    if (!st.shadow) return;
    if (mode == -1) {
        blank_real_screen(st);
        st.clearPending = false;
        copy_to_video(st, 0, SCR_CELLS);
    } else if (mode == -2) {
        // The ShadowScreen now holds what the real screen shows, so a clear
        // still waiting for the flush would blank a screen it matches.
        std::memcpy(st.shadow.get(), vid_memory(st.segment), SCR_CELLS * 2);
        st.clearPending = false;
        st.pos = (SCR_ROWS - 1) * SCR_COLS;
        st.scrollPending = false;
    }
    place_hardware_cursor(st);
    // For modes that copy nothing this also forgets output not yet flushed: those cells stay off
    // the real screen until they are marked again or copied by scr_refresh(-1).
    empty_changed_range(st);
    vid_present();
}

void scr_show_cursor() {
    ScreenState& st = g_screen;
    if (!st.shadow) return;
    if (st.scrollPending) {
        scr_scroll_up();
        return;
    }
    place_hardware_cursor(st);
    vid_present();
}

int scr_cursor_shape(int index) {
    ScreenState& st = g_screen;
    int previous = st.cursorIndex;
    // Runs before the index is checked, so even a call with -1 that only asks for the index moves
    // the hardware cursor and performs a pending scroll.
    scr_show_cursor();
    if (index < 0 || index > 6) return previous; // no such shape: keep the current one
    st.cursorIndex = index;
    set_shape(st, index);
    vid_present();
    return previous;
}

// cursorIndex keeps the program's shape and the mouse state stays marked as installed, so
// scr_resume can put both back.
void scr_suspend() {
    ScreenState& st = g_screen;
    mouse_suspend();
    vid_set_cursor_shape(st.startShapeStart, st.startShapeEnd);
    vid_restore();
}

void scr_resume() {
    ScreenState& st = g_screen;
    vid_set_mode(video_mode(st));
    vid_select_page(0);
    kbd_mouse_restore();
    set_shape(st, st.cursorIndex);
}

void scr_beep() {
    scr_flush();
    con_put_byte(0x07);
}

int scr_set_beep(int flag) {
    // Returned as 0 or 1, so a caller can pass the result back as flag to restore the setting.
    int previous = g_screen.beep ? 1 : 0;
    if (flag >= 0) g_screen.beep = flag != 0;
    return previous;
}

void scr_error_beep() {
    if (g_screen.beep) scr_beep();
}
