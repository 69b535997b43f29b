// --csv and --json: the live records (all with --deleted), one line each,
// with a column for each stored field the user may read.  Virtual fields
// (their values come from expressions the environment evaluates), fields
// closed to the user's read codes and the passwords of a password file
// (its field "P", unless --passwords) are left out, each kind named in one
// line on standard error.
#include "kovadump.h"
#include "output.h"
#include "text.h"
#include "values.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

const char* const MARK_FIELD = "#MARK";
const char* const PASSWORD_FIELD = "P";

struct Column {
    const TableField* field;
    std::string header; // the name as a CSV field, or as a JSON key with its colon
};

struct Selection {
    std::vector<Column> columns;
    const TableField* mark = nullptr; // the stored deletion mark, when the table has one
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

// The fields asked for, in order: --fields-only's names, or every field;
// the mark only when named or with --deleted (then first).
bool fields_asked(const OpenTable& open, const Options& options, const TableField* mark, const char* name,
                  std::vector<const TableField*>& asked) {
    if (options.onlyGiven) {
        for (const std::string& wanted : options.onlyFields) {
            const TableField* field = table_find_field(open.table, wanted.c_str());
            if (field == nullptr) {
                complain_about(name, wanted + ": " + table_error_text(TE_UNDEFINED_NAME));
                return false;
            }
            if (std::find(asked.begin(), asked.end(), field) == asked.end()) asked.push_back(field);
        }
    } else {
        for (int i = 0; const TableField* field = table_field_at(open.table, i); ++i)
            if (field != mark) asked.push_back(field);
    }
    if (options.deleted && mark && std::find(asked.begin(), asked.end(), mark) == asked.end())
        asked.insert(asked.begin(), mark);
    return true;
}

bool select_columns(const OpenTable& open, const Options& options, const char* name, Selection& selection) {
    TableInfo info{};
    table_info(open.table, &info);
    selection.mark = find_mark(open.table, info.recordLength);
    std::vector<const TableField*> asked;
    if (!fields_asked(open, options, selection.mark, name, asked)) return false;
    const uint16_t readCodes = access_read_codes(0);
    const bool json = options.mode == Mode::Json;
    // The field the log-in compares passwords with.
    const TableField* password = (table_kind_byte(open.table) & TABLE_KIND_MASK) == TABLE_KIND_PASSWORD
                                     ? table_find_field(open.table, PASSWORD_FIELD)
                                     : nullptr;
    for (const TableField* field : asked) {
        const int type = field->typeByte & FIELD_TYPE_MASK;
        if (field == password && !options.passwords)
            selection.passwordFields.push_back(field_name(*field));
        else if (field->typeByte & FIELD_VIRTUAL)
            selection.virtualFields.push_back(field_name(*field));
        else if (type < FIELD_NUMBER || type > FIELD_STRING)
            selection.unknownTypes.push_back(field_name(*field));
        else if ((readCodes & field->readCodes) == 0)
            selection.closedFields.push_back(field_name(*field));
        else
            selection.columns.push_back(
                {field, json ? json_string(field_name(*field)) + ":" : csv_field(shown(field_name(*field)))});
    }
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
        write_csv_value(*selection.columns[i].field, record);
    }
    out_text("\r\n");
}

void write_json_record(const Selection& selection, const uint8_t* record) {
    out_char('{');
    for (size_t i = 0; i < selection.columns.size(); ++i) {
        if (i > 0) out_char(',');
        out_text(selection.columns[i].header);
        write_json_value(*selection.columns[i].field, record);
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
