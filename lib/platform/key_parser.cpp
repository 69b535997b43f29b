// Terminal input parser (see key_parser.h).  Pure: no state, no I/O.
#include "key_parser.h"

#include "cp437.h"

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr size_t kMaxSequence = 64; // longer "sequences" are no sequences
constexpr int kMaxParams = 4;

// Modifier bits of xterm's parameter (value - 1).
enum : int { MOD_SHIFT = 1, MOD_ALT = 2, MOD_CTRL = 4, MOD_META = 8 };

// PC scan codes of the letters a-z (the Alt-letter keys).
constexpr uint8_t kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                     49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

KeyParseResult key_bytes(ParsedKey* out, int length, int count, uint8_t b0 = 0, uint8_t b1 = 0) {
    out->length = length;
    out->count = count;
    out->bytes[0] = b0;
    out->bytes[1] = b1;
    return KEY_PARSE_KEY;
}

KeyParseResult extended(ParsedKey* out, int length, uint8_t scan) { return key_bytes(out, length, 2, 0, scan); }

KeyParseResult dropped(ParsedKey* out, int length) { return key_bytes(out, length, 0); }

// A typed character code page 437 cannot hold: no key, and a beep for it.
KeyParseResult refused(ParsedKey* out, int length) {
    out->refused = true;
    return dropped(out, length);
}

// Function key n (0-9) with the xterm modifier bits: Alt before Ctrl before Shift.
KeyParseResult function_key(ParsedKey* out, int length, int n, int mods) {
    if (n < 0 || n > 9) return dropped(out, length);
    if (mods & (MOD_ALT | MOD_META)) return extended(out, length, SCAN_ALT_F1 + n);
    if (mods & MOD_CTRL) return extended(out, length, SCAN_CTRL_F1 + n);
    if (mods & MOD_SHIFT) return extended(out, length, SCAN_SHIFT_F1 + n);
    return extended(out, length, SCAN_F1 + n);
}

// Cursor and editing keys: only Ctrl-Left and Ctrl-Right have PC codes of
// their own; any other modified form counts as the plain key.
KeyParseResult cursor_key(ParsedKey* out, int length, uint8_t scan, int mods) {
    if (mods & MOD_CTRL) {
        if (scan == SCAN_LEFT)
            scan = SCAN_CTRL_LEFT;
        else if (scan == SCAN_RIGHT)
            scan = SCAN_CTRL_RIGHT;
    }
    return extended(out, length, scan);
}

// Final letters shared by the CSI and SS3 forms.
int letter_key_scan(uint8_t final) {
    switch (final) {
    case 'A': return SCAN_UP;
    case 'B': return SCAN_DOWN;
    case 'C': return SCAN_RIGHT;
    case 'D': return SCAN_LEFT;
    case 'H': return SCAN_HOME;
    case 'F': return SCAN_END;
    default: return -1;
    }
}

// The number keys of "CSI n ~": -1 none, 0-255 a cursor key scan code,
// 1000 + n function key n.
int tilde_key(int number) {
    switch (number) {
    case 1:
    case 7: return SCAN_HOME;
    case 2: return SCAN_INS;
    case 3: return SCAN_DEL;
    case 4:
    case 8: return SCAN_END;
    case 5: return SCAN_PGUP;
    case 6: return SCAN_PGDN;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return 1000 + number - 11;
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return 1000 + number - 12;
    default: return -1;
    }
}

// VT220 F13-F20, which the Linux console sends for Shift-F1 to Shift-F8.
int shifted_function(int number) {
    static const int kCodes[8] = {25, 26, 28, 29, 31, 32, 33, 34};
    for (int i = 0; i < 8; ++i)
        if (kCodes[i] == number) return i;
    return -1;
}

struct Params {
    int value[kMaxParams] = {0, 0, 0, 0};
    int count = 0;
    uint8_t marker = 0; // private marker: < = > ?
    bool bad = false;
};

Params read_params(const uint8_t* p, size_t n) {
    Params params;
    size_t i = 0;
    if (n > 0 && p[0] >= 0x3C && p[0] <= 0x3F) params.marker = p[i++];
    if (i == n) return params;
    int current = 0;
    for (; i <= n; ++i) {
        if (i == n || p[i] == ';') {
            if (params.count < kMaxParams) params.value[params.count] = current;
            ++params.count;
            current = 0;
        } else if (p[i] >= '0' && p[i] <= '9') {
            current = current * 10 + (p[i] - '0');
            if (current > 65535) current = 65535;
        } else {
            params.bad = true;
        }
    }
    return params;
}

