// Lays data table files out byte by byte from the file format.
//
// Header (158 bytes): 0 kind byte, 1 scramble key, 2 record blocks,
// 4 descriptor length, 6 header blocks, 8 header length, 10 record count
// (long), 14 read codes, 16 write codes, 18 total width, 20 record length,
// 22 update count, 24 update date (10), 34 create date (10), 66 block size,
// 72 description offset (long), 85 field count, 98 exclusive-only.
// Field descriptor (26 bytes): 0 name (9), 9 type byte, 10 offset (long),
// 14 width, 16 read codes, 18 write codes, 20 picture offset (long).
#include "table_fixture.h"

#include "table/security.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

void put2(std::vector<uint8_t>& b, size_t at, unsigned v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void put4(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
unsigned get2(const std::vector<uint8_t>& b, size_t at) { return b[at] | (b[at + 1] << 8); }
uint32_t get4(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | b[at + i];
    return v;
}

void putText(std::vector<uint8_t>& b, size_t at, const std::string& text, size_t room) {
    for (size_t i = 0; i < text.size() && i < room; ++i) b[at + i] = static_cast<uint8_t>(text[i]);
}

std::string textAt(const std::vector<uint8_t>& b, size_t at, size_t limit) {
    std::string s;
    while (at < limit && b[at] != 0) s.push_back(static_cast<char>(b[at++]));
    return s;
}

bool isVirtual(const FixtureField& f) { return (f.typeByte & 0x80) != 0; }

// Length of an expression code up to (not including) its final zero byte,
// walking the operands so that zero bytes inside them are passed over.
size_t expressionLength(const std::vector<uint8_t>& b, size_t at, size_t limit) {
    size_t p = at;
    auto skipText = [&]() {
        while (p < limit && b[p] != 0) ++p;
        if (p < limit) ++p;
    };
    while (p < limit && b[p] != 0) {
        uint8_t code = b[p++];
        switch (code) {
        case 0xF5: p += 1; break;
        case 0xF9: p += 2; break;
        case 0xF8: p += 8; break;
        case 0xE9: skipText(); break;
        case 0xF7: {
            uint8_t count = p < limit ? b[p] : 0;
            ++p;
            skipText();
            if (count != 0) skipText();
            break;
        }
        default: break;
        }
    }
    return (p > limit ? limit : p) - at;
}

} // namespace

std::vector<uint8_t> fixture_table_bytes(const FixtureTable& t) {
    const size_t n = t.fields.size();
    unsigned recordLength = 0, totalWidth = 0;
    for (const auto& f : t.fields) {
        totalWidth += f.width;
        if (!isVirtual(f)) recordLength += f.width;
    }

    // Descriptor area: descriptors, texts, description slots, security bytes.
    std::vector<uint8_t> area(n * 26, 0);
    unsigned recordPos = 0;
    for (size_t i = 0; i < n; ++i) {
        const FixtureField& f = t.fields[i];
        size_t d = i * 26;
        putText(area, d, f.name, 8);
        area[d + 9] = f.typeByte;
        put2(area, d + 14, f.width);
        put2(area, d + 16, f.readCodes);
        put2(area, d + 18, f.writeCodes);
        if (!f.picture.empty()) {
            put4(area, d + 20, static_cast<uint32_t>(area.size()));
            area.insert(area.end(), f.picture.begin(), f.picture.end());
            area.push_back(0);
        }
        if (isVirtual(f)) {
            put4(area, d + 10, static_cast<uint32_t>(area.size()));
            area.insert(area.end(), f.expression.begin(), f.expression.end());
            area.push_back(0);
        } else {
            put4(area, d + 10, recordPos);
            recordPos += f.width;
        }
    }
    const size_t descriptionOffset = area.size();
    for (const auto& f : t.fields) {
        std::vector<uint8_t> slot(36, 0);
        putText(slot, 0, f.description, 35);
        area.insert(area.end(), slot.begin(), slot.end());
    }
    area.push_back(0);
    area.push_back(0);

    const uint8_t key = effective_key(t.scrambleKey, t.kindByte, t.securityValue);
    if (key != 0) scramble(area.data(), area.size(), key);
    if (t.kindByte & 0x80) put2(area, area.size() - 2, t.securityValue);

    const unsigned descriptorLength = static_cast<unsigned>(area.size());
    const unsigned block = t.blockSize ? t.blockSize : 128;
    const unsigned headerLength = 158 + descriptorLength;
    const unsigned headerBlocks = (headerLength + block - 1) / block;

    std::vector<uint8_t> file(158, 0);
    file[0] = t.kindByte;
    file[1] = t.scrambleKey;
    put2(file, 2, 4 * ((static_cast<int>(recordLength) - 1) / 128 + 1));
    put2(file, 4, descriptorLength);
    put2(file, 6, headerBlocks);
    put2(file, 8, headerLength);
    put4(file, 10, static_cast<uint32_t>(t.records.size()));
    put2(file, 14, t.readCodes);
    put2(file, 16, t.writeCodes);
    put2(file, 18, totalWidth);
    put2(file, 20, recordLength);
    put2(file, 22, t.updateCount);
    putText(file, 24, t.updateDate, 9);
    putText(file, 34, t.createDate, 9);
    put2(file, 66, t.blockSize);
    put4(file, 72, static_cast<uint32_t>(descriptionOffset));
    file[85] = static_cast<uint8_t>(n);
    file[98] = t.exclusiveOnly;
    file.resize(158 + area.size());
    std::copy(area.begin(), area.end(), file.begin() + 158);

    if (!t.records.empty()) {
        const size_t dataOffset = (headerBlocks * block) & 0xFFFF;
        if (file.size() < dataOffset) file.resize(dataOffset, 0);
        for (const auto& r : t.records) {
            std::vector<uint8_t> stored = r;
            if (key != 0) scramble(stored.data(), stored.size(), key);
            file.insert(file.end(), stored.begin(), stored.end());
        }
    }
    return file;
}

void write_fixture_table(const std::string& path, const FixtureTable& table) {
    write_file_bytes(path, fixture_table_bytes(table));
}

FixtureTable read_fixture_table(const std::string& path) {
    const std::vector<uint8_t> file = read_file_bytes(path);
    if (file.size() < 158) throw std::runtime_error("table file shorter than its header");
    FixtureTable t;
    t.kindByte = file[0];
    t.scrambleKey = file[1];
    const size_t descriptorLength = get2(file, 4);
    if (descriptorLength < 2 || file.size() < 158 + descriptorLength)
        throw std::runtime_error("table file shorter than its descriptor area");
    std::vector<uint8_t> area(file.begin() + 158, file.begin() + 158 + descriptorLength);
    const uint16_t security = static_cast<uint16_t>(get2(area, descriptorLength - 2));
    t.securityValue = (t.kindByte & 0x80) ? security : 0;
    const uint8_t key = effective_key(t.scrambleKey, t.kindByte, t.securityValue);
    if (key != 0) unscramble(area.data(), area.size(), key);

    t.readCodes = static_cast<uint16_t>(get2(file, 14));
    t.writeCodes = static_cast<uint16_t>(get2(file, 16));
    t.exclusiveOnly = file[98];
    t.blockSize = static_cast<uint16_t>(get2(file, 66));
    t.updateCount = static_cast<uint16_t>(get2(file, 22));
    t.updateDate = textAt(file, 24, 34);
    t.createDate = textAt(file, 34, 44);

    const size_t n = file[85];
    if (n * 26 > descriptorLength) throw std::runtime_error("descriptors run past the area");
    const uint32_t descriptionOffset = get4(file, 72);
    for (size_t i = 0; i < n; ++i) {
        size_t d = i * 26;
        FixtureField f;
        f.name = textAt(area, d, d + 9);
        f.typeByte = area[d + 9];
        f.width = static_cast<uint16_t>(get2(area, d + 14));
        f.readCodes = static_cast<uint16_t>(get2(area, d + 16));
        f.writeCodes = static_cast<uint16_t>(get2(area, d + 18));
        uint32_t picture = get4(area, d + 20);
        if (picture != 0 && picture < descriptorLength) f.picture = textAt(area, picture, descriptorLength);
        if (f.typeByte & 0x80) {
            uint32_t at = get4(area, d + 10);
            if (at < descriptorLength) {
                size_t len = expressionLength(area, at, descriptorLength);
                f.expression.assign(area.begin() + at, area.begin() + at + len);
            }
        }
        if (descriptionOffset != 0) {
            size_t slot = descriptionOffset + i * 36;
            if (slot < descriptorLength) f.description = textAt(area, slot, std::min(slot + 35, descriptorLength));
        }
        t.fields.push_back(f);
    }

    unsigned recordLength = get2(file, 20);
    const unsigned block = t.blockSize ? t.blockSize : 128;
    const size_t dataOffset = (get2(file, 6) * block) & 0xFFFF;
    const int32_t count = static_cast<int32_t>(get4(file, 10));
    for (int32_t r = 0; r < count; ++r) {
        size_t at = dataOffset + static_cast<size_t>(r) * recordLength;
        if (at + recordLength > file.size()) break;
        std::vector<uint8_t> rec(file.begin() + at, file.begin() + at + recordLength);
        if (key != 0) unscramble(rec.data(), rec.size(), key);
        t.records.push_back(rec);
    }
    return t;
}

std::vector<uint8_t> fixture_record(const FixtureTable& table, const std::vector<std::vector<uint8_t>>& fieldValues) {
    std::vector<uint8_t> record;
    size_t value = 0;
    for (const auto& f : table.fields) {
        if (isVirtual(f)) continue;
        std::vector<uint8_t> bytes = value < fieldValues.size() ? fieldValues[value] : std::vector<uint8_t>{};
        ++value;
        bytes.resize(f.width, 0);
        record.insert(record.end(), bytes.begin(), bytes.end());
    }
    return record;
}

std::vector<uint8_t> fixture_bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

std::vector<uint8_t> read_file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}
