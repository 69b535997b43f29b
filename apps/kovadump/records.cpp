// --csv and --json: the live records (all with --deleted), one line each,
// with a column for each stored field the user may read.  Virtual fields
// (their values come from expressions the environment evaluates), fields
// closed to the user's read codes and the passwords of a password file
// (its field "P", unless --passwords) are left out, each kind named in one
// line on standard error.  A dictionary's records (dictionary.h) are its
// terms and definitions, unless --raw asks for its fields.
#include "dictionary.h"
#include "kovadump.h"
#include "output.h"
#include "text.h"
#include "values.h"

#include "platform/dos_file.h"
#include "util/ascii_case.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

const char* const MARK_FIELD = "#MARK";
const char* const PASSWORD_FIELD = "P";

// What a column holds: a field's value, or the term or the definition of
// a dictionary's record (from its fields TERMLEN and TEXT).
enum class Value { Field, Term, Definition };

struct Column {
    const TableField* field; // the field; TEXT for the term and the definition
    Value value = Value::Field;
    std::string name;
    std::string header = {}; // the name as a CSV field, or as a JSON key with its colon
};

struct Selection {
    std::vector<Column> columns;
    const TableField* mark = nullptr; // the stored deletion mark, when the table has one
    DictionaryLayout dictionary;      // when the records are exported as terms and definitions
    std::vector<std::string> virtualFields, closedFields, unknownTypes, passwordFields;
};

std::string field_name(const TableField& field) { return text_utf8(field.name, sizeof field.name); }

// The deletion mark: a stored field "#MARK" inside the record.  A table
// without one has no deleted records (its first byte is data).
const TableField* find_mark(TableHandle table, uint16_t recordLength) {
    const TableField* mark = table_find_field(table, MARK_FIELD);
    if (mark == nullptr || (mark->typeByte & FIELD_VIRTUAL) || mark->width == 0 || mark->offset >= recordLength)
        return nullptr;
    return mark;
}

// The column of a name: a field of the table, or for a dictionary TERM and
// DEFINITION (its mark stays a field).  False when there is none.
bool column_named(const OpenTable& open, const Selection& selection, const std::string& wanted, Column& column) {
    if (selection.dictionary.text) {
        for (Value value : {Value::Term, Value::Definition})
            if (ascii_equal_ignoring_case(wanted, dictionary_column_name(value == Value::Term))) {
                column = {selection.dictionary.text, value, dictionary_column_name(value == Value::Term)};
                return true;
            }
        if (!selection.mark || !ascii_equal_ignoring_case(wanted, MARK_FIELD)) return false;
    }
    const TableField* field = table_find_field(open.table, wanted.c_str());
    if (field) column = {field, Value::Field, field_name(*field)};
    return field != nullptr;
}

// The columns asked for, in order: --fields-only's names, or every field
// (a dictionary's term and definition); the mark only when named or with
// --deleted (then first).
bool columns_asked(const OpenTable& open, const Options& options, const Selection& selection, const char* name,
                   std::vector<Column>& asked) {
    auto has = [&](const Column& c) {
        return std::any_of(asked.begin(), asked.end(),
                           [&](const Column& a) { return a.field == c.field && a.value == c.value; });
    };
    if (options.onlyGiven) {
        for (const std::string& wanted : options.onlyFields) {
            Column column{nullptr, Value::Field, ""};
            if (!column_named(open, selection, wanted, column)) {
                complain_about(name, wanted + ": " + table_error_text(TE_UNDEFINED_NAME));
                return false;
            }
            if (!has(column)) asked.push_back(column);
        }
    } else if (selection.dictionary.text) {
        for (bool term : {true, false})
            asked.push_back(
                {selection.dictionary.text, term ? Value::Term : Value::Definition, dictionary_column_name(term)});
    } else {
        for (int i = 0; const TableField* field = table_field_at(open.table, i); ++i)
            if (field != selection.mark) asked.push_back({field, Value::Field, field_name(*field)});
    }
    const Column mark{selection.mark, Value::Field, MARK_FIELD};
    if (options.deleted && selection.mark && !has(mark)) asked.insert(asked.begin(), mark);
    return true;
}

