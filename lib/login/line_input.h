// The prompts of the line-oriented programs (keyward's menus and the
// log-in of keyward and kovadump): every line and key comes from one
// unbuffered reader of standard input, so line prompts and the key-by-key
// password prompt share it without losing bytes.
//
// Enter is CR or LF; a CR LF pair counts as one Enter.  Lines are cut at
// LINE_MAX_CHARS characters (the rest of a longer line is dropped).
#ifndef KOVA_LOGIN_LINE_INPUT_H
#define KOVA_LOGIN_LINE_INPUT_H

#include <cstddef>
#include <cstdio>

enum : size_t {
    LINE_MAX_CHARS = 255,
    NAME_MAX_CHARS = 16,
    PASSWORD_MAX_CHARS = 12,
    PASSWORD_HELD_MAX = 255, // keys held before the bell sounds
};

using InputLine = char[LINE_MAX_CHARS + 1];
using UserName = char[NAME_MAX_CHARS + 1];
using Password = char[PASSWORD_MAX_CHARS + 1];

// Output to the prompt stream (standard output unless set otherwise), and
// to standard error after the prompt stream has been flushed (so the two
// stay in order on a terminal).
void say(const char* text);
void say_error(const char* text);

// Sets the stream of the prompts and of say(); returns the previous one.
// A program whose standard output carries data (kovadump) prompts on
// standard error.
std::FILE* set_prompt_stream(std::FILE* stream);

// Reads one line into `line` (NUL-terminated, without its line end).
// False at end of input (nothing read).
bool read_line(InputLine line);

// Shows the prompt, then reads a line; false at end of input.
bool prompt_line(const char* prompt, InputLine line);

// "User Name: " until a non-empty line comes; in code page 437, cut to 16
// characters, upper case.  False at end of input.
bool prompt_user_name(UserName name);
// A user name given otherwise (kovadump's --user), cut and made upper case
// alike.
void take_user_name(const char* text, UserName name);

// "Password : ", read key by key without echo; in code page 437, cut to 12
// characters, upper case.  False at end of input before the first key; after keys, the end
// of input ends the entry like Enter.
bool prompt_password(Password password);

// Whether the last line or password read held a NUL byte (Ctrl-@), where
// its text now ends: a program that stores the text refuses it rather than
// keep only what came before.
bool input_held_nul();

// Whether the last user name or password taken held a character that code
// page 437, the character set of the stored names and passwords, lacks: it
// was left out, so the text is not what was typed.  (On a UTF-8 locale
// names and passwords are taken from UTF-8 into code page 437; elsewhere
// their bytes are code page 437 already.)
bool input_outside_code_page();

// Clears a buffer that held a secret, in a way the compiler keeps.
void wipe(void* buffer, size_t size);

// Wipes a secret's buffer when the scope is left, on every way out.
struct WipeOnExit {
    void* buffer;
    size_t size;
    ~WipeOnExit() { wipe(buffer, size); }
};

#endif
