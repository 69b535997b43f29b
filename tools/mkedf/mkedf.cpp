// mkedf: writes the dictionary template "lexkeep.edf", an empty dictionary
// table (kind 23) whose fields give table_read and table_append the
// 64-byte record of the dictionary program:
//
//   offset  width  field    meaning
//   0       1      #MARK    deletion mark, 0 for an entry in use
//   1       9      SPARE    not interpreted by the program
//   10      1      TAG      the character '1'
//   11      1      TERMLEN  length of the term
//   12      52     TEXT     the term, then the definition
//
// Every field is stored without filler (no field of the numeric types,
// which a caller's record would align to even offsets), and every access
// code may read and write the table and its fields, the default user code
// 'A' among them.
//
//   mkedf OUTPUT
#include "table/table.h"

#include <cstdio>

namespace {

NewTable dictionaryTemplate() {
    NewTable t;
    t.kindByte = TABLE_KIND_DICTIONARY;
    t.readCodes = ACCESS_ALL_CODES;
    t.writeCodes = ACCESS_ALL_CODES;
    t.exclusiveOnly = 1;
    t.tableName = "LEXKEEP";
    table_today(t.createDate);
    table_today(t.updateDate);
    t.fields = {
        new_open_field("#MARK", FIELD_LOGICAL, 1, "Deletion mark"),
        new_open_field("SPARE", FIELD_STRING, 9, "Not used"),
        new_open_field("TAG", FIELD_STRING, 1, "Record tag"),
        new_open_field("TERMLEN", FIELD_STRING, 1, "Length of the term"),
        new_open_field("TEXT", FIELD_STRING, 52, "Term followed by its definition"),
    };
    return t;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkedf OUTPUT\n");
        return 2;
    }
    if (table_create_new(argv[1], dictionaryTemplate()) != 0) {
        std::fprintf(stderr, "mkedf: cannot write %s (engine error %d)\n", argv[1], table_error(0));
        return 1;
    }
    return 0;
}