int modifiers_of(int param) { return param > 1 ? param - 1 : 0; }

KeyParseResult sgr_mouse(const Params& params, uint8_t final, int length, ParsedKey* out) {
    if (params.bad || params.count != 3) return dropped(out, length);
    out->length = length;
    out->count = 0;
    out->isMouse = true;
    out->mouse = {params.value[0], params.value[1], params.value[2], final == 'm'};
    return KEY_PARSE_KEY;
}

// "CSI M b x y": the older mouse report with three raw bytes.
KeyParseResult x10_mouse(const uint8_t* in, size_t len, size_t at, ParsedKey* out) {
    if (len < at + 3) return KEY_PARSE_NEED_MORE;
    int code = in[at] - 32;
    bool release = (code & 3) == 3 && (code & 64) == 0;
    if (release) code &= ~3;
    out->length = static_cast<int>(at + 3);
    out->count = 0;
    out->isMouse = true;
    out->mouse = {code, in[at + 1] - 32, in[at + 2] - 32, release};
    return KEY_PARSE_KEY;
}

KeyParseResult csi_key(const Params& params, uint8_t final, int length, ParsedKey* out) {
    if (params.marker == '<' && (final == 'M' || final == 'm')) return sgr_mouse(params, final, length, out);
    if (params.marker != 0 || params.bad) return dropped(out, length);
    int first = params.count > 0 ? params.value[0] : 0;
    int mods = params.count > 1 ? modifiers_of(params.value[1]) : 0;
    int scan = letter_key_scan(final);
    if (scan >= 0) return cursor_key(out, length, static_cast<uint8_t>(scan), mods);
    switch (final) {
    case 'P':
    case 'Q':
    case 'R':
    case 'S': return function_key(out, length, final - 'P', mods);
    case 'Z': return extended(out, length, SCAN_SHIFT_TAB);
    case 'a': return extended(out, length, SCAN_UP); // rxvt Shift-arrows
    case 'b': return extended(out, length, SCAN_DOWN);
    case 'c': return extended(out, length, SCAN_RIGHT);
    case 'd': return extended(out, length, SCAN_LEFT);
    case '~':
    case '$':
    case '^':
    case '@': {
        if (final == '$') mods |= MOD_SHIFT;
        if (final == '^') mods |= MOD_CTRL;
        if (final == '@') mods |= MOD_CTRL | MOD_SHIFT;
        int key = tilde_key(first);
        if (key >= 1000) return function_key(out, length, key - 1000, mods);
        if (key >= 0) return cursor_key(out, length, static_cast<uint8_t>(key), mods);
        int shifted = shifted_function(first);
        if (shifted >= 0) return function_key(out, length, shifted, mods | MOD_SHIFT);
        return dropped(out, length);
    }
    default: return dropped(out, length); // focus reports, paste marks, F11/F12 ...
    }
}

KeyParseResult parse_csi(const uint8_t* in, size_t len, ParsedKey* out) {
    size_t i = 2;
    if (i == len) return KEY_PARSE_NEED_MORE;
    if (in[i] == '[') { // Linux console F1-F5: ESC [ [ A-E
        if (i + 1 == len) return KEY_PARSE_NEED_MORE;
        uint8_t c = in[i + 1];
        if (c >= 'A' && c <= 'E') return function_key(out, 4, c - 'A', 0);
        return KEY_PARSE_NO_MATCH;
    }
    if (in[i] == 'M') return x10_mouse(in, len, i + 1, out);
    size_t paramStart = i;
    while (i < len && in[i] >= 0x30 && in[i] <= 0x3F) ++i;
    size_t paramEnd = i;
    if (i >= kMaxSequence) return KEY_PARSE_NO_MATCH; // however it would end
    if (i < len && in[i] == '$') {                    // rxvt Shift suffix
        return csi_key(read_params(in + paramStart, paramEnd - paramStart), '$', static_cast<int>(i + 1), out);
    }
    while (i < len && in[i] >= 0x20 && in[i] <= 0x2F) ++i;
    if (i >= kMaxSequence) return KEY_PARSE_NO_MATCH;
    if (i == len) return KEY_PARSE_NEED_MORE;
    uint8_t final = in[i];
    if (final < 0x40 || final > 0x7E) return KEY_PARSE_NO_MATCH;
    if (i > paramEnd) return dropped(out, static_cast<int>(i + 1)); // intermediates: no key
    return csi_key(read_params(in + paramStart, paramEnd - paramStart), final, static_cast<int>(i + 1), out);
}

