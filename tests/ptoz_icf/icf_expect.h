// Current context-file and template bytes as the tests expect them, laid
// out from the current file format (not through the converter's code).
#ifndef KOVA_TESTS_PTOZ_ICF_EXPECT_H
#define KOVA_TESTS_PTOZ_ICF_EXPECT_H

#include "icf_fixture.h"

#include <array>

// The 796-byte default settings block, laid out from the list of entries.
std::vector<uint8_t> expect_default_settings();

// Tag 10, the word 796 and the block: `first` over the defaults (cut to 796).
IcfBytes expect_settings(const std::vector<uint8_t>& first);

// Tag 16 and the 32-byte variable record.
IcfBytes expect_variable(const std::string& name, uint8_t kind, uint8_t valueType);

// Byte 4, the 22-byte item, the counted text and the counted code (bytes as
// given, so the test states the converted code).
IcfBytes expect_form_item(uint16_t word0, uint16_t word8, uint16_t word12, const std::string& text,
                          const std::vector<uint8_t>& code);

// Value type, 100, 1, counted text, the value bytes.
IcfBytes expect_element(uint8_t valueType, const std::string& text, const std::vector<uint8_t>& value);

// The sheet settings and their values before any sub-record 9.
struct SheetSettings {
    uint8_t s1 = 0, s2 = 0;
    uint16_t w1 = 0, w2 = 0;
    uint8_t s3 = 6, s4 = 1;
};

// Tag 14 and a window record converted from the 792-byte form: the screen
// area, the sheet rows and columns shown, the older values and x.
struct LongWindow {
    uint8_t top, left, bottom, right;
    uint8_t firstRow, firstColumn, lastRow, lastColumn;
    uint8_t oldRow, oldColumn;
    uint8_t x;
};
IcfBytes expect_window_long(const LongWindow& w, const SheetSettings& s = SheetSettings());

// Tag 14 and a window record copied from a 29-byte record.
IcfBytes expect_window_short(const std::vector<uint8_t>& record29);

// Tag 7, the 24-byte cell record, two counted texts and the value bytes.
IcfBytes expect_cell(uint8_t valueType, uint8_t column, uint8_t attr18, uint8_t attr19, uint16_t word20,
                     uint16_t word22, const std::string& text1, const std::string& text2,
                     const std::vector<uint8_t>& value);

// The bytes of a double, little-endian.
std::vector<uint8_t> expect_real(double value);

// A whole current context file: 20, the body, 0, the check sum.
std::vector<uint8_t> expect_context(const IcfBytes& body);
// A whole current template: 22, the body, 0, the layout and last byte, the
// check sum.
std::vector<uint8_t> expect_template(const IcfBytes& body, const std::vector<uint8_t>& layout, uint8_t lastByte);

#endif
