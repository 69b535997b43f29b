// Fuzz target: a data table file of any kind, worked through as a program
// does: opened shared and read (information, fields, every record and every
// stored field), then opened exclusively and changed (every field put, a
// record appended) and packed.  The file is a copy in the scratch folder.
#include "fuzz_scratch.h"
#include "fuzz_targets.h"

#include "table/table.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char kTableName[] = "fuzz.itb";

// Every field's name, NUL-terminated, and room for the value of any field
// (a logical field is read from two bytes).  Two fields may share a name,
// and the look-up by name may find either, so the room is that of the
// widest field of all.
struct Fields {
    std::vector<std::string> names;
    size_t room = 2;
};

Fields fields_of(TableHandle t, const TableInfo& info) {
    std::vector<FieldInfo> fields(info.fieldCount);
    Fields result;
    if (table_fields(t, fields.data()) != 0) return result;
    for (const FieldInfo& f : fields) {
        result.names.emplace_back(f.name, strnlen(f.name, sizeof f.name));
        result.room = std::max<size_t>(result.room, f.width);
    }
    return result;
}

// Records worth visiting: those the file holds, and a few past its end.
int32_t visit_limit(const TableInfo& info, size_t fileSize) {
    const size_t length = std::max<size_t>(info.recordLength, 1);
    const size_t held = fileSize > info.dataOffset ? (fileSize - info.dataOffset) / length : 0;
    return static_cast<int32_t>(std::min<size_t>(held + 4, 4096));
}

bool read_all(size_t fileSize) {
    TableHandle t = table_open(0, kTableName, TABLE_READONLY, 0);
    if (t == nullptr) return false;
    TableInfo info;
    if (table_info(t, &info) == 0) {
        const Fields fields = fields_of(t, info);
        // The read structure holds every stored field, types 1 and 3 at even
        // offsets: at most one byte of padding per field.
        std::vector<uint8_t> record(info.recordLength + info.fieldCount + 2u);
        std::vector<uint8_t> value(fields.room);
        const int32_t limit = visit_limit(info, fileSize);
        for (int32_t n = 0; n < limit && table_goto(t, 1, GOTO_FORWARD) == 0; ++n) {
            table_read(t, record.data());
            for (const std::string& name : fields.names) table_get_field(t, name.c_str(), value.data());
        }
        table_goto(t, 1, GOTO_FROM_END);
        table_goto(t, 1, GOTO_BACK);
    }
    table_close(t);
    return true;
}

void change_and_pack(const uint8_t* data, size_t size) {
    TableHandle t = table_open(0, kTableName, TABLE_READWRITE, 1);
    if (t == nullptr) return;
    TableInfo info;
    if (table_info(t, &info) != 0) {
        table_discard(t);
        return;
    }
    const Fields fields = fields_of(t, info);
    // Values to put: the input's own bytes, which hold every kind of text
    // and number a file holds.
    std::vector<uint8_t> value(fields.room, 0);
    std::copy(data, data + std::min(size, value.size()), value.begin());
    if (table_goto(t, 1, GOTO_RECORD) == 0)
        for (const std::string& name : fields.names) table_put_field(t, name.c_str(), value.data());
    // A record is appended after the last one the header counts, unless
    // the header counts more than the file holds: it would leave a gap.
    std::vector<uint8_t> record(info.recordLength + info.fieldCount + 2u);
    std::copy(data, data + std::min(size, record.size()), record.begin());
    if (table_append(t, record.data()) == 0) {
        if (info.recordsInFile < info.recordCount) fuzz_rule_broken("a table cut short takes no new record");
        for (const std::string& name : fields.names) table_put_field(t, name.c_str(), value.data());
    }
    const int packed = table_pack(t);
    if (packed == -3) return; // the handle is gone
    const int closed = table_close(t);
    // A pack that says it succeeded left a table the engine opens again.
    if (packed == 0 && closed == 0) {
        TableHandle again = table_open(0, kTableName, TABLE_READONLY, 0);
        if (again == nullptr) fuzz_rule_broken("a packed table opens again");
        table_close(again);
    }
}

} // namespace

bool fuzz_table(const uint8_t* data, size_t size) {
    fuzz_scratch_enter();
    fuzz_scratch_write(kTableName, data, size);
    table_reset_engine_state();
    access_set_codes(0xFFFF, 0xFFFF);
    const bool opened = read_all(size);
    table_reset_engine_state();
    access_set_codes(0xFFFF, 0xFFFF);
    change_and_pack(data, size);
    table_reset_engine_state();
    fuzz_scratch_clear();
    return opened;
}
