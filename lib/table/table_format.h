// Layout of a data table file and the byte helpers that read it.
//
// A table file is: the header (158 bytes at offset 0), the descriptor area
// (descriptorLength bytes at offset 158), free space up to the data offset,
// then the records (recordLength bytes each).  Integers are little-endian.
//
// Header:
//   offset size name
//     0    1   kindByte          bits 0-5 kind; bit 6 descriptions; bit 7 customized security
//     1    1   scrambleKey       0: stored in plain
//     2    2   recordBlocks      not interpreted
//     4    2   descriptorLength  including the two trailing security bytes
//     6    2   headerBlocks      data offset = headerBlocks * blockSize (mod 65536)
//     8    2   headerLength      not interpreted
//    10    4   recordCount       signed
//    14    2   readCodes
//    16    2   writeCodes
//    18    2   totalWidth        not interpreted
//    20    2   recordLength      sum of the stored fields' widths
//    22    2   updateCount       raised at each rewrite after a change
//    24   10   updateDate        MM/DD/YY and NUL
//    34   10   createDate
//    44   22   reserved          (the converter keeps the table name in 44-52)
//    66    2   blockSize         0 means 128
//    68    4   reserved
//    72    4   descriptionOffset from the start of the area; only with bit 6
//    76    9   reserved
//    85    1   fieldCount
//    86   12   reserved
//    98    1   exclusiveOnly
//    99   59   reserved
//
// Descriptor area: fieldCount descriptors of 26 bytes, the texts they refer
// to (NUL-terminated), the description table (one 36-byte slot per field:
// 35 characters and NUL, NUL-padded), and the two security bytes as its last
// two bytes (stored in plain under customized security).  Offsets count from
// the first byte of the area; 0 means none.
//
// Field descriptor:
//   offset size name
//     0    9   fieldName         NUL-terminated, NUL-padded
//     9    1   typeByte          bits 0-3 type; bits 4-6 kept; bit 7 virtual
//    10    4   fieldOffset       stored: offset in the record; virtual: of its expression
//    14    2   fieldWidth
//    16    2   fieldReadCodes
//    18    2   fieldWriteCodes
//    20    4   pictureOffset     0 = none
//    24    2   reserved, 0
#ifndef KOVA_TABLE_TABLE_FORMAT_H
#define KOVA_TABLE_TABLE_FORMAT_H

#include <cstddef>
#include <cstdint>

#include "util/bytes.h"

enum : size_t {
    HDR_KIND = 0,
    HDR_SCRAMBLE_KEY = 1,
    HDR_RECORD_BLOCKS = 2,
    HDR_DESCRIPTOR_LENGTH = 4,
    HDR_HEADER_BLOCKS = 6,
    HDR_HEADER_LENGTH = 8,
    HDR_RECORD_COUNT = 10,
    HDR_READ_CODES = 14,
    HDR_WRITE_CODES = 16,
    HDR_TOTAL_WIDTH = 18,
    HDR_RECORD_LENGTH = 20,
    HDR_UPDATE_COUNT = 22,
    HDR_UPDATE_DATE = 24,
    HDR_CREATE_DATE = 34,
    HDR_TABLE_NAME = 44,
    HDR_BLOCK_SIZE = 66,
    HDR_DESCRIPTION_OFFSET = 72,
    HDR_FIELD_COUNT = 85,
    HDR_EXCLUSIVE_ONLY = 98,
    HEADER_SIZE = 158,
    DATE_SIZE = 10,

    FD_NAME = 0,
    FD_TYPE = 9,
    FD_OFFSET = 10,
    FD_WIDTH = 14,
    FD_READ_CODES = 16,
    FD_WRITE_CODES = 18,
    FD_PICTURE = 20,
    FIELD_DESCRIPTOR_SIZE = 26,
    FIELD_NAME_SIZE = 9,

    SECURITY_BYTES = 2,
    DESCRIPTION_SLOT = 36,
    DESCRIPTION_MAX = 35,
    DEFAULT_BLOCK_SIZE = 128,
};

#endif
