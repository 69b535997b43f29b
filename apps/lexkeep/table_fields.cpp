// Field names of a data table: the Table Name input, reading the names
// once per table, and the scrolling list in TableListBox.
#include "table_fields.h"

#include "dialogue.h"
#include "dictionary.h"
#include "help.h"
#include "screen_areas.h"

#include "screen/keys.h"
#include "util/ascii_case.h"
#include "util/file_name.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

enum : int {
    FIELD_NAME_COLUMN = 2, // column offset of a name in TableListBox
    LABEL_ROOM = 15,       // label characters between the box's corners
};

const LoadedTable* findLoadedTable(const std::string& path) {
    for (const LoadedTable& table : tableFieldsState().loadedTables)
        if (ascii_equal_ignoring_case(table.name, path)) return &table;
    return nullptr;
}

// The label in the box's top border: the whole name when it fits between
// the corners, else the name without its folder, which always fits (8.3).
std::string labelOf(const std::string& name) {
    if (name.size() <= LABEL_ROOM) return name;
    return file_name_last_part(name).substr(0, LABEL_ROOM);
}

// The typed name as a table path with the default extension; empty when
// the name would stand for another file once cut to 8.3.
std::string tablePath(const char* typed) {
    while (isWhiteSpace(static_cast<unsigned char>(*typed))) ++typed;
    if (!file_name_kept_whole(typed)) return std::string();
    char path[FILE_NAME_MAX + 1];
    build_file_name(path, FILE_NAME_DEFAULT_EXTENSION, typed, "itb");
    return path;
}

// Moves the first shown field by up to `step` fields (negative: back),
// stopping at the first and the last; whether it moved.
bool scrollFields(int step) {
    size_t count = tableFieldsState().shownTable->fields.size();
    if (count == 0) return false;
    long target = static_cast<long>(tableFieldsState().firstShownField) + step;
    target = std::clamp(target, 0L, static_cast<long>(count) - 1);
    if (static_cast<size_t>(target) == tableFieldsState().firstShownField) return false;
    tableFieldsState().firstShownField = static_cast<size_t>(target);
    return true;
}

} // namespace

void table_fields_reset() { tableFieldsState() = TableFieldsState(); }

void showTableFields() {
    DialogueState& dlg = dialogue();
    eraseFieldList();
    drawArea(FileNameBox, AREA_BOXED);
    for (;;) {
        if (promptField(dlg.tableNameBuffer, FileNameBox, TABLE_NAME_BUFFER_SIZE - 1, "Table Name") == FABORT) return;
        std::string path = tablePath(dlg.tableNameBuffer);
        if (path.empty()) {
            showMessage("Invalid file name");
            continue;
        }
        if (const LoadedTable* loaded = findLoadedTable(path)) {
            browseFields(*loaded);
            return;
        }
        TableHandle table = table_open_listed(path.c_str());
        if (table == nullptr) {
            showMessage("Failed to open the table");
            continue;
        }
        bool read = readFieldNames(table, path.c_str());
        table_close_listed(table);
        if (read) {
            browseFields(tableFieldsState().loadedTables.front());
            return;
        }
    }
}

bool readFieldNames(TableHandle table, const char* path) {
    TableInfo info;
    if (table_info(table, &info) != 0) {
        showMessage("Can't access table information");
        return false;
    }
    std::vector<FieldInfo> records;
    try {
        records.resize(std::max<size_t>(info.fieldCount, 1));
    } catch (const std::bad_alloc&) {
        showMessage("Insufficient memory");
        return false;
    }
    if (table_fields(table, records.data()) != 0) {
        showMessage("Can't access field information");
        return false;
    }
    LoadedTable loaded;
    for (char c : std::string(path)) loaded.name += static_cast<char>(ascii_upper(c));
    // The first field is the record's deletion mark.
    for (size_t i = 1; i < info.fieldCount; ++i) {
        const char* name = records[i].name;
        FieldName field{std::string(name, strnlen(name, sizeof records[i].name))};
        std::transform(field.name.begin(), field.name.end(), field.name.begin(),
                       [](char c) { return static_cast<char>(ascii_lower(c)); });
        loaded.fields.push_back(std::move(field));
    }
    tableFieldsState().loadedTables.push_front(std::move(loaded));
    return true;
}

void browseFields(const LoadedTable& table) {
    DialogueState& dlg = dialogue();
    clearMessage(); // the fields are shown: an earlier message no longer applies
    tableFieldsState().shownTable = &table;
    tableFieldsState().firstShownField = 0;
    drawArea(TableListBox, AREA_BOXED);
    showLabel(TableListBox, labelOf(table.name).c_str(), false);
    paintFieldList();
    dlg.tableListShown = true;
    dlg.helpContext = HELP_FIELD_LIST;
    for (;;) {
        bool moved = false;
        switch (readKeyWithoutEcho()) {
        case FDOWN: moved = scrollFields(1); break;
        case FUP: moved = scrollFields(-1); break;
        case FSDOWN: moved = scrollFields(FIELD_LIST_LINES); break;
        case FSUP: moved = scrollFields(-FIELD_LIST_LINES); break;
        case FHELP: showHelp(TOPIC_FIELD_LIST); break;
        case FABORT: clearMessage(); return;
        default: break;
        }
        if (moved) paintFieldList();
    }
}

void eraseFieldList() {
    DialogueState& dlg = dialogue();
    if (!dlg.tableListShown) return;
    drawArea(TableListBox, AREA_ERASE);
    dlg.tableListShown = false;
}

void paintFieldList() {
    drawArea(TableListBox, AREA_SELECT);
    const std::vector<FieldName>& fields = tableFieldsState().shownTable->fields;
    for (int line = 1; line <= FIELD_LIST_LINES; ++line) {
        size_t index = tableFieldsState().firstShownField + static_cast<size_t>(line - 1);
        const char* name = index < fields.size() ? fields[index].name.c_str() : nullptr;
        writeInArea(TableListBox, line, FIELD_NAME_COLUMN, name, true, 0);
    }
}
