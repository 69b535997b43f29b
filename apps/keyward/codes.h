// Access codes as the operator sees them: the 16-letter display and the
// entry of a list of codes with its confirmation.
#ifndef KOVA_KEYWARD_CODES_H
#define KOVA_KEYWARD_CODES_H

#include "keyward.h"

#include <cstdint>

enum : int { CODE_LETTERS = 16 };

// "ABC............." for A, B and C: each letter 'A' to 'P' or "."
// (17 bytes with the NUL).
void format_codes(uint16_t codes, char out[CODE_LETTERS + 1]);

// The codes a line of entry gives: an empty line or one that is not a valid
// list gives `defaults`; otherwise the letters named, cut to `defaults`.
uint16_t codes_from_line(const char* line, uint16_t defaults);

// Prompts for a list of codes until the operator confirms it.  Step::End at
// end of input.
Step enter_access_codes(const char* prompt, uint16_t defaults, uint16_t& codes);

#endif