// SS3 keys: ESC O final, also with modifiers (ESC O 5 P, ESC O 1 ; 5 P).
KeyParseResult parse_ss3(const uint8_t* in, size_t len, ParsedKey* out) {
    size_t i = 2;
    while (i < len && i < 8 && ((in[i] >= '0' && in[i] <= '9') || in[i] == ';')) ++i;
    if (i == len) return KEY_PARSE_NEED_MORE;
    Params params = read_params(in + 2, i - 2);
    int mods = 0;
    if (params.count == 1)
        mods = modifiers_of(params.value[0]);
    else if (params.count > 1)
        mods = modifiers_of(params.value[1]);
    uint8_t final = in[i];
    int length = static_cast<int>(i + 1);
    int scan = letter_key_scan(final);
    if (scan >= 0) return cursor_key(out, length, static_cast<uint8_t>(scan), mods);
    if (final >= 'P' && final <= 'S') return function_key(out, length, final - 'P', mods);
    switch (final) {
    case 'a': return extended(out, length, SCAN_UP); // rxvt Ctrl-arrows
    case 'b': return extended(out, length, SCAN_DOWN);
    case 'c': return extended(out, length, SCAN_CTRL_RIGHT);
    case 'd': return extended(out, length, SCAN_CTRL_LEFT);
    case 'M': return key_bytes(out, length, 1, 13); // keypad Enter
    case 'X': return key_bytes(out, length, 1, '=');
    default: break;
    }
    if (final >= 'j' && final <= 'y') return key_bytes(out, length, 1, "*+,-./0123456789"[final - 'j']);
    if (final >= 0x40 && final <= 0x7E) return dropped(out, length);
    return KEY_PARSE_NO_MATCH;
}

KeyParseResult parse_escape(const uint8_t* in, size_t len, const KeyParseOptions& options, ParsedKey* out) {
    if (len == 1) return KEY_PARSE_NEED_MORE;
    uint8_t c = in[1];
    if (c == '[') return parse_csi(in, len, out);
    if (c == 'O') {
        if (len == 2 && options.complete) return extended(out, 2, kLetterScan['o' - 'a']);
        return parse_ss3(in, len, out);
    }
    if (c >= 'a' && c <= 'z') return extended(out, 2, kLetterScan[c - 'a']);
    if (c >= 'A' && c <= 'Z') return extended(out, 2, kLetterScan[c - 'A']);
    return KEY_PARSE_NO_MATCH;
}

// One UTF-8 character; code points outside code page 437 are refused.
KeyParseResult parse_utf8(const uint8_t* in, size_t len, ParsedKey* out) {
    uint32_t cp = 0;
    const int need = utf8_decode(in, len, &cp);
    if (need < 0) return KEY_PARSE_NEED_MORE;
    if (need == 0) return KEY_PARSE_NO_MATCH;
    int code = cp437_from_unicode(cp);
    if (code < 0) return refused(out, need);
    return key_bytes(out, need, 1, static_cast<uint8_t>(code));
}

} // namespace

KeyParseResult key_parse(const uint8_t* input, size_t length, const KeyParseOptions& options, ParsedKey* out) {
    *out = ParsedKey();
    if (length == 0) return KEY_PARSE_NEED_MORE;
    uint8_t b = input[0];
    if (b == kEsc) return parse_escape(input, length, options, out);
    if (b == options.eraseByte) return key_bytes(out, 1, 1, 8);
    // Ctrl-Space sends NUL; the PC gives a space for it.  A 0 on its own would
    // be taken for the lead byte of an extended key, joined to the next key.
    if (b == 0) return key_bytes(out, 1, 1, ' ');
    if (b < 0x80) return key_bytes(out, 1, 1, b);
    if (options.utf8) return parse_utf8(input, length, out);
    int code = cp437_from_unicode(b); // Latin-1: the byte is the code point
    if (code < 0) return refused(out, 1);
    return key_bytes(out, 1, 1, static_cast<uint8_t>(code));
}
