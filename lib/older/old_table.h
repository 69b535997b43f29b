// Reading a data table of the older generation.
//
// Older table header (125 bytes, integers little-endian); the bytes used:
//   offset size meaning
//     0    1   kindByte: bits 0-6 kind (1 table, 3 password file); bit 7
//              customized security (security bytes significant)
//     1    1   scrambleKey
//     4    2   descriptorLength, the two security bytes included
//     6    2   headerBlocks: record 1 starts at 128 times this
//    10    2   recordCount, unsigned
//    12    2   readCodes
//    14    2   writeCodes
//    18    2   recordLength
//    22   10   updateDate
//    32   10   createDate
//    42    9   table name, zero-terminated (for messages)
//    70    2   offset of the description slots in the area, 0 = none
//    79    1   fieldCount
//    88    1   exclusiveOnly
//
// Descriptor area (descriptorLength bytes right after the header, scrambled
// as a whole; under customized security its last two bytes are the plain
// security bytes): fieldCount descriptors of 21 bytes, then the pictures and
// expression codes they point to, the description slots (36 bytes per
// field, a text of at most 35 characters) and the two security bytes.
//
// Older field descriptor (21 bytes):
//   offset size meaning
//     0    9   field name, zero-terminated
//     9    1   typeByte: bit 7 virtual; bits 0-3 type (1 number)
//    10    2   stored field: offset in the record; virtual field: offset of
//              its expression code in the area
//    12    2   width
//    14    2   read codes
//    16    2   write codes
//    18    2   offset of the picture text in the area, 0 = none
//    20    1   not used
//
// Records: record n (from 1) lies at 128 * headerBlocks + (n - 1) *
// recordLength, each scrambled by itself.
#ifndef KOVA_OLDER_OLD_TABLE_H
#define KOVA_OLDER_OLD_TABLE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum : size_t {
    OLD_HEADER_SIZE = 125,
    OLD_DESCRIPTOR_SIZE = 21,
    OLD_DESCRIPTION_SLOT = 36,
    OLD_BLOCK = 128,
    OLD_NUMBER_SIZE = 8,
};

struct OldField {
    std::string name; // at most 8 characters
    uint8_t typeByte = 0;
    uint16_t offset = 0; // stored fields: in the older record
    uint16_t width = 0;
    uint16_t readCodes = 0;
    uint16_t writeCodes = 0;
    std::string picture;             // empty: none
    std::vector<uint8_t> expression; // virtual fields: converted, no final zero
    std::string description;         // at most 35 characters
    bool isVirtual() const { return (typeByte & 0x80) != 0; }
    bool isNumber() const { return (typeByte & 0x0F) == 1; }
};

struct OldTable {
    uint8_t kindByte = 0;
    uint8_t scrambleKey = 0;
    uint16_t descriptorLength = 0;
    uint16_t headerBlocks = 0;
    uint16_t recordCount = 0;
    uint16_t readCodes = 0;
    uint16_t writeCodes = 0;
    uint16_t recordLength = 0;
    char updateDate[10] = {};
    char createDate[10] = {};
    std::string tableName;
    uint16_t descriptionOffset = 0;
    uint8_t fieldCount = 0;
    uint8_t exclusiveOnly = 0;
    uint16_t security = 0; // the area's last two bytes as stored
    uint8_t key = 0;       // effective key of area and records
    std::vector<OldField> fields;
};

// Reads and checks header and descriptor area from an open file.  0, or -1
// when the file is short or inconsistent (a field or text outside the
// record or the area, a record length of 0 with records, an unterminated
// text or expression code).
int read_old_table(int handle, OldTable* table);

// Checks an older table built in memory from header and area bytes, as
// read_old_table does after reading them; `area` is still scrambled.
int decode_old_table(const uint8_t header[OLD_HEADER_SIZE], std::vector<uint8_t> area, OldTable* table);

// Reads the records of an older table in order, a block of them at a time,
// so memory does not grow with the number of records.
class OldRecordReader {
public:
    OldRecordReader(int handle, const OldTable& table);
    // Records n (from 1) on, unscrambled and laid end to end: as many as
    // the block read holds, at most `wanted` (at least 1), their number in
    // `*got`.  Valid until the next call; null when record n cannot be read
    // whole.  Records are asked for in ascending order, each once.
    uint8_t* records(uint32_t n, uint32_t wanted, uint32_t* got);

private:
    // Record n as stored (scrambled) in the block read, fetching the block
    // that starts at it when needed; null when it cannot be read whole.
    uint8_t* stored(uint32_t n);

    int handle_;
    uint32_t dataOffset_;
    uint32_t recordLength_;
    uint8_t key_;
    uint32_t perBlock_;
    std::vector<uint8_t> block_;
    uint32_t blockFirst_ = 0; // record number of the block's first record
    uint32_t blockCount_ = 0; // records held
};

#endif
