// Process-wide engine state, kind dispatch and file positioning.
#include "table/table_internal.h"

#include "platform/dos_file.h"

#include <algorithm>
#include <cstdio>

// Keeps the error code, access codes and security value that the table calls share through
// engine(), and turns a failure into a stored code plus a -1 result. Also measures how many
// counted records a file really holds and formats the header's date.
EngineState engineState;

void table_reset_engine_state() { engine() = EngineState{}; }

int fail(int code) {
    engine().error = code;
    return -1;
}

// A null table or an unknown kind sets TE_FILE_TYPE; the two reserved kinds also give false but
// leave the stored error as it was.
bool table_kind_check(const Table* table) {
    if (is_table_kind(table)) return true;
    const int kind = table != nullptr ? table->kindByte & TABLE_KIND_MASK : 0;
    if (table == nullptr || (kind != HANDLE_KIND_RESERVED_4 && kind != HANDLE_KIND_RESERVED_25)) fail(TE_FILE_TYPE);
    return false;
}

// Code 0 only reads the stored error, so this call cannot clear it.
int table_error(int code) {
    if (code != 0) engine().error = code;
    return engine().error;
}

const char* table_error_text(int code) {
    switch (code) {
    case TE_UNDEFINED_NAME: return "Undefined name";
    case TE_READ: return "Disk read error";
    case TE_WRITE: return "Disk write error";
    case TE_TABLE_FULL: return "Table is full";
    case TE_NO_MEMORY: return "Insufficient room in memory";
    case TE_CANNOT_OPEN: return "Cannot open file";
    case TE_FILE_TYPE: return "Incorrect file type";
    case TE_NO_CURRENT: return "No current record";
    case TE_UNRECOGNIZED_TYPE: return "Unrecognized type";
    case TE_ACCESS_DENIED: return "Access denied";
    case TE_ERROR_IN_LOAD: return "Error in LOAD";
    case TE_VIRTUAL_FIELD: return "Cannot write to a virtual field";
    default: return "";
    }
}

uint16_t access_read_codes(uint16_t codes) {
    if (codes != 0) engine().readCodes = codes;
    return engine().readCodes;
}

uint16_t access_write_codes(uint16_t codes) {
    if (codes != 0) engine().writeCodes = codes;
    return engine().writeCodes;
}

// Unlike the two calls above, this stores 0 as well, and with 0 no field passes the code test in
// table_get_field or table_put_field.
void access_set_codes(uint16_t readCodes, uint16_t writeCodes) {
    engine().readCodes = readCodes;
    engine().writeCodes = writeCodes;
}

uint16_t table_security_value() { return engine().securityValue; }

uint16_t table_set_security_value(uint16_t value) {
    uint16_t previous = engine().securityValue;
    engine().securityValue = value;
    return previous;
}

bool seek_to(int handle, int64_t offset) { return dos_seek(handle, static_cast<long>(offset), DOS_SEEK_SET) == offset; }

// A partial record at the end is not counted: with data at 100, length 20, count 10 and size 250,
// the result is 150 / 20 = 7. Measuring leaves the file position at the end, so seek before the
// next transfer.
int32_t whole_records(const Table* t, int handle) {
    const int32_t count = record_count(t);
    const unsigned length = record_length(t);
    // A zero length must return here, before the division below.
    if (count <= 0 || length == 0) return count;
    const int64_t size = dos_seek(handle, 0, DOS_SEEK_END);
    if (size <= data_offset(t)) return 0; // also a file that cannot be measured
    return static_cast<int32_t>(std::min<int64_t>(count, (size - data_offset(t)) / length));
}

void today_date(uint8_t out[DATE_SIZE]) {
    DosDate d = dos_get_date();
    char text[16];
    // The remainders keep each part to two digits, so the text fills exactly the eight bytes
    // copied below: 5 March 2024 gives 03/05/24.
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", d.month % 100, d.day % 100, d.year % 100);
    for (size_t i = 0; i < DATE_SIZE; ++i) out[i] = 0;
    for (size_t i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(text[i]);
}
