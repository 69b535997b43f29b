#include "ptoz_harness.h"

#include "table/security.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
    std::string templ = (fs::temp_directory_path() / "ptoz-test-XXXXXX").string();
    if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = templ;
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    // Tests make directories unwritable on purpose; give the rights back.
    for (auto it = fs::recursive_directory_iterator(path_, ec); it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_directory(ec)) fs::permissions(it->path(), fs::perms::owner_all, ec);
    fs::remove_all(path_, ec);
}

RunResult run_ptoz(const fs::path& dir, const std::vector<std::string>& args) {
    return run_program(PTOZ_PROGRAM, args, dir.string());
}

std::vector<uint8_t> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void put_file_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

bool file_exists(const std::string& path) { return fs::exists(path); }

std::vector<std::string> directory_names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

unsigned word_at(const std::vector<uint8_t>& b, size_t at) { return b.at(at) | b.at(at + 1) << 8; }

uint32_t long_at(const std::vector<uint8_t>& b, size_t at) {
    return word_at(b, at) | static_cast<uint32_t>(word_at(b, at + 2)) << 16;
}

std::vector<uint8_t> plain_descriptor_area(const std::vector<uint8_t>& file) {
    size_t length = word_at(file, 4);
    std::vector<uint8_t> area(file.begin() + 158, file.begin() + 158 + length);
    uint16_t security = static_cast<uint16_t>(word_at(area, length - 2));
    uint8_t key = effective_key(file[1], file[0], security);
    if (key != 0) {
        unscramble(area.data(), area.size(), key);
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
    std::vector<uint8_t> b = file_bytes(path);
    return b.empty() ? 0 : b[0];
}

std::vector<uint8_t> double_bytes(double d) {
    uint8_t b[8];
    std::memcpy(b, &d, 8);
    return std::vector<uint8_t>(b, b + 8);
}
