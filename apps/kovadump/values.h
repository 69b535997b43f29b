// A stored field's value in the record, written to standard output as a
// CSV field (RFC 4180) or a JSON value:
//
//   type              value
//   1 number          8 bytes: the shortest decimal that reads back to the
//                     same double (JSON: null for an infinity or NaN);
//                     another width: as a wide type 3
//   2 logical         true (byte not 0) or false
//   3 second numeric  the unsigned little-endian integer of up to 8 bytes;
//                     wider: "0x" and its hexadecimal digits (a string in JSON)
//   4 string          the text up to its first NUL, code page 437 to UTF-8;
//                     one byte wide (room for no text) holding a control
//                     byte: that byte's number, as a length or count kept
//                     there would be (no raw byte that splits a CSV line)
#ifndef KOVA_KOVADUMP_VALUES_H
#define KOVA_KOVADUMP_VALUES_H

#include "table/table.h"

#include <cstdint>
#include <string>

void write_csv_value(const TableField& field, const uint8_t* record);
void write_json_value(const TableField& field, const uint8_t* record);

// A text of `length` bytes (code page 437, no NUL) as a CSV field and as
// a JSON string, converted to UTF-8.
void write_csv_text(const uint8_t* bytes, size_t length);
void write_json_text(const uint8_t* bytes, size_t length);

// A text (UTF-8 already) as a CSV field and as a JSON string.
std::string csv_field(const std::string& text);
std::string json_string(const std::string& text);

#endif
