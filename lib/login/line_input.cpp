// Input rules shared by all prompts of the line-oriented programs.
#include "login/line_input.h"

#include "platform/line_console.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

enum : int { KEY_BACKSPACE = 8, KEY_DELETE = 127, KEY_CANCEL = 24, KEY_BELL = 7 };

struct InputState {
    bool skipLineFeed = false;    // the last Enter was a CR: drop an LF right after it
    bool heldNul = false;         // the last line or password held a NUL byte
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
    for (; *text; ++text) *text = static_cast<char>(std::toupper(static_cast<unsigned char>(*text)));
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
            if (count > 0) --count;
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
    std::strncpy(name, text, NAME_MAX_CHARS);
    name[NAME_MAX_CHARS] = '\0';
    to_upper(name);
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
    say("Password : ");
    std::fflush(prompt_stream());
    line_echo_off();
    long count = take_password_keys(held);
    line_echo_on();
    password[0] = '\0';
    if (count >= 0) {
        say("\n");
        size_t kept = count < long(PASSWORD_MAX_CHARS) ? size_t(count) : PASSWORD_MAX_CHARS;
        std::memcpy(password, held, kept);
        password[kept] = '\0';
        to_upper(password);
    }
    wipe(held, sizeof held);
    return count >= 0;
}

bool input_held_nul() { return state.heldNul; }

void wipe(void* buffer, size_t size) {
    volatile unsigned char* p = static_cast<volatile unsigned char*>(buffer);
    while (size--) *p++ = 0;
}
