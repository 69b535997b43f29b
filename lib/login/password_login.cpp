// The password-file log-in.
#include "login/password_login.h"

#include "table/table.h"
#include "util/ascii_case.h"

#include <cstring>

namespace {

// Checks a user name and password against the records of a password file and makes the matching
// record's access codes current. password_login opens the table read-only, walks its records in
// order and hands each live one to compare_record, which cuts the fields out of the raw bytes and
// compares them as text. Only a match reaches access_set_codes; the first one ends the walk.
enum : int { LOGIN_OK = 0, LOGIN_REFUSED = 1, LOGIN_FAILED = -1 };

// Texts are equal when they agree with lower case taken as upper case and
// the rest of the longer one holds only codes up to 32.
bool texts_match(const char* a, size_t aLength, const char* b, size_t bLength) {
    size_t common = aLength < bLength ? aLength : bLength;
    for (size_t i = 0; i < common; ++i)
        if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
    const char* rest = aLength > bLength ? a : b;
    size_t restLength = aLength > bLength ? aLength : bLength;
    for (size_t i = common; i < restLength; ++i)
        if (static_cast<unsigned char>(rest[i]) > 32) return false;
    return true;
}

// The bytes of a stored field within a record of `recordLength` bytes,
// clamped to the record.
struct FieldBytes {
    const uint8_t* data = nullptr;
    uint16_t width = 0;
};

FieldBytes field_bytes(const uint8_t* record, uint16_t recordLength, const TableField* field) {
    FieldBytes bytes;
    if (field->offset >= recordLength) return bytes;
    // The check above keeps this subtraction positive. For a record of 20 bytes, a field at offset
    // 15 with width 10 is cut to 5 bytes.
    uint32_t room = recordLength - field->offset;
    bytes.data = record + field->offset;
    bytes.width = static_cast<uint16_t>(field->width < room ? field->width : room);
    return bytes;
}

bool field_text_matches(const FieldBytes& bytes, const char* text) {
    const char* stored = reinterpret_cast<const char*>(bytes.data);
    // A text that fills its field has no NUL after it, so the search stops at the field's width.
    size_t length = bytes.data ? strnlen(stored, bytes.width) : 0;
    return texts_match(stored, length, text, std::strlen(text));
}

int compare_record(TableHandle table, const uint8_t* record, uint16_t recordLength, const char* userName,
                   const char* password) {
    const TableField* user = table_find_field(table, "U");
    const TableField* pass = user ? table_find_field(table, "P") : nullptr;
    if (!user || !pass) return LOGIN_FAILED;
    if (!field_text_matches(field_bytes(record, recordLength, user), userName) ||
        !field_text_matches(field_bytes(record, recordLength, pass), password))
        return LOGIN_REFUSED;
    // Looked up only once name and password match, so a record that does not match is refused
    // without these fields being needed.
    const TableField* read = table_find_field(table, "READ");
    const TableField* write = read ? table_find_field(table, "WRITE") : nullptr;
    if (!read || !write) return LOGIN_FAILED;
    FieldBytes readBytes = field_bytes(record, recordLength, read);
    FieldBytes writeBytes = field_bytes(record, recordLength, write);
    uint16_t readCodes = stored_codes(readBytes.data, readBytes.width);
    uint16_t writeCodes = stored_codes(writeBytes.data, writeBytes.width);
    // Set as stored, empty sets included: a user without codes must not
    // keep the full codes the log-in ran with.
    access_set_codes(readCodes, writeCodes);
    return LOGIN_OK;
}

} // namespace

uint16_t stored_codes(const uint8_t* field, uint16_t width) {
    if (!field || width == 0) return 0;
    uint16_t codes = field[0];
    // Bytes 0x05 and 0x80 give 0x8005. A one-byte field leaves the high byte zero.
    if (width >= 2) codes = static_cast<uint16_t>(codes | (field[1] << 8));
    return codes;
}

// The inverse of stored_codes: a one-byte field drops the high byte, and bytes after the second
// stay untouched.
void store_codes(uint8_t* field, uint16_t width, uint16_t codes) {
    if (width >= 1) field[0] = static_cast<uint8_t>(codes & 0xFF);
    if (width >= 2) field[1] = static_cast<uint8_t>(codes >> 8);
}

// A password file cut short is refused as any damaged one.
int password_login(const char* userName, const char* password, const char* fileName) {
    TableHandle table = table_open_whole(TABLE_KIND_PASSWORD, fileName, TABLE_READONLY, 0);
    if (!table) return LOGIN_FAILED;
    int result = LOGIN_REFUSED;
    TableInfo info{};
    if (table_info(table, &info) != 0)
        result = LOGIN_FAILED;
    else
        for (int32_t n = 1; n <= info.recordCount; ++n) {
            int moved = table_goto(table, n, GOTO_RECORD);
            if (moved != 0) {
                if (moved < 0) result = LOGIN_FAILED;
                break;
            }
            const uint8_t* record = table_record_data(table);
            if (!record) {
                result = LOGIN_FAILED;
                break;
            }
            if (info.recordLength == 0 || record[0] != 0) continue;
            result = compare_record(table, record, info.recordLength, userName, password);
            if (result == LOGIN_OK) break;
        }
    if (table_discard(table) != 0) result = LOGIN_FAILED;
    return result;
}
