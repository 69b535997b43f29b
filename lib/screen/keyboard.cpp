// Reading keys: the device reads (terminal and redirected input), the
// look-ahead queue, matching of multi-byte sequences, the pushed-back key
// of key_poll, echo and the break condition.
#include "screen/screen_internal.h"

#include "platform/console.h"
#include "platform/dos_file.h"

#include <csignal>
#include <cstdlib>

namespace {

KeyboardState g_kbd;

// A waiting read sleeps in the console for at most this long before it
// looks at the mouse state again.
const int kWaitSliceMs = 100;

// Draining stops with this much room left, so that the bytes a sequence
// match puts back always fit: bytes that stay in the console's own buffer
// are read later, none is dropped.
const int kDrainLimit = KBD_QUEUE_SIZE - 1 - 8;

const int kBreakByte = 3;

using DeviceRead = int (*)();
using EchoWriter = void (*)(int);

// Ctrl-C is no key: the byte is dropped with the end of its key (the
// console answers -1 once after the last byte of a key), so a read or a
// sequence match it came into goes on with the key after it; then the break
// condition is raised (the handler may read keys itself).
void take_break() {
    con_poll_byte();
    if (g_kbd.breakHandler == nullptr) std::exit(0);
    g_kbd.breakHandler(0);
}

// An ending signal that came meanwhile is handled at the wait for a key.
void take_ending_signal() {
    if (g_kbd.endingHandler != nullptr && dos_ending_signal() != 0) g_kbd.endingHandler(dos_ending_signal());
}

// The end of the input ends the program; a signal that came first is
// handled first, and a terminal that hung up ends the session as SIGHUP
// does (with the save of a program that has an ending handler).
[[noreturn]] void end_of_input() {
    take_ending_signal();
    if (g_kbd.endingHandler != nullptr && g_kbd.stdinIsDevice) g_kbd.endingHandler(SIGHUP);
    std::exit(1);
}

// Redirected standard input: bytes as they come, a LF right after a CR
// skipped.  At the end of the input a waiting read ends the program.
int read_redirected(bool wait) {
    for (;;) {
        int b = con_poll_byte();
        if (b < 0) {
            if (con_input_ended()) {
                if (wait) end_of_input();
                return -1;
            }
            if (!wait) return -1;
            take_ending_signal();
            if (con_wait_input(kWaitSliceMs) < 0) end_of_input();
            continue;
        }
        bool skip = b == '\n' && g_kbd.afterCR;
        g_kbd.afterCR = b == '\r';
        if (skip) continue;
        if (b == kBreakByte) {
            take_break();
            continue;
        }
        return b;
    }
}

// One byte from the terminal without waiting; -1 when none.
int poll_terminal_byte() {
    for (;;) {
        int b = con_poll_byte();
        if (b != kBreakByte) return b;
        take_break();
    }
}

int read_poll_no_mouse() {
    if (!g_kbd.stdinIsDevice) return read_redirected(false);
    return poll_terminal_byte();
}

int read_poll_mouse() {
    if (!g_kbd.stdinIsDevice) return read_redirected(false);
    if (kbd_mouse_state().pending && mouse_take_event()) return FMOUSE;
    return poll_terminal_byte();
}

// Sleeps in the console between polls, so mouse events and terminal
// resizes are seen while nothing is typed, without spinning.
int read_wait() {
    if (!g_kbd.stdinIsDevice) return read_redirected(true);
    for (;;) {
        int v = read_poll_mouse();
        if (v != -1) return v;
        take_ending_signal();
        if (con_wait_input(kWaitSliceMs) < 0 && !kbd_mouse_state().pending) end_of_input();
    }
}

// Moves the bytes the console has ready into the queue, so that the rest of
// a sequence is there before it is matched.
void drain_device() {
    while (key_queue_count() < kDrainLimit) {
        int b = read_poll_no_mouse();
        if (b < 0) return;
        key_queue_put(static_cast<uint8_t>(b));
    }
}

int next_byte_no_wait() {
    int b = key_queue_take();
    if (b >= 0) return b;
    b = read_poll_no_mouse();
    if (b >= 0) drain_device();
    return b;
}

// The longest fully defined sequence starting with c wins; bytes read
// beyond it go back to the head of the queue.
KeyCode match_sequence(uint8_t c) {
    const KeyTreeState& t = key_tree_state();
    int nodeCount = static_cast<int>(t.nodes.size());
    KeyCode result = c;
    uint8_t pending[8];
    int pendingCount = 0;
    int list = key_link_target(t.table[c]);
    uint8_t current = c;
    for (;;) {
        int next = -1;
        for (int n = list; n < nodeCount; ++n) {
            const KeyNode& node = t.nodes[n];
            if (node.ch == current) {
                if (node.code >= 0) {
                    result = node.code;
                    pendingCount = 0;
                } else {
                    next = key_link_target(node.code);
                }
            }
            if (node.last) break;
        }
        if (next < 0 || pendingCount == static_cast<int>(sizeof pending)) break;
        int b = next_byte_no_wait();
        if (b < 0) break;
        pending[pendingCount++] = static_cast<uint8_t>(b);
        current = static_cast<uint8_t>(b);
        list = next;
    }
    for (int i = pendingCount - 1; i >= 0; --i) key_queue_unget(pending[i]);
    return result;
}

KeyCode translate(int value) {
    if (value >= 255) return static_cast<KeyCode>(value);
    int16_t v = key_tree_state().table[value];
    return v < 0 ? match_sequence(static_cast<uint8_t>(value)) : v;
}

KeyCode read_one_key(DeviceRead device, EchoWriter echo) {
    KeyCode v = g_kbd.pushed;
    g_kbd.pushed = 0;
    while (v == 0) {
        int value = key_queue_take();
        if (value < 0) {
            value = device();
            if (value == -1) return -1;
            if (value < FMOUSE) drain_device();
        }
        v = translate(value);
    }
    if (g_kbd.echo && echo != nullptr && ((v >= 32 && v <= 126) || v == FENTER)) {
        echo(v == FENTER ? '\n' : v);
        scr_flush();
    }
    return v;
}

} // namespace