// The user may read the column: its field, and for the term and the
// definition both fields of the dictionary's text.
bool readable(const Column& column, const DictionaryLayout& dictionary, uint16_t readCodes) {
    if ((readCodes & column.field->readCodes) == 0) return false;
    return column.value == Value::Field || (readCodes & dictionary.termLength->readCodes) != 0;
}

// The header of each column.  JSON keys are made distinct: a field whose
// name an earlier one has becomes NAME_2 (or NAME_3 and on, passing over
// the names of other fields), so that no value hides another.
void name_columns(std::vector<Column>& columns, bool json) {
    std::vector<std::string> names, keys;
    for (const Column& column : columns) names.push_back(column.name);
    auto taken = [&](const std::string& key) {
        return std::find(keys.begin(), keys.end(), key) != keys.end() ||
               std::find(names.begin(), names.end(), key) != names.end();
    };
    for (Column& column : columns) {
        std::string key = column.name;
        const bool repeated = std::find(keys.begin(), keys.end(), key) != keys.end();
        for (int n = 2; json && repeated && taken(key); ++n) key = column.name + "_" + std::to_string(n);
        keys.push_back(key);
        column.header = json ? json_string(key) + ":" : csv_field(shown(key));
    }
}

bool select_columns(const OpenTable& open, const Options& options, const char* name, Selection& selection) {
    TableInfo info{};
    table_info(open.table, &info);
    selection.mark = find_mark(open.table, info.recordLength);
    if (!options.raw) find_dictionary_layout(open.table, selection.dictionary);
    std::vector<Column> asked;
    if (!columns_asked(open, options, selection, name, asked)) return false;
    const uint16_t readCodes = access_read_codes(0);
    // The field the log-in compares passwords with.
    const TableField* password = (table_kind_byte(open.table) & TABLE_KIND_MASK) == TABLE_KIND_PASSWORD
                                     ? table_find_field(open.table, PASSWORD_FIELD)
                                     : nullptr;
    for (const Column& column : asked) {
        const TableField* field = column.field;
        const int type = field->typeByte & FIELD_TYPE_MASK;
        if (field == password && !options.passwords)
            selection.passwordFields.push_back(column.name);
        else if (field->typeByte & FIELD_VIRTUAL)
            selection.virtualFields.push_back(column.name);
        else if (type < FIELD_NUMBER || type > FIELD_STRING)
            selection.unknownTypes.push_back(column.name);
        else if (!readable(column, selection.dictionary, readCodes))
            selection.closedFields.push_back(column.name);
        else
            selection.columns.push_back(column);
    }
    name_columns(selection.columns, options.mode == Mode::Json);
    return true;
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& n : names) text += (text.empty() ? "" : ", ") + n;
    return text;
}

void note_left_out(const char* name, const Selection& selection) {
    if (!selection.passwordFields.empty())
        complain_about(name, "passwords left out: " + joined(selection.passwordFields) +
                                 " (--passwords shows them to a user with all sixteen read codes)");
    if (!selection.virtualFields.empty())
        complain_about(name,
                       "virtual fields left out (the environment computes them): " + joined(selection.virtualFields));
    if (!selection.unknownTypes.empty())
        complain_about(name, std::string(table_error_text(TE_UNRECOGNIZED_TYPE)) +
                                 ", fields left out: " + joined(selection.unknownTypes));
    if (!selection.closedFields.empty())
        complain_about(name, "fields you may not read left out: " + joined(selection.closedFields));
}

