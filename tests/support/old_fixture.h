// Writer of older-generation data tables (kinds 1 and 3) for the
// converter's tests, laid out from the older file format: a 125-byte
// header, the scrambled descriptor area (21-byte descriptors, pictures,
// expression codes, description slots, two security bytes) and the
// records from 128 times headerBlocks, each scrambled by itself.  The
// scrambling is the shared security scheme, applied whatever the key.
#ifndef KOVA_TESTS_OLD_FIXTURE_H
#define KOVA_TESTS_OLD_FIXTURE_H

#include "password_user.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct OldFixtureField {
    std::string name;
    uint8_t typeByte = 4; // bit 7 virtual; bits 0-3 type (1 number, 4 text)
    uint16_t width = 0;
    int offset = -1; // stored field: offset in the record; -1 next free
    uint16_t readCodes = 0xFFFF;
    uint16_t writeCodes = 0xFFFF;
    std::string picture;             // empty: none
    std::vector<uint8_t> expression; // virtual fields: code without its final zero
    std::string description;         // written when the table has descriptions
};

// A field with only name, type, width and (stored fields) offset given.
OldFixtureField old_field(const std::string& name, uint8_t typeByte, uint16_t width, int offset = -1);

struct OldFixtureTable {
    uint8_t kindByte = 1; // 1 table, 3 password file; bit 7 customized security
    uint8_t scrambleKey = 0x5A;
    uint16_t security = 0; // plain in the area's last two bytes with bit 7
    uint16_t readCodes = 0xFFFF;
    uint16_t writeCodes = 0xFFFF;
    uint8_t exclusiveOnly = 0;
    std::string tableName = "TABLE";
    std::string updateDate = "03/04/91";
    std::string createDate = "01/02/90";
    bool descriptions = false; // write the description slots
    int recordLength = -1;     // -1: end of the last stored field
    std::vector<OldFixtureField> fields;
    std::vector<std::vector<uint8_t>> records; // plain record bytes, recordLength each
    // Changes the plain descriptor area before it is scrambled (for
    // corrupted fixtures).
    std::function<void(std::vector<uint8_t>& area)> editArea;
};

enum : size_t {
    OLD_FIXTURE_HEADER = 125,
    OLD_FIXTURE_DESCRIPTOR = 21,
    OLD_FIXTURE_SLOT = 36,
};

// Record length and the field offsets as the writer places them.
int old_fixture_record_length(const OldFixtureTable& table);
std::vector<int> old_fixture_offsets(const OldFixtureTable& table);

// One plain record: a value per stored field, padded with zeros or cut.
std::vector<uint8_t> old_fixture_record(const OldFixtureTable& table, const std::vector<std::vector<uint8_t>>& values);

// An older password file (kind 3, table name PPASS) with its users in order:
// deletion mark, name, password, and the codes as words.
OldFixtureTable old_password_file(const std::vector<PasswordUser>& users);

// Header and descriptor area, and the whole file.
std::vector<uint8_t> old_fixture_head(const OldFixtureTable& table);
std::vector<uint8_t> old_fixture_bytes(const OldFixtureTable& table);
void write_old_fixture(const std::string& path, const OldFixtureTable& table);

// Writes the head and then `count` records made by `make(n, record)` (n from
// 1), streaming, for tables too large to build in memory first.
void write_old_fixture_stream(const std::string& path, const OldFixtureTable& table, uint32_t count,
                              const std::function<void(uint32_t, std::vector<uint8_t>&)>& make);

// An older number from its decimal text ("123.45", "-0.5", "0"): byte 0 is
// 192 plus the exponent, 14 packed digits; negatives are complemented.
std::array<uint8_t, 8> old_number(const std::string& text);
// Complemented form of a stored older number (its negative).
std::array<uint8_t, 8> old_number_negated(const std::array<uint8_t, 8>& number);

#endif