KeyboardState& keyboard_state() { return g_kbd; }

void keyboard_state_reset() { g_kbd = KeyboardState(); }

bool key_queue_put(uint8_t byte) {
    int next = (g_kbd.tail + 1) % KBD_QUEUE_SIZE;
    if (next == g_kbd.head) return false;
    g_kbd.queue[g_kbd.tail] = byte;
    g_kbd.tail = next;
    return true;
}

bool key_queue_unget(uint8_t byte) {
    int prev = (g_kbd.head + KBD_QUEUE_SIZE - 1) % KBD_QUEUE_SIZE;
    if (prev == g_kbd.tail) return false;
    g_kbd.head = prev;
    g_kbd.queue[prev] = byte;
    return true;
}

int key_queue_take() {
    if (g_kbd.head == g_kbd.tail) return -1;
    uint8_t b = g_kbd.queue[g_kbd.head];
    g_kbd.head = (g_kbd.head + 1) % KBD_QUEUE_SIZE;
    return b;
}

int key_queue_count() { return (g_kbd.tail - g_kbd.head + KBD_QUEUE_SIZE) % KBD_QUEUE_SIZE; }

void kbd_open() {
    g_kbd.stdinIsDevice = con_stdin_is_device();
    mouse_open();
}

KeyCode key_read_echo() {
    scr_flush();
    scr_show_cursor();
    return read_one_key(read_wait, scr_put_char);
}

KeyCode key_read_echo_keep() {
    scr_flush();
    scr_show_cursor();
    return read_one_key(read_wait, scr_put_char_keep);
}

KeyCode key_read() { return read_one_key(read_wait, nullptr); }

KeyCode key_poll() {
    KeyCode v = read_one_key(read_poll_mouse, nullptr);
    if (v == -1) return 0;
    g_kbd.pushed = v;
    return v;
}

int key_set_echo(int flag) {
    int previous = g_kbd.echo ? 1 : 0;
    if (flag >= 0) g_kbd.echo = flag != 0;
    return previous;
}

void key_flush() {
    if (g_kbd.stdinIsDevice) con_flush_input();
}

EndingHandler kbd_set_ending_handler(EndingHandler handler) {
    EndingHandler previous = g_kbd.endingHandler;
    g_kbd.endingHandler = handler;
    return previous;
}

BreakHandler kbd_set_break_handler(BreakHandler handler) {
    BreakHandler previous = g_kbd.breakHandler;
    g_kbd.breakHandler = handler;
    return previous;
}
