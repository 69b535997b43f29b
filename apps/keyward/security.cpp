// Choice 8: putting the installation under customized security.  The
// security value made here ties scrambled tables to this password file; the
// file's own records and descriptor area are rewritten under the key that
// value gives.
#include "keyward.h"
#include "user_record.h"

#include "login/line_input.h"
#include "table/security.h"

#include <cctype>
#include <ctime>

namespace {

// The sum of six fields of the current date and time, in 16 bits.
uint16_t time_sum() {
    std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    if (!local) return 0;
    return static_cast<uint16_t>(local->tm_sec + local->tm_min + local->tm_hour + local->tm_mday + local->tm_mon +
                                 local->tm_year);
}

// The line's leading decimal number in 16 bits (0 when there is none).
uint16_t leading_number(const char* line) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(line);
    while (std::isspace(*p)) ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    uint16_t value = 0;
    for (; std::isdigit(*p); ++p) value = static_cast<uint16_t>(value * 10 + (*p - '0'));
    return negative ? static_cast<uint16_t>(-value) : value;
}

uint16_t security_value(uint16_t number, uint16_t sum) {
    do {
        number = static_cast<uint16_t>(number + sum);
        sum = static_cast<uint16_t>(sum + 1);
    } while (number < SECURITY_LOWER_BOUND);
    return number;
}

// Reads every record once before anything is rewritten, so that a damaged
// file ends in the fatal-error path with no record under the new key.
bool all_records_readable(TableHandle table, int32_t count) {
    for (int32_t n = 1; n <= count; ++n)
        if (table_goto(table, n, GOTO_RECORD) != 0) return false;
    return true;
}

// Record n read with the old key and written back with the new one.
bool rekey_record(TableHandle table, int32_t n, uint8_t kind, uint8_t oldKey, uint8_t newKey) {
    if (table_goto(table, n, GOTO_RECORD) != 0) return false;
    bool written = table_set_kind_byte(table, kind | TABLE_CUSTOM_SECURITY) == 0 &&
                   table_set_effective_key(table, newKey) == 0 && table_set_record_modified(table) == 0 &&
                   table_flush(table) == 0;
    bool restored = table_set_kind_byte(table, kind) == 0 && table_set_effective_key(table, oldKey) == 0;
    return written && restored;
}

} // namespace

Step add_customized_security(Keyward& kw) {
    uint16_t sum = time_sum();
    InputLine line;
    if (!prompt_line("\nEnter unique 5-digit Security Number: ", line)) return Step::End;
    uint16_t value = security_value(leading_number(line), sum);

    TableHandle table = kw.table;
    int32_t count = record_count(table);
    if (count < 0 || !all_records_readable(table, count)) return Step::Fatal;
    uint8_t kind = table_kind_byte(table);
    uint8_t oldKey = table_scramble_key(table);
    uint8_t newKey = secured_key(oldKey, value);
    table_set_security_value(value);
    for (int32_t n = 1; n <= count; ++n)
        if (!rekey_record(table, n, kind, oldKey, newKey)) return Step::Fatal;
    if (table_set_kind_byte(table, kind | TABLE_CUSTOM_SECURITY) != 0 || table_set_effective_key(table, newKey) != 0 ||
        table_write_header(table) != 0)
        return Step::Fatal;
    return Step::Menu;
}
