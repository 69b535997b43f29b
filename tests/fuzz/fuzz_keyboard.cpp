// Fuzz target: the bytes a user's terminal sends, read as a program reads
// its keys.  The first byte chooses the terminal (a terminal or redirected
// input, UTF-8 or not, a mouse or none, the erase character); the
// rest is a list of bursts, each a length byte and that many bytes, fed to
// the virtual terminal and read back with key_poll and key_read through the
// host parser, the console, the mouse driver and the key matcher.  The pure
// parser is also walked over the whole input under each set of options.
#include "fuzz_targets.h"

#include "platform/console.h"
#include "platform/key_parser.h"
#include "platform/vterm.h"
#include "screen/keys.h"
#include "screen/screen.h"
#include "screen/screen_internal.h"

#include <cstdlib>

namespace {

enum : uint8_t {
    OPT_REDIRECTED = 0x01,
    OPT_LATIN1 = 0x02,
    OPT_NO_MOUSE = 0x04,
    OPT_ERASE_BS = 0x08,
    OPT_MONO = 0x10,
};

// The parser's answers stay inside the input and the key's two bytes.
void walk_parser(const uint8_t* data, size_t size, const KeyParseOptions& options) {
    size_t at = 0;
    while (at < size) {
        ParsedKey key;
        KeyParseResult r = key_parse(data + at, size - at, options, &key);
        // A sequence cut short: the console waits, then (the input being
        // complete) takes the first byte alone.
        if (r == KEY_PARSE_NEED_MORE && !options.complete) break;
        if (r == KEY_PARSE_KEY) {
            if (key.length < 1 || static_cast<size_t>(key.length) > size - at)
                fuzz_rule_broken("a key lies in the input");
            if (key.count < 0 || key.count > 2) fuzz_rule_broken("a key is at most two DOS bytes");
            at += static_cast<size_t>(key.length);
        } else {
            ++at;
        }
    }
}

void feed_bursts(const uint8_t* data, size_t size) {
    size_t at = 0;
    while (at < size) {
        size_t length = data[at++];
        if (length > size - at) length = size - at;
        vterm_feed_terminal(std::string_view(reinterpret_cast<const char*>(data + at), length));
        at += length;
    }
}

void open_terminal(uint8_t options) {
    VtermOptions vt;
    vt.inputIsDevice = (options & OPT_REDIRECTED) == 0;
    vt.utf8 = (options & OPT_LATIN1) == 0;
    vt.mousePresent = (options & OPT_NO_MOUSE) == 0;
    vt.eraseByte = (options & OPT_ERASE_BS) ? 8 : 127;
    vt.mono = (options & OPT_MONO) != 0;
    vterm_open(vt);
    screen_library_reset();
    unsetenv("ZAVOTERM");
    if (scr_open() != 0) fuzz_rule_broken("the screen opens on the virtual terminal");
    kbd_set_break_handler([](int) {});
    kbd_mouse_on(KBD_MOUSE_MOVED | KBD_MOUSE_LEFT_PRESSED | KBD_MOUSE_LEFT_RELEASED | KBD_MOUSE_RIGHT_PRESSED |
                 KBD_MOUSE_RIGHT_RELEASED);
}

// Every key until the input has ended (each burst gives at least one
// console byte or is used up, so the loop ends).
int read_keys(size_t size) {
    const size_t limit = 4 * size + 16;
    int keys = 0;
    for (size_t n = 0; n < limit; ++n) {
        KeyCode k = key_poll();
        if (k != 0) {
            ++keys;
            if (key_read() != k) fuzz_rule_broken("a polled key is the next key read");
            if (k == FMOUSE) {
                MouseEvent e = kbd_mouse_event();
                if (e.column < 1 || e.column > 80 || e.row < 1 || e.row > 25)
                    fuzz_rule_broken("a mouse event lies on the screen");
            }
            continue;
        }
        if (con_input_ended() || con_wait_input(0) < 0) return keys;
    }
    fuzz_rule_broken("the keyboard reads every input to its end");
}

} // namespace

bool fuzz_keyboard(const uint8_t* data, size_t size) {
    if (size == 0) return false;
    const uint8_t options = data[0];
    ++data;
    --size;
    for (int i = 0; i < 4; ++i) {
        KeyParseOptions parse;
        parse.utf8 = (i & 1) == 0;
        parse.complete = (i & 2) != 0;
        parse.eraseByte = (options & OPT_ERASE_BS) ? 8 : 127;
        walk_parser(data, size, parse);
    }
    open_terminal(options);
    feed_bursts(data, size);
    const int keys = read_keys(size);
    scr_close();
    vterm_close();
    return keys > 0;
}
