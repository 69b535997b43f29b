// Fuzz targets of the converter: an older data table or password file, an
// older context file and an older report template, each converted in place
// in the scratch folder as ptoz does it.  Whatever the input, the user's
// data must survive: the original bytes are afterwards under the file's own
// name or under its backup name, and a table converted with success opens
// in the engine.
#include "fuzz_scratch.h"
#include "fuzz_targets.h"

#include "convicf.h"
#include "convitb.h"
#include "ptoz_state.h"

#include "table/table.h"
#include "util/file_name.h"

#include <algorithm>
#include <vector>

namespace {

enum : int { CONVERTER_DIRECTORY_LIMIT = 66 };

// The input with its kind byte set to `kind` (the customized-security bit
// kept): the converter picks the conversion by that byte, so every input
// reaches the conversion under test.
std::vector<uint8_t> of_kind(const uint8_t* data, size_t size, int kind) {
    std::vector<uint8_t> bytes(size > 0 ? size : 1, 0);
    std::copy(data, data + size, bytes.begin());
    bytes[0] = static_cast<uint8_t>((bytes[0] & 0x80) | kind);
    return bytes;
}

void start_conversion(const char* name, const std::vector<uint8_t>& bytes) {
    fuzz_scratch_enter();
    fuzz_scratch_write(name, bytes.data(), bytes.size());
    ptoz_state() = PtozState();
    convicf_reset();
    table_reset_engine_state();
    file_name_directory_limit(CONVERTER_DIRECTORY_LIMIT);
}

bool holds(const char* name, const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> found;
    return fuzz_scratch_read(name, &found) && found == bytes;
}

void expect_original_kept(const char* name, const char* backup, const std::vector<uint8_t>& bytes, int result) {
    if (result == 0 && !holds(backup, bytes)) fuzz_rule_broken("a converted file's original is its backup");
    if (result != 0 && !holds(name, bytes) && !holds(backup, bytes))
        fuzz_rule_broken("a failed conversion leaves the original under its name or its backup name");
}

// Opened by a user holding every access code (the table's own codes are
// whatever the older table had).
void expect_table_opens(const char* name) {
    table_reset_engine_state();
    access_set_codes(0xFFFF, 0xFFFF);
    TableHandle t = table_open(0, name, TABLE_READONLY, 0);
    if (t == nullptr) fuzz_rule_broken("a converted table opens in the engine");
    table_close(t);
}

bool convert_icf(const char* name, const std::vector<uint8_t>& bytes) {
    start_conversion(name, bytes);
    const int result = convicf(name, bytes[0] & 0x7F);
    expect_original_kept(name, "fuzz.bak", bytes, result);
    fuzz_scratch_clear();
    return result == 0;
}

} // namespace

bool fuzz_convert_table(const uint8_t* data, size_t size) {
    const bool password = size > 0 && (data[0] & 0x02) != 0;
    const int kind = password ? 3 : 1;
    const char* name = password ? "ppass.igu" : "fuzz.itb";
    const char* backup = password ? "ppass.bak" : "fuzz.bak";
    const std::vector<uint8_t> bytes = of_kind(data, size, kind);
    start_conversion(name, bytes);
    const int result = convitb(name, kind);
    expect_original_kept(name, backup, bytes, result);
    if (result == 0) expect_table_opens(password ? "zpass.igu" : name);
    fuzz_scratch_clear();
    return result == 0;
}

bool fuzz_convert_context(const uint8_t* data, size_t size) { return convert_icf("fuzz.icf", of_kind(data, size, 4)); }

bool fuzz_convert_template(const uint8_t* data, size_t size) { return convert_icf("fuzz.tpl", of_kind(data, size, 6)); }
