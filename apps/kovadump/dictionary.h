// The records of the dictionary program's tables as a user reads them: a
// term and its definition, not the fields that hold them.  The layout of
// such a table (kind 23, 64-byte records):
//
//   offset  width  field    meaning
//   0       1      #MARK    deletion mark
//   1       9      SPARE    not used
//   10      1      TAG      the character '1'
//   11      1      TERMLEN  the length of the term
//   12      52     TEXT     the term, then right after it the definition,
//                           up to a NUL or the end of the record
#ifndef KOVA_KOVADUMP_DICTIONARY_H
#define KOVA_KOVADUMP_DICTIONARY_H

#include "table/table.h"

#include <cstddef>
#include <cstdint>

struct DictionaryLayout {
    const TableField* termLength = nullptr; // TERMLEN
    const TableField* text = nullptr;       // TEXT; null: not a dictionary of this layout
};

// Fills `layout` when the table is a dictionary of that layout (both
// fields stored strings where the layout has them); leaves it empty
// otherwise.
void find_dictionary_layout(TableHandle table, DictionaryLayout& layout);

// "TERM" and "DEFINITION", the names of the two columns.
const char* dictionary_column_name(bool term);

// Bytes of a record's text (code page 437, no NUL).
struct TextSpan {
    const uint8_t* bytes;
    size_t length;
};

// The term: TERMLEN bytes of the text (fewer at a NUL, at most the text).
TextSpan dictionary_term(const DictionaryLayout& layout, const uint8_t* record);
// The definition: the text after the term, up to a NUL or the text's end.
TextSpan dictionary_definition(const DictionaryLayout& layout, const uint8_t* record);

#endif
