// Reading and storing the fields of the password file's records.
#include "user_record.h"

#include "login/line_input.h"
#include "login/password_login.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A zeroed buffer one byte wider than the field, so that a text read whole
// is always terminated.  Returns the field's descriptor, null when there is
// no such field.
const TableField* field_buffer(TableHandle table, const char* field, std::vector<uint8_t>& buffer) {
    const TableField* descriptor = table_find_field(table, field);
    if (descriptor) buffer.assign(static_cast<size_t>(descriptor->width) + 1, 0);
    return descriptor;
}

// The current record's bytes, or null when there is none or it has no
// bytes at all (a record without the "#MARK" byte).
uint8_t* record_bytes(TableHandle table, uint16_t* length = nullptr) {
    TableInfo info{};
    if (table_info(table, &info) != 0 || info.recordLength == 0) return nullptr;
    if (length) *length = info.recordLength;
    return table_record_data(table);
}

// Fills `buffer` with the stored field's bytes as the current record holds
// them (read directly, so no read right is needed to change a field).
void copy_stored_field(TableHandle table, const TableField& field, std::vector<uint8_t>& buffer) {
    uint16_t length = 0;
    const uint8_t* record = record_bytes(table, &length);
    if ((field.typeByte & FIELD_VIRTUAL) || !record || field.offset >= length) return;
    size_t count = std::min<size_t>({field.width, length - field.offset, buffer.size()});
    std::memcpy(buffer.data(), record + field.offset, count);
}

} // namespace

int32_t record_count(TableHandle table) {
    TableInfo info{};
    if (table_info(table, &info) != 0) return -1;
    return info.recordCount;
}

bool record_is_live(TableHandle table) {
    const uint8_t* record = record_bytes(table);
    return record && record[0] == 0;
}

int mark_deleted(TableHandle table) {
    uint8_t* record = record_bytes(table);
    if (!record) return -1;
    record[0] = 1;
    return table_set_record_modified(table);
}

int get_text(TableHandle table, const char* field, std::string& text) {
    std::vector<uint8_t> buffer;
    if (!field_buffer(table, field, buffer) || table_get_field(table, field, buffer.data()) != 0) return -1;
    text.assign(reinterpret_cast<const char*>(buffer.data()));
    return 0;
}

int put_text(TableHandle table, const char* field, const char* text) {
    std::vector<uint8_t> buffer;
    if (!field_buffer(table, field, buffer)) return -1;
    size_t length = std::strlen(text);
    if (length > buffer.size() - 1) length = buffer.size() - 1;
    std::memcpy(buffer.data(), text, length);
    int result = table_put_field(table, field, buffer.data());
    wipe(buffer.data(), buffer.size()); // may have held a password
    return result;
}

int get_codes(TableHandle table, const char* field, uint16_t& codes) {
    std::vector<uint8_t> buffer;
    if (!field_buffer(table, field, buffer) || table_get_field(table, field, buffer.data()) != 0) return -1;
    codes = stored_codes(buffer.data(), static_cast<uint16_t>(buffer.size() - 1));
    return 0;
}

int put_codes(TableHandle table, const char* field, uint16_t codes) {
    std::vector<uint8_t> buffer;
    const TableField* descriptor = field_buffer(table, field, buffer);
    if (!descriptor) return -1;
    copy_stored_field(table, *descriptor, buffer); // a wider field keeps its other bytes
    store_codes(buffer.data(), static_cast<uint16_t>(buffer.size() - 1), codes);
    return table_put_field(table, field, buffer.data());
}

int find_user(TableHandle table, const char* name) {
    int32_t count = record_count(table);
    if (count < 0) return -1;
    for (int32_t n = 1; n <= count; ++n) {
        int moved = table_goto(table, n, GOTO_RECORD);
        if (moved < 0) return -1;
        if (moved > 0) break;
        if (!record_is_live(table)) continue;
        std::string stored;
        if (get_text(table, "U", stored) != 0) return -1;
        if (stored == name) return 0;
    }
    return 1;
}
