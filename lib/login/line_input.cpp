// Input rules shared by all prompts of the line-oriented programs.
#include "login/line_input.h"

#include "platform/cp437.h"
#include "platform/line_console.h"
#include "platform/text_charset.h"
#include "util/ascii_case.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

enum : int { KEY_BACKSPACE = 8, KEY_DELETE = 127, KEY_CANCEL = 24, KEY_BELL = 7 };

struct InputState {
    bool skipLineFeed = false;    // the last Enter was a CR: drop an LF right after it
    bool heldNul = false;         // the last line or password held a NUL byte
    bool outsideCodePage = false; // the last name or password held a character code page 437 lacks
    std::FILE* prompts = nullptr; // null: standard output
};
InputState state;

std::FILE* prompt_stream() { return state.prompts ? state.prompts : stdout; }

int next_byte() {
    int c = line_read_byte();
    if (state.skipLineFeed) {
        state.skipLineFeed = false;
        if (c == '\n') c = line_read_byte();
    }
    return c;
}

bool is_enter(int c) { return c == '\r' || c == '\n'; }

void note_enter(int c) {
    if (c == '\r') state.skipLineFeed = true;
}

void to_upper(char* text) {
    for (; *text; ++text) *text = static_cast<char>(ascii_upper(static_cast<unsigned char>(*text)));
}

// Typed text in the character set of the stored names and passwords, code
// page 437, as the DOS programs stored them: on a UTF-8 locale each UTF-8
// character becomes its code page 437 byte, and one that code page 437
// lacks (or bytes that are no UTF-8) is left out and noted
// (state.outsideCodePage).  On any other locale the bytes are taken to be
// code page 437 already.  The result is NUL-terminated in `out`.
void take_into_code_page(const char* text, size_t length, char* out) {
    state.outsideCodePage = false;
    if (!host_locale_utf8()) {
        std::memcpy(out, text, length);
        out[length] = '\0';
        return;
    }
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text);
    size_t kept = 0;
    for (size_t i = 0; i < length;) {
        int n = utf8_length(bytes[i]);
        if (n == 0 || static_cast<size_t>(n) > length - i) n = 1;
        uint32_t point = 0;
        const bool whole = utf8_decode(bytes + i, static_cast<size_t>(n), &point) == n;
        const int code = !whole ? -1 : point < 0x80 ? static_cast<int>(point) : cp437_from_unicode(point);
        if (code < 0)
            state.outsideCodePage = true;
        else
            out[kept++] = static_cast<char>(code);
        i += static_cast<size_t>(n);
    }
    out[kept] = '\0';
}

// Where the key typed before `count` begins: on a UTF-8 locale a character
// of several bytes is taken back whole.
size_t last_key_start(const char* held, size_t count) {
    if (count == 0) return 0;
    --count;
    if (host_locale_utf8())
        while (count > 0 && (static_cast<uint8_t>(held[count]) & 0xC0) == 0x80) --count;
    return count;
}

// Takes keys up to Enter: Backspace or Delete drops the last key held,
// Ctrl-X all of them; once the buffer is full every key but Enter only
// rings.  Returns how many keys are held, or -1 when the input ends before
// the first key.
long take_password_keys(char (&held)[PASSWORD_HELD_MAX + 1]) {
    int c = next_byte();
    if (c < 0) return -1;
    size_t count = 0;
    state.heldNul = false;
    for (; c >= 0 && !is_enter(c); c = next_byte()) {
        if (count >= PASSWORD_HELD_MAX) {
            std::fputc(KEY_BELL, prompt_stream());
            std::fflush(prompt_stream());
        } else if (c == KEY_BACKSPACE || c == KEY_DELETE) {
            count = last_key_start(held, count);
        } else if (c == KEY_CANCEL) {
            count = 0;
        } else {
            if (c == 0) state.heldNul = true;
            held[count++] = static_cast<char>(c);
        }
    }
    note_enter(c);
    return static_cast<long>(count);
}

} // namespace

void say(const char* text) { std::fputs(text, prompt_stream()); }

void say_error(const char* text) {
    std::fflush(prompt_stream());
    std::fputs(text, stderr);
    std::fflush(stderr);
}

std::FILE* set_prompt_stream(std::FILE* stream) {
    std::FILE* previous = prompt_stream();
    state.prompts = stream;
    return previous;
}

bool read_line(InputLine line) {
    std::fflush(prompt_stream());
    int c = next_byte();
    if (c < 0) return false;
    size_t length = 0;
    state.heldNul = false;
    while (c >= 0 && !is_enter(c)) {
        if (c == 0) state.heldNul = true;
        if (length < LINE_MAX_CHARS) line[length++] = static_cast<char>(c);
        c = next_byte();
    }
    note_enter(c);
    line[length] = '\0';
    return true;
}

bool prompt_line(const char* prompt, InputLine line) {
    say(prompt);
    return read_line(line);
}

void take_user_name(const char* text, UserName name) {
    InputLine taken;
    take_into_code_page(text, std::min(std::strlen(text), size_t{LINE_MAX_CHARS}), taken);
    std::strncpy(name, taken, NAME_MAX_CHARS);
    name[NAME_MAX_CHARS] = '\0';
    to_upper(name);
    wipe(taken, sizeof taken);
}

bool prompt_user_name(UserName name) {
    InputLine line;
    do {
        if (!prompt_line("User Name: ", line)) return false;
    } while (line[0] == '\0');
    take_user_name(line, name);
    return true;
}

bool prompt_password(Password password) {
    char held[PASSWORD_HELD_MAX + 1];
    // Echo goes off before the prompt shows, so that a password typed as
    // soon as the prompt appears is never echoed.
    line_echo_off();
    say("Password : ");
    std::fflush(prompt_stream());
    long count = take_password_keys(held);
    line_echo_on();
    password[0] = '\0';
    char taken[PASSWORD_HELD_MAX + 1];
    if (count >= 0) {
        say("\n");
        take_into_code_page(held, static_cast<size_t>(count), taken);
        std::strncpy(password, taken, PASSWORD_MAX_CHARS);
        password[PASSWORD_MAX_CHARS] = '\0';
        to_upper(password);
    }
    wipe(held, sizeof held);
    wipe(taken, sizeof taken);
    return count >= 0;
}

bool input_held_nul() { return state.heldNul; }

bool input_outside_code_page() { return state.outsideCodePage; }

void wipe(void* buffer, size_t size) {
    volatile unsigned char* p = static_cast<volatile unsigned char*>(buffer);
    while (size--) *p++ = 0;
}
