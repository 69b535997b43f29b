// Names and passwords between the terminal and the password file: what a
// new one may hold, and how a stored name is shown.
#include "keyward.h"

#include "login/line_input.h"
#include "platform/cp437.h"
#include "platform/dos_file.h"
#include "platform/text_charset.h"
#include "util/visible_text.h"

namespace {

// Stored names go to standard output as UTF-8 glyphs: it is a terminal of
// a UTF-8 locale.
bool shown_as_glyphs() { return dos_handle_is_terminal(1) && host_locale_utf8(); }

std::string shown_name(const std::string& stored, bool asGlyphs) {
    return asGlyphs ? visible_text(cp437_to_utf8(stored)) : text_for_output(1, stored);
}

} // namespace

Typed last_typed() {
    if (input_held_nul()) return Typed::HeldNul;
    return input_outside_code_page() ? Typed::OutsideCodePage : Typed::Whole;
}

const char* refusal_of(const char* text, Typed typed) {
    if (typed == Typed::OutsideCodePage) return CODE_PAGE_REFUSED;
    if (typed == Typed::HeldNul || holds_control_character(text)) return CONTROL_CHARACTER_REFUSED;
    return nullptr;
}

std::string name_for_output(const std::string& stored) { return shown_name(stored, shown_as_glyphs()); }

std::string name_in_columns(const std::string& stored, size_t columns) {
    const bool utf8 = shown_as_glyphs();
    const std::string text = shown_name(stored, utf8);
    std::string out;
    size_t used = 0;
    for (char c : text) {
        const bool starts = !utf8 || (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        if (starts && used == columns) break;
        used += starts ? 1 : 0;
        out += c;
    }
    out.append(columns - used, ' ');
    return out;
}
