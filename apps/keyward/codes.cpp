// Access-code display, parsing and confirmed entry.
//
// A list is a sequence of items separated by any number of blanks, tabs and
// commas; an item is a letter 'A' to 'P' or a range letter-letter (the
// separators may also stand around the '-').  Lower case counts as upper
// case; a leading double quote is skipped and a later one ends the list.
#include "codes.h"

#include "login/line_input.h"
#include "util/ascii_case.h"

namespace {

bool is_separator(char c) { return c == ' ' || c == '\t' || c == ','; }
bool ends_list(char c) { return c == '\0' || c == '"'; }
bool is_code_letter(char c) { return c >= 'A' && c <= 'P'; }
uint16_t code_bit(char letter) { return static_cast<uint16_t>(1u << (letter - 'A')); }

const char* skip_separators(const char* p) {
    while (is_separator(*p)) ++p;
    return p;
}

// The letters named by an upper-case list; false when it is not a list.
bool parse_codes(const char* p, uint16_t& codes) {
    codes = 0;
    if (*p == '"') ++p;
    for (;;) {
        p = skip_separators(p);
        if (ends_list(*p)) return true;
        if (!is_code_letter(*p)) return false;
        char first = *p++;
        const char* after = skip_separators(p);
        if (*after != '-') {
            codes |= code_bit(first);
            continue;
        }
        after = skip_separators(after + 1);
        if (!is_code_letter(*after)) return false;
        for (char letter = first; letter <= *after; ++letter) codes |= code_bit(letter);
        p = after + 1;
    }
}

} // namespace

void format_codes(uint16_t codes, char out[CODE_LETTERS + 1]) {
    for (int i = 0; i < CODE_LETTERS; ++i) out[i] = (codes & (1u << i)) ? static_cast<char>('A' + i) : '.';
    out[CODE_LETTERS] = '\0';
}

uint16_t codes_from_line(const char* line, uint16_t defaults) {
    if (line[0] == '\0') return defaults;
    InputLine upper;
    size_t i = 0;
    for (; line[i] && i < LINE_MAX_CHARS; ++i)
        upper[i] = static_cast<char>(ascii_upper(static_cast<unsigned char>(line[i])));
    upper[i] = '\0';
    uint16_t codes = 0;
    if (!parse_codes(upper, codes)) return defaults;
    return codes & defaults;
}

Step enter_access_codes(const char* prompt, uint16_t defaults, uint16_t& codes) {
    for (;;) {
        InputLine line;
        if (!prompt_line(prompt, line)) return Step::End;
        say("\n\n");
        codes = codes_from_line(line, defaults);
        char shown[CODE_LETTERS + 1];
        format_codes(codes, shown);
        say("\nThe Access codes are: ");
        say(shown);
        say("\n\n");
        if (!prompt_line("Are these correct? (Y/N) ", line)) return Step::End;
        say("\n");
        if (line[0] == 'Y' || line[0] == 'y') return Step::Menu;
    }
}
