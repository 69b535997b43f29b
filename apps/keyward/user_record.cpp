// Reading and storing the fields of the password file's records.
#include "user_record.h"

#include "input.h"
#include "password_login.h"

#include <cstring>
#include <vector>

namespace {

// A zeroed buffer one byte wider than the field, so that a text read whole
// is always terminated.
int field_buffer(TableHandle table, const char* field, std::vector<uint8_t>& buffer)
{
    const TableField* descriptor = table_find_field(table, field);
    if (!descriptor)
        return -1;
    buffer.assign(static_cast<size_t>(descriptor->width) + 1, 0);
    return 0;
}

// The current record's bytes, or null when there is none or it has no
// bytes at all (a record without the "#MARK" byte).
uint8_t* record_bytes(TableHandle table)
{
    TableInfo info {};
    if (table_info(table, &info) != 0 || info.recordLength == 0)
        return nullptr;
    return table_record_data(table);
}

}  // namespace

int32_t record_count(TableHandle table)
{
    TableInfo info {};
    if (table_info(table, &info) != 0)
        return -1;
    return info.recordCount;
}

bool record_is_live(TableHandle table)
{
    const uint8_t* record = record_bytes(table);
    return record && record[0] == 0;
}

int mark_deleted(TableHandle table)
{
    uint8_t* record = record_bytes(table);
    if (!record)
        return -1;
    record[0] = 1;
    return table_set_record_modified(table);
}

int get_text(TableHandle table, const char* field, std::string& text)
{
    std::vector<uint8_t> buffer;
    if (field_buffer(table, field, buffer) != 0 || table_get_field(table, field, buffer.data()) != 0)
        return -1;
    text.assign(reinterpret_cast<const char*>(buffer.data()));
    return 0;
}

int put_text(TableHandle table, const char* field, const char* text)
{
    std::vector<uint8_t> buffer;
    if (field_buffer(table, field, buffer) != 0)
        return -1;
    size_t length = std::strlen(text);
    if (length > buffer.size() - 1)
        length = buffer.size() - 1;
    std::memcpy(buffer.data(), text, length);
    int result = table_put_field(table, field, buffer.data());
    wipe(buffer.data(), buffer.size());   // may have held a password
    return result;
}

int get_codes(TableHandle table, const char* field, uint16_t& codes)
{
    std::vector<uint8_t> buffer;
    if (field_buffer(table, field, buffer) != 0 || table_get_field(table, field, buffer.data()) != 0)
        return -1;
    codes = stored_codes(buffer.data(), static_cast<uint16_t>(buffer.size() - 1));
    return 0;
}

int put_codes(TableHandle table, const char* field, uint16_t codes)
{
    std::vector<uint8_t> buffer;
    if (field_buffer(table, field, buffer) != 0)
        return -1;
    store_codes(buffer.data(), static_cast<uint16_t>(buffer.size() - 1), codes);
    return table_put_field(table, field, buffer.data());
}

int find_user(TableHandle table, const char* name)
{
    int32_t count = record_count(table);
    if (count < 0)
        return -1;
    for (int32_t n = 1; n <= count; ++n) {
        int moved = table_goto(table, n, GOTO_RECORD);
        if (moved < 0)
            return -1;
        if (moved > 0)
            break;
        if (!record_is_live(table))
            continue;
        std::string stored;
        if (get_text(table, "U", stored) != 0)
            return -1;
        if (stored == name)
            return 0;
    }
    return 1;
}
