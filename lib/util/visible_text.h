// Text that came from a file or from input, made safe to show on a
// terminal: a control character in it would otherwise drive the terminal
// (clear the screen, set the window title, answer back into the input).
//
//   bytes                                 shown as
//   0 to 31 (C0 controls)                 ^@ to ^_ (ESC is ^[)
//   127 (DEL)                             ^?
//   U+0080 to U+009F in UTF-8 (C1)        \xc2\x80 to \xc2\x9f
//   a byte that is not part of UTF-8      \xNN (a lone 0x9b is CSI elsewhere)
//   anything else                         as it is
//
// Exact data (CSV or JSON written to a file or a pipe) is never passed
// through it: only what a person reads on a terminal.
#ifndef KOVA_UTIL_VISIBLE_TEXT_H
#define KOVA_UTIL_VISIBLE_TEXT_H

#include <string>
#include <string_view>

std::string visible_text(std::string_view text);

// The text as `handle` (1 standard output, 2 standard error) should get it:
// visible_text when the handle is a terminal, the bytes as they are
// otherwise.
std::string text_for_output(int handle, std::string_view text);

// Whether the text holds a control character (0 to 31 or 127), which a new
// user name or password may not: a name would drive the terminal that
// lists it.
bool holds_control_character(std::string_view text);

#endif
