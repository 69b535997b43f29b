// --fields: one line per field, in field order: name, type, width, read
// and write codes as letters, stored or virtual, picture, description.
#include "kovadump.h"
#include "output.h"
#include "text.h"

#include <cstdio>
#include <vector>

namespace {

// Only the bits under FIELD_TYPE_MASK choose the name; show_field tests FIELD_VIRTUAL on the same
// byte by itself. A value outside the four types gives "unknown" rather than ending the list. No
// name is longer than 7 characters, the column width show_field pads to.
const char* type_name(uint8_t typeByte) {
    switch (typeByte & FIELD_TYPE_MASK) {
    case FIELD_NUMBER: return "number";
    case FIELD_LOGICAL: return "logical";
    case FIELD_NUMBER2: return "number2";
    case FIELD_STRING: return "string";
    default: return "unknown";
    }
}

// 'A' for bit 0 up to 'P' for bit 15; "-" for none.
std::string code_letters(uint16_t codes) {
    std::string letters;
    // Codes 0x0005 have bits 0 and 2 set and give "AC". All 16 bits give 16 letters, which just
    // fill the column in show_field.
    for (int i = 0; i < 16; ++i)
        if (codes & (1u << i)) letters += static_cast<char>('A' + i);
    return letters.empty() ? "-" : letters;
}

// Pads a UTF-8 text to `width` characters.
std::string padded(const std::string& text, size_t width) {
    size_t characters = 0;
    // UTF-8 continuation bytes (10xxxxxx) are not counted, so a two-byte letter takes one place;
    // padding by text.size() would shift the columns after it.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++characters;
    return characters < width ? text + std::string(width - characters, ' ') : text;
}

void show_field(const TableField& field, const FieldInfo& info) {
    char width[8];
    std::snprintf(width, sizeof width, "%5u", static_cast<unsigned>(field.width));
    std::string line = padded(shown(text_utf8(field.name, sizeof field.name)), 8) + "  " +
                       padded(type_name(field.typeByte), 7) + "  " + width + "  " +
                       padded(code_letters(field.readCodes), 16) + "  " + padded(code_letters(field.writeCodes), 16) +
                       "  " + ((field.typeByte & FIELD_VIRTUAL) ? "virtual" : "stored ") + "  ";
    std::string picture = field.picture ? shown(text_utf8(field.picture, std::strlen(field.picture))) : "";
    line += picture.empty() ? std::string("-") : "\"" + picture + "\"";
    std::string description = shown(text_utf8(info.description, sizeof info.description));
    if (!description.empty()) line += "  " + description;
    out_text(line);
    out_char('\n');
}

} // namespace

int list_fields(const char* name) {
    OpenTable open;
    OpenFailure failure = open_table(name, open);
    if (failure != OpenFailure::None) {
        complain_about(name, open_failure_text(failure, name));
        return EXIT_NOT_SHOWN;
    }
    TableInfo info{};
    table_info(open.table, &info);
    // table_fields gets a bare pointer without a count, so the vector must already have one
    // element per field.
    std::vector<FieldInfo> fields(info.fieldCount);
    table_fields(open.table, fields.data());
    out_text("NAME      TYPE     WIDTH  READ              WRITE             STORAGE  PICTURE  DESCRIPTION\n");
    for (int i = 0; i < info.fieldCount; ++i)
        show_field(*table_field_at(open.table, i), fields[static_cast<size_t>(i)]);
    close_table(open);
    return EXIT_SHOWN;
}
