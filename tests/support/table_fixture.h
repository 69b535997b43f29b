// Test fixture writer and reader for data table files.  It lays the bytes
// out from the file format directly, independently of the table engine, so
// tests can build tables the engine must read and check what it wrote.
//
// The file is written as the converter lays out a new table: descriptors,
// then for each field its picture and (virtual fields) its expression code,
// then one 36-byte description slot per field, then the two security bytes;
// headerBlocks = ceil(headerLength / block size) (block size 0 counts as
// 128), records from the data offset on.
#ifndef KOVA_TESTS_TABLE_FIXTURE_H
#define KOVA_TESTS_TABLE_FIXTURE_H

#include "file_bytes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct FixtureField {
    std::string name;
    uint8_t typeByte;
    uint16_t width;
    uint16_t readCodes = 0xFFFF;
    uint16_t writeCodes = 0xFFFF;
    std::string picture = {};             // empty: none
    std::vector<uint8_t> expression = {}; // virtual fields: code without its final zero
    std::string description = {};         // at most 35 characters
    bool operator==(const FixtureField&) const = default;
};

struct FixtureTable {
    uint8_t kindByte = 17;
    uint8_t scrambleKey = 0;
    uint16_t securityValue = 0; // stored when kindByte bit 7 is set
    uint16_t readCodes = 0xFFFF;
    uint16_t writeCodes = 0xFFFF;
    uint8_t exclusiveOnly = 0;
    uint16_t blockSize = 128;
    uint16_t updateCount = 0;
    std::string updateDate = "01/02/03";
    std::string createDate = "01/02/03";
    std::vector<FixtureField> fields;
    std::vector<std::vector<uint8_t>> records; // plain record bytes
};

// The descriptor area in plain, its two security bytes zero, and where its
// description slots start.
struct FixtureArea {
    std::vector<uint8_t> bytes;
    size_t descriptionOffset = 0;
};
FixtureArea fixture_descriptor_area(const FixtureTable& table);
// The 158 header bytes of a table whose descriptor area is `area`.
std::vector<uint8_t> fixture_header(const FixtureTable& table, const FixtureArea& area);

// The whole file: header, area (scrambled as the table says, the security
// value stored in plain under customized security) and records.
std::vector<uint8_t> fixture_table_bytes(const FixtureTable& table);
void write_fixture_table(const std::string& path, const FixtureTable& table);

// Decodes a table file (unscrambling with the security scheme).  Throws
// std::runtime_error when the file is too short to decode.  Records are
// the recordCount records of the header, cut short when the file ends.
FixtureTable read_fixture_table(const std::string& path);

// One record: a value per stored field (virtual fields skipped), each
// padded with zero bytes or cut to the field's width.
std::vector<uint8_t> fixture_record(const FixtureTable& table, const std::vector<std::vector<uint8_t>>& fieldValues);

// The characters of `text`, no NUL added.
std::vector<uint8_t> fixture_bytes(const std::string& text);
// The low `width` bytes of `value`, little-endian (codes, words, counts).
std::vector<uint8_t> le_bytes(uint64_t value, size_t width);
// The 8 bytes of an IEEE 754 double, little-endian (number fields).
std::vector<uint8_t> double_bytes(double value);

// Header and descriptor positions, for tests that corrupt a file on purpose.
enum : size_t {
    FIXTURE_HEADER_SIZE = 158,
    FIXTURE_DESCRIPTOR_SIZE = 26,
    FIXTURE_DESCRIPTION_SLOT = 36,
};

#endif
