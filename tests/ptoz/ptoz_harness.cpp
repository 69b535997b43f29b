/*
 * Runs the converter program in a given directory and reads back what the tests compare
 * afterwards: the entries left there, a file's kind byte and its descriptor area in plain form.
 * The sample table exists only in memory until a test turns it into bytes and writes them. No
 * state is kept between calls.
 */
#include "ptoz_harness.h"

#include "table/security.h"

#include <algorithm>

namespace fs = std::filesystem;

RunResult run_ptoz(const fs::path& dir, const std::vector<std::string>& args) {
    return run_program(PTOZ_PROGRAM, args, dir.string());
}

std::vector<std::string> directory_names(const fs::path& dir) {
    std::vector<std::string> names;
    // Iteration order is unspecified, hence the sort; subdirectories are listed too.
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<uint8_t> plain_descriptor_area(const std::vector<uint8_t>& file) {
    // The word at offset 4 gives the area's length and its last two bytes the security value, so
    // the file must hold 158 + length bytes and length must be at least 2.
    size_t length = get2(&file[4]);
    std::vector<uint8_t> area(file.begin() + 158, file.begin() + 158 + length);
    uint16_t security = static_cast<uint16_t>(get2(&area[length - 2]));
    uint8_t key = effective_key(file[1], file[0], security);
    if (key != 0) {
        unscramble(area.data(), area.size(), key);
        // With the high bit set in the kind byte, the security word is stored plain; unscrambling
        // garbles it, so the value read beforehand is put back.
        if (file[0] & 0x80) {
            area[length - 2] = static_cast<uint8_t>(security);
            area[length - 1] = static_cast<uint8_t>(security >> 8);
        }
    }
    return area;
}

OldFixtureTable sample_table(const std::string& tableName) {
    OldFixtureTable t;
    t.tableName = tableName;
    // Set before the records, which are built from the table passed to them.
    t.fields = {
        old_field("#MARK", 2, 1),
        old_field("NAME", 4, 10),
        old_field("PRICE", 1, 8),
    };
    auto price = old_number("12.5");
    t.records = {
        old_fixture_record(t, {{0}, {'A', 'p', 'p', 'l', 'e'}, {price.begin(), price.end()}}),
        old_fixture_record(t, {{1}, {'P', 'e', 'a', 'r'}, {0x80}}),
    };
    return t;
}

int kind_byte_of(const std::string& path) {
    std::vector<uint8_t> b = read_file_bytes(path);
    return b.empty() ? 0 : b[0];
}
