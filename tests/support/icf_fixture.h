// Writer of older context files and report templates for the tests of the
// converter, laid out from the older file format alone.
//
// Pieces are built as IcfBytes, which remember the offset where each
// record, item or sub-record starts, so a test can cut a file at every
// record boundary.
#ifndef KOVA_TESTS_ICF_FIXTURE_H
#define KOVA_TESTS_ICF_FIXTURE_H

#include "file_bytes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct IcfBytes {
    std::vector<uint8_t> data;
    std::vector<size_t> marks; // offsets where a record or item starts

    IcfBytes& mark();
    IcfBytes& byte(uint8_t value);
    IcfBytes& word(uint16_t value);
    IcfBytes& bytes(const std::vector<uint8_t>& values);
    IcfBytes& fill(size_t count, uint8_t value);
    IcfBytes& zeros(size_t count) { return fill(count, 0); }
    // word n = size + 1, the text and a zero byte.
    IcfBytes& counted_text(const std::string& text);
    IcfBytes& no_text() { return word(0); }
    // word n = size, then the bytes exactly as given.
    IcfBytes& counted_raw(const std::vector<uint8_t>& values);
    // An IEEE 754 double, little-endian (for expected current bytes).
    IcfBytes& real(double value);
    // Appends another piece, its marks moved along.
    IcfBytes& then(const IcfBytes& piece);
    size_t size() const { return data.size(); }
};

// 16-bit sum of the bytes.
uint16_t icf_sum(const std::vector<uint8_t>& bytes);

// An older number: `digits` (up to 14 decimal digits) times 10 to the
// `exponent` as 0.d1d2...; negative numbers are stored complemented.
std::vector<uint8_t> icf_old_number(const std::string& digits, int exponent, bool negative = false);
std::vector<uint8_t> icf_old_zero();

// The counted-text bytes of a text (word size + 1, the text, a zero byte).
std::vector<uint8_t> icf_counted_text_bytes(const std::string& text);

// Filler for the bytes the converter must drop.
enum : uint8_t { ICF_JUNK = 0xEE };

// Tag 1 and the 19-byte variable header (unused bytes are ICF_JUNK).
IcfBytes icf_old_variable(const std::string& name, uint8_t kind, uint8_t typeByte);

// Byte 4, the 14-byte item (bytes 0-1, 8-9, 12-13 as given, others
// ICF_JUNK), a counted text and a counted code (bytes as given, final zero
// included by the caller).
IcfBytes icf_old_form_item(uint16_t word0, uint16_t word8, uint16_t word12, const std::string& text,
                           const std::vector<uint8_t>& code);

// A type byte, a counted text and the value bytes.
IcfBytes icf_old_element(uint8_t typeByte, const std::string& text, const std::vector<uint8_t>& value);

// Tag 2 and 350 bytes; tag 10, word size and the bytes.
IcfBytes icf_old_settings_short(const std::vector<uint8_t>& block);
IcfBytes icf_old_settings(const std::vector<uint8_t>& block);

// Sheet sub-records (the sheet block itself: tag 3 or 13, flag byte, the
// sub-records and a byte 0, is put together by the test).
IcfBytes icf_old_sheet_settings(uint8_t s1, uint8_t s2, uint16_t w1, uint16_t w2, uint8_t s3, uint8_t s4);
IcfBytes icf_old_sheet_size(uint16_t rows, uint16_t columns);
// Sub-record 6: the count and the widths, as words or as bytes.
IcfBytes icf_old_widths(const std::vector<uint16_t>& widths, bool asWords);
// One 792-byte window opened by 5 (the caller ends the list with 0).
IcfBytes icf_old_window_long(uint16_t firstColumn, uint16_t firstRow, uint8_t left, uint8_t top, uint8_t right,
                             uint8_t bottom);
// One 29-byte window opened by 14.
IcfBytes icf_old_window_short(const std::vector<uint8_t>& record29);

struct IcfOldCell {
    uint8_t typeByte = 1;
    uint16_t column = 0;
    uint16_t row = 0;     // form A only; form B rows come with the group
    uint8_t attr1 = 0;    // form A byte 19, form B byte 10
    uint8_t attr2 = 0;    // form B byte 11
    uint8_t attrHigh = 0; // form A byte 24
    uint8_t attrLow = 0;  // form A byte 25
    uint16_t word1 = 0;   // form A word 20, form B word 12
    uint16_t word2 = 0;   // form A word 22, form B word 14
    std::string text1, text2;
    std::vector<uint8_t> value; // older value bytes of the value type
};

// A form A cell: 7, 26 bytes, the texts and the value.
IcfBytes icf_old_cell_a(const IcfOldCell& cell);
// A form B cell: 7, 16 bytes, the texts and the value.
IcfBytes icf_old_cell_b(const IcfOldCell& cell);

// A whole older context file: the kind byte, the body, the tag 0 and the
// check sum (plus `sumError`, to make it wrong).
IcfBytes icf_old_context(const IcfBytes& body, uint8_t kindByte = 4, uint16_t sumError = 0);
// A whole older template: 6, the body, 0, the layout block and last byte,
// the check sum.
IcfBytes icf_old_template(const IcfBytes& body, const std::vector<uint8_t>& layout1449, uint8_t lastByte,
                          uint8_t kindByte = 6, uint16_t sumError = 0);

// A layout block with a recognisable pattern.
std::vector<uint8_t> icf_layout_pattern();

// The records of an older context file with every kind of record, for the
// converter's byte-for-byte test and the fuzz seeds.  Variables: RATE
// (125), LOSS (-5), TITLE, FLAG, TOTAL (icf_rich_code), the form ENTRY and
// the table TABLE.  Settings: a short block of 350 bytes 0x11 and a block
// of 600 bytes 0x22.  Sheets: a tag 3 sheet (widths as words, two long
// windows, form A cells made by icf_rich_cell), a tag 13 sheet (the short
// window icf_rich_window, form B cells) and an empty tag 13 sheet.
IcfBytes icf_old_rich_variables();
IcfBytes icf_old_rich_settings();
IcfBytes icf_old_rich_sheets();
// TOTAL's code with its number as `number` gives it ("2" in the older
// form, or any other bytes of a number).
std::vector<uint8_t> icf_rich_code(const std::vector<uint8_t>& number);
// A cell of the rich sheets: attributes 0x12, 0x34, 3 and 4, words 0x0506
// and 0x0708, texts "t<row>" and "c<column>".
IcfOldCell icf_rich_cell(uint8_t type, uint16_t column, uint16_t row, std::vector<uint8_t> value);
// The 29 bytes of the short window: 200, 199, ...
std::vector<uint8_t> icf_rich_window();

#endif
