// Terms and definitions of the dictionary program's records.
#include "dictionary.h"

#include "text.h"

#include <algorithm>

namespace {

enum : uint16_t {
    DICTIONARY_RECORD = 64,
    TERM_LENGTH_AT = 11,
    TEXT_AT = 12,
    TEXT_WIDTH = DICTIONARY_RECORD - TEXT_AT,
};

// The stored string field `name` at `offset`, `width` bytes wide.
const TableField* string_field_at(TableHandle table, const char* name, uint16_t offset, uint16_t width) {
    const TableField* field = table_find_field(table, name);
    if (!field || (field->typeByte & (FIELD_VIRTUAL | FIELD_TYPE_MASK)) != FIELD_STRING) return nullptr;
    return field->offset == offset && field->width == width ? field : nullptr;
}

size_t term_length(const DictionaryLayout& layout, const uint8_t* record) {
    return std::min<size_t>(record[layout.termLength->offset], layout.text->width);
}

} // namespace

void find_dictionary_layout(TableHandle table, DictionaryLayout& layout) {
    layout = DictionaryLayout{};
    TableInfo info{};
    if ((table_kind_byte(table) & TABLE_KIND_MASK) != TABLE_KIND_DICTIONARY || table_info(table, &info) != 0 ||
        info.recordLength != DICTIONARY_RECORD)
        return;
    const TableField* termLength = string_field_at(table, "TERMLEN", TERM_LENGTH_AT, 1);
    const TableField* text = string_field_at(table, "TEXT", TEXT_AT, TEXT_WIDTH);
    if (termLength && text) layout = {termLength, text};
}

const char* dictionary_column_name(bool term) { return term ? "TERM" : "DEFINITION"; }

TextSpan dictionary_term(const DictionaryLayout& layout, const uint8_t* record) {
    const uint8_t* text = record + layout.text->offset;
    return {text, text_length(text, term_length(layout, record))};
}

TextSpan dictionary_definition(const DictionaryLayout& layout, const uint8_t* record) {
    const size_t skipped = term_length(layout, record);
    const uint8_t* rest = record + layout.text->offset + skipped;
    return {rest, text_length(rest, layout.text->width - skipped)};
}
