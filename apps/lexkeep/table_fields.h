// The Files menu's Table item: the field names of a data table, for
// reference while definitions are written.
//
// showTableFields asks for a table name in the File Name box ("Table Name"
// input, help context 20), reads the table's field descriptions once and
// shows the field names in TableListBox at the left of the screen
// (browseFields, help context 21: Up/Down one field, PgUp/PgDn seven, F1 or
// Ctrl-L help, Esc back).  The names read stay in memory for the rest of
// the run, so asking for the same table again ("customer" or
// "CUSTOMER.ITB") does not read it again.  The dictionary is not touched,
// nor is the table: it is closed unchanged right after its fields are read.
//
// After Esc the list stays on the screen with dialogue().tableListShown set;
// the next input that needs the space (Read, Write, Table, Pattern) erases
// TableListBox first.  The Files loop therefore blanks the File Name box
// after showTableFields only when tableListShown is clear.
//
// Messages on the message line: "Invalid file name" (a name the 8.3 cut
// would change), "Failed to open the table", "Can't access table
// information", "Insufficient memory", "Can't access field information";
// each is followed by a new Table Name input.
#ifndef KOVA_LEXKEEP_TABLE_FIELDS_H
#define KOVA_LEXKEEP_TABLE_FIELDS_H

#include "table/table.h"

#include <cstddef>
#include <list>
#include <string>
#include <vector>

// The name of one field (at most 8 characters), in lower case.
struct FieldName {
    std::string name;
};

// One table read in this run.
struct LoadedTable {
    std::string name;              // full file name, extension supplied, upper case
    std::vector<FieldName> fields; // in table order, without the deletion mark "#MARK"
};

enum : int { FIELD_LIST_LINES = 7 }; // names TableListBox shows at a time

struct TableFieldsState {
    std::list<LoadedTable> loadedTables;     // newest first; never shrinks
    const LoadedTable* shownTable = nullptr; // the list in TableListBox
    size_t firstShownField = 0;              // index into shownTable->fields
};
TableFieldsState& tableFieldsState();
void table_fields_reset(); // for tests

// The whole Table item; called from the Files loop.
void showTableFields();

// Reads the field names of the open table into a new LoadedTable at the
// front of loadedTables; false, with its message shown, on failure.
bool readFieldNames(TableHandle table, const char* path);

// Shows the table's field names and lets the user scroll them until Esc.
void browseFields(const LoadedTable& table);

// Paints up to seven names from firstShownField on, blanking the lines left.
void paintFieldList();

// Erases TableListBox if it shows a list (tableListShown): what every input
// that needs the space at the left does first.
void eraseFieldList();

#endif