void write_column(const Selection& selection, const Column& column, const uint8_t* record, bool json) {
    if (column.value == Value::Field) {
        if (json)
            write_json_value(*column.field, record);
        else
            write_csv_value(*column.field, record);
        return;
    }
    const TextSpan text = column.value == Value::Term ? dictionary_term(selection.dictionary, record)
                                                      : dictionary_definition(selection.dictionary, record);
    if (json)
        write_json_text(text.bytes, text.length);
    else
        write_csv_text(text.bytes, text.length);
}

void write_csv_header(const Selection& selection) {
    for (size_t i = 0; i < selection.columns.size(); ++i) {
        if (i > 0) out_char(',');
        out_text(selection.columns[i].header);
    }
    out_text("\r\n");
}

void write_csv_record(const Selection& selection, const uint8_t* record) {
    for (size_t i = 0; i < selection.columns.size(); ++i) {
        if (i > 0) out_char(',');
        write_column(selection, selection.columns[i], record, false);
    }
    out_text("\r\n");
}

void write_json_record(const Selection& selection, const uint8_t* record) {
    out_char('{');
    for (size_t i = 0; i < selection.columns.size(); ++i) {
        if (i > 0) out_char(',');
        out_text(selection.columns[i].header);
        write_column(selection, selection.columns[i], record, true);
    }
    out_text("}\n");
}

// Every record in the file in order; false (after a message) when one
// cannot be read, or when the table is cut short: the records in the file
// are written, then one line says how many are missing.
bool write_records(const OpenTable& open, const Options& options, const char* name, const Selection& selection) {
    TableInfo info{};
    table_info(open.table, &info);
    const bool json = options.mode == Mode::Json;
    for (int32_t n = 1; n <= info.recordsInFile; ++n) {
        const uint8_t* record = table_goto(open.table, n, GOTO_RECORD) == 0 ? table_record_data(open.table) : nullptr;
        if (record == nullptr) {
            complain_about(name, "record " + std::to_string(n) + ": " + table_error_text(table_error(0)));
            return false;
        }
        if (!options.deleted && selection.mark && record[selection.mark->offset] != 0) continue;
        if (json)
            write_json_record(selection, record);
        else
            write_csv_record(selection, record);
    }
    if (info.recordsInFile == info.recordCount) return true;
    complain_about(name,
                   cut_short_text(info) + ", " + std::to_string(info.recordCount - info.recordsInFile) + " missing");
    return false;
}

// --passwords shows the passwords of the file the user logged in against
// alone: the operator of another password file (anybody may make one)
// holds every code there but is no user of this installation.
bool passwords_may_be_shown(const OpenTable& open, const Options& options, const char* name) {
    if (!options.passwords || (table_kind_byte(open.table) & TABLE_KIND_MASK) != TABLE_KIND_PASSWORD) return true;
    if (dos_same_file(open.path.c_str(), log_in_file(options)) == 1) return true;
    complain_about(name, std::string("--passwords refused: it is not the password file ") + log_in_file(options) +
                             " that " + options.user + " logged in against");
    return false;
}

} // namespace

int export_records(const char* name, const Options& options) {
    OpenTable open;
    OpenFailure failure = open_table(name, open);
    if (failure != OpenFailure::None) {
        complain_about(name, open_failure_text(failure, name));
        return EXIT_NOT_SHOWN;
    }
    Selection selection;
    int status = EXIT_NOT_SHOWN;
    if (!passwords_may_be_shown(open, options, name)) {
        close_table(open);
        return status;
    }
    if (select_columns(open, options, name, selection)) {
        note_left_out(name, selection);
        if (selection.columns.empty()) {
            complain_about(name, selection.closedFields.empty() ? "no stored field to show"
                                                                : table_error_text(TE_ACCESS_DENIED));
        } else {
            if (options.mode == Mode::Csv) write_csv_header(selection);
            if (write_records(open, options, name, selection)) status = EXIT_SHOWN;
        }
    }
    close_table(open);
    return status;
}
