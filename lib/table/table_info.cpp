// Table and field information, field look-up by name, and the header
// access used for the password file's customized security.
#include "table/table_internal.h"

#include "util/ascii_case.h"

#include <cstring>

namespace {

// Compares as unsigned, so bytes above 127 count as text whether or not char is signed. An empty
// string passes.
bool only_blanks(const char* s) {
    for (; *s != 0; ++s)
        if (static_cast<unsigned char>(*s) > 32) return false;
    return true;
}

// Equal when the names match with lower-case letters taken as upper case
// and what remains of the longer one is blanks or control characters.
bool names_match(const char* fieldName, const char* name) {
    while (*fieldName != 0 && *name != 0) {
        if (ascii_upper(*fieldName) != ascii_upper(*name)) return false;
        ++fieldName;
        ++name;
    }
    // At least one name is used up here, so its check passes at once and the other's tail decides:
    // "Total" matches "TOTAL  " but not "TOTALS".
    return only_blanks(fieldName) && only_blanks(name);
}

// Zero-fills first, so a short text ends in NULs; a text that fills all of `room` is left without
// a terminator.
void copy_text(char* out, size_t room, const uint8_t* text, size_t limit) {
    std::memset(out, 0, room);
    for (size_t i = 0; i < room && i < limit && text[i] != 0; ++i) out[i] = static_cast<char>(text[i]);
}

} // namespace

int table_info(TableHandle t, TableInfo* info) {
    if (!table_kind_ok(t)) return -1;
    // Must come before the counts and the update date are read: a shared table's may have been
    // changed by another program.
    if (header_refresh(t) != 0) return -1;
    const EngineState& e = engine();
    *info = TableInfo{};
    // Borrowed from the control block, so it is valid only while the table stays open.
    info->fileName = t->fileName.c_str();
    info->recordCount = counted_records(t);
    const int32_t inFile = records_in_file(t);
    // With a header count of 100 and 60 records in the file this gives 60; with all 100 there and
    // a new record pending it gives 101, the same as recordCount.
    info->recordsInFile = inFile < record_count(t) ? inFile : info->recordCount;
    info->readableCodes = engine().readCodes & table_read_codes(t);
    info->writableCodes = e.writeCodes & table_write_codes(t);
    info->recordLength = static_cast<uint16_t>(record_length(t));
    info->dataOffset = static_cast<uint16_t>(data_offset(t));
    info->indexCount = 0;
    info->fieldCount = t->header[HDR_FIELD_COUNT];
    info->exclusive = is_exclusive(t) ? 1 : 0;
    info->exclusiveOnly = t->header[HDR_EXCLUSIVE_ONLY];
    // The header's key is tested first, so a table without one reports 1 even when its kind byte
    // has the customized security bit.
    if (t->header[HDR_SCRAMBLE_KEY] == 0)
        info->securityLevel = 1;
    else
        info->securityLevel = (t->kindByte & TABLE_CUSTOM_SECURITY) ? 0 : 2;
    std::memcpy(info->updateDate, t->header + HDR_UPDATE_DATE, DATE_SIZE);
    std::memcpy(info->createDate, t->header + HDR_CREATE_DATE, DATE_SIZE);
    std::memcpy(info->tableName, t->tableName, sizeof info->tableName);
    return 0;
}

// The caller provides room for one entry per field; nothing here checks the size of the array.
int table_fields(TableHandle t, FieldInfo* fields) {
    if (!table_kind_ok(t)) return -1;
    const EngineState& e = engine();
    for (size_t i = 0; i < t->fields.size(); ++i) {
        const TableField& f = t->fields[i];
        FieldInfo& out = fields[i];
        out.picture = f.picture;
        out.expression = f.expression;
        out.readableCodes = engine().readCodes & f.readCodes;
        out.writableCodes = e.writeCodes & f.writeCodes;
        out.width = f.width;
        // Clears bits 4 to 6 and keeps the rest: 0x93 becomes 0x83.
        out.type = static_cast<uint8_t>(f.typeByte & ~0x70);
        std::memcpy(out.name, f.name, sizeof out.name);
        std::memset(out.description, 0, sizeof out.description);
        if (t->descriptionAt[i] >= 0)
            copy_text(out.description, DESCRIPTION_MAX, t->descriptors.data() + t->descriptionAt[i], DESCRIPTION_SLOT);
    }
    return 0;
}

// Starts at the field found last, which makes look-ups in field order cheap. With 5 fields and the
// cursor at 3, the order is 3, 4, 2, 1, 0. If two fields match, the cursor therefore decides which
// is returned.
const TableField* table_find_field(TableHandle t, const char* name) {
    if (!table_kind_ok(t)) return nullptr;
    const size_t count = t->fields.size();
    if (name != nullptr && count > 0) {
        size_t start = t->fieldCursor < count ? t->fieldCursor : 0;
        for (size_t i = start; i < count; ++i) {
            if (names_match(t->fields[i].name, name)) {
                t->fieldCursor = i;
                return &t->fields[i];
            }
        }
        // The test decrements an unsigned index: the loop begins at start - 1, ends after 0, and
        // does not run when start is 0.
        for (size_t i = start; i-- > 0;) {
            if (names_match(t->fields[i].name, name)) {
                t->fieldCursor = i;
                return &t->fields[i];
            }
        }
    }
    fail(TE_UNDEFINED_NAME);
    return nullptr;
}

// Counts from 0. An index out of range gives null without setting the error code, unlike a failed
// look-up by name.
const TableField* table_field_at(TableHandle t, int index) {
    if (!table_kind_ok(t)) return nullptr;
    if (index < 0 || static_cast<size_t>(index) >= t->fields.size()) return nullptr;
    return &t->fields[static_cast<size_t>(index)];
}

uint8_t table_kind_byte(TableHandle t) { return t != nullptr ? t->kindByte : 0; }

int table_set_kind_byte(TableHandle t, uint8_t kindByte) {
    if (!table_kind_ok(t)) return -1;
    current_bytes(t); // no record stays pending under another kind (table_read)
    // Changes memory only; the header writes copy this byte into the header they store.
    t->kindByte = kindByte;
    return 0;
}

uint8_t table_scramble_key(TableHandle t) { return t != nullptr ? t->header[HDR_SCRAMBLE_KEY] : 0; }

// The key in use for the records, which under customized security is derived from the header's key
// and the security value.
uint8_t table_effective_key(TableHandle t) { return t != nullptr ? t->effectiveKey : 0; }

int table_set_effective_key(TableHandle t, uint8_t key) {
    if (!table_kind_ok(t)) return -1;
    current_bytes(t); // the current record was read with the old key
    t->effectiveKey = key;
    return 0;
}
