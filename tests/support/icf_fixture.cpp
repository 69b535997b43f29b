/*
 * Builds older context files and templates in memory as byte strings with marked offsets. The
 * IcfBytes methods append at the end and return the object, so a record is one chain in file
 * order. Record builders start their piece with a mark at offset 0, and then() joins pieces while
 * shifting their marks. icf_old_context and icf_old_template wrap a finished body and append the
 * sum last, because it covers everything before it.
 */
#include "icf_fixture.h"

#include "util/bytes.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>

IcfBytes& IcfBytes::mark() {
    marks.push_back(data.size());
    return *this;
}

IcfBytes& IcfBytes::byte(uint8_t value) {
    data.push_back(value);
    return *this;
}

IcfBytes& IcfBytes::word(uint16_t value) {
    data.push_back(static_cast<uint8_t>(value));
    data.push_back(static_cast<uint8_t>(value >> 8));
    return *this;
}

IcfBytes& IcfBytes::bytes(const std::vector<uint8_t>& values) {
    data.insert(data.end(), values.begin(), values.end());
    return *this;
}

IcfBytes& IcfBytes::fill(size_t count, uint8_t value) {
    data.insert(data.end(), count, value);
    return *this;
}

// The count includes the closing zero and must fit a word, so a text can have at most 65534 bytes.
// An empty text becomes 01 00 00, which differs from the bare zero count of no_text().
IcfBytes& IcfBytes::counted_text(const std::string& text) {
    word(static_cast<uint16_t>(text.size() + 1));
    data.insert(data.end(), text.begin(), text.end());
    return byte(0);
}

IcfBytes& IcfBytes::counted_raw(const std::vector<uint8_t>& values) {
    word(static_cast<uint16_t>(values.size()));
    return bytes(values);
}

IcfBytes& IcfBytes::real(double value) {
    // Shifting the copied bits out lowest byte first keeps the order independent of the host: 1.0
    // gives six bytes 00, then F0 3F.
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i) data.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    return *this;
}

IcfBytes& IcfBytes::then(const IcfBytes& piece) {
    // Taken before the piece's bytes go in: a mark 0 in a piece added after 351 bytes becomes 351.
    const size_t base = data.size();
    for (size_t at : piece.marks) marks.push_back(base + at);
    return bytes(piece.data);
}

uint16_t icf_sum(const std::vector<uint8_t>& bytes) {
    uint16_t sum = 0;
    for (uint8_t b : bytes) sum = static_cast<uint16_t>(sum + b);
    return sum;
}

// The first byte is 192 plus the exponent, then seven bytes hold two digits each, high half first:
// "125" with exponent 3 gives C3 12 50 and five zeros. Digits past the fourteenth are dropped.
// Zero needs icf_old_zero(), since a string of zeros would still get a first byte based on 192.
std::vector<uint8_t> icf_old_number(const std::string& digits, int exponent, bool negative) {
    int d[14] = {};
    for (size_t i = 0; i < digits.size() && i < 14; ++i) d[i] = digits[i] - '0';
    uint8_t head = static_cast<uint8_t>(192 + exponent);
    if (negative) {
        head = static_cast<uint8_t>(~head);
        // ten's complement of the 14 digits
        int i = 13;
        while (i >= 0 && d[i] == 0) --i;
        // The last nonzero digit is taken from 10 and those before it from 9, which subtracts from
        // 10^14 without borrowing: 125 becomes 875. Trailing zeros stay as they are.
        if (i >= 0) {
            d[i] = 10 - d[i];
            for (--i; i >= 0; --i) d[i] = 9 - d[i];
        }
    }
    std::vector<uint8_t> out{head};
    for (int i = 0; i < 14; i += 2) out.push_back(static_cast<uint8_t>(d[i] << 4 | d[i + 1]));
    return out;
}

std::vector<uint8_t> icf_old_zero() { return {0x80, 0, 0, 0, 0, 0, 0, 0}; }

std::vector<uint8_t> icf_counted_text_bytes(const std::string& text) { return IcfBytes().counted_text(text).data; }

// A name is cut at nine bytes; a shorter one is followed by zeros, and one of exactly nine has no
// zero after it. Bytes 10 to 17 of the header keep the filler.
IcfBytes icf_old_variable(const std::string& name, uint8_t kind, uint8_t typeByte) {
    IcfBytes b;
    b.mark().byte(1);
    std::vector<uint8_t> header(19, ICF_JUNK);
    std::memset(header.data(), 0, 9);
    std::memcpy(header.data(), name.data(), std::min<size_t>(name.size(), 9));
    header[9] = kind;
    header[18] = typeByte;
    return b.bytes(header);
}

IcfBytes icf_old_form_item(uint16_t word0, uint16_t word8, uint16_t word12, const std::string& text,
                           const std::vector<uint8_t>& code) {
    IcfBytes b;
    std::vector<uint8_t> item(14, ICF_JUNK);
    auto put = [&](size_t at, uint16_t v) {
        item[at] = static_cast<uint8_t>(v);
        item[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    put(0, word0);
    put(8, word8);
    put(12, word12);
    b.mark().byte(4).bytes(item).counted_text(text);
    if (code.empty())
        b.no_text();
    else
        b.counted_raw(code);
    return b;
}

IcfBytes icf_old_element(uint8_t typeByte, const std::string& text, const std::vector<uint8_t>& value) {
    IcfBytes b;
    return b.mark().byte(typeByte).counted_text(text).bytes(value);
}

IcfBytes icf_old_settings_short(const std::vector<uint8_t>& block) {
    IcfBytes b;
    b.mark().byte(2).bytes(block);
    // The 1 is the tag. A shorter block is padded with zeros and a longer one cut, so the record
    // is 351 bytes whatever the caller passes.
    b.data.resize(1 + 350, 0);
    return b;
}

IcfBytes icf_old_settings(const std::vector<uint8_t>& block) {
    IcfBytes b;
    return b.mark().byte(10).word(static_cast<uint16_t>(block.size())).bytes(block);
}

IcfBytes icf_old_sheet_settings(uint8_t s1, uint8_t s2, uint16_t w1, uint16_t w2, uint8_t s3, uint8_t s4) {
    IcfBytes b;
    return b.mark().byte(9).byte(s1).byte(s2).word(w1).word(w2).byte(s3).byte(s4);
}

IcfBytes icf_old_sheet_size(uint16_t rows, uint16_t columns) {
    IcfBytes b;
    return b.mark().byte(8).word(rows).word(columns);
}

IcfBytes icf_old_widths(const std::vector<uint16_t>& widths, bool asWords) {
    IcfBytes b;
    b.mark().byte(6).word(static_cast<uint16_t>(widths.size()));
    for (uint16_t w : widths) {
        // The count is a word in both forms; as bytes, a width over 255 keeps just its low byte,
        // 0x0115 becoming 0x15.
        if (asWords)
            b.word(w);
        else
            b.byte(static_cast<uint8_t>(w));
    }
    return b;
}

IcfBytes icf_old_window_long(uint16_t firstColumn, uint16_t firstRow, uint8_t left, uint8_t top, uint8_t right,
                             uint8_t bottom) {
    std::vector<uint8_t> record(792, ICF_JUNK);
    record[0] = static_cast<uint8_t>(firstColumn);
    record[1] = static_cast<uint8_t>(firstColumn >> 8);
    record[2] = static_cast<uint8_t>(firstRow);
    record[3] = static_cast<uint8_t>(firstRow >> 8);
    record[4] = left;
    record[5] = top;
    record[6] = right;
    record[7] = bottom;
    IcfBytes b;
    return b.mark().byte(5).bytes(record);
}

IcfBytes icf_old_window_short(const std::vector<uint8_t>& record29) {
    IcfBytes b;
    b.mark().byte(14).bytes(record29);
    b.data.resize(1 + 29, 0);
    return b;
}

namespace {

IcfBytes cell_tail(IcfBytes& b, const IcfOldCell& cell) {
    return b.counted_text(cell.text1).counted_text(cell.text2).bytes(cell.value);
}

} // namespace

// The column and row start at odd offsets, 15 and 17, and bytes 0 to 13 stay filler. This form has
// no place for attr2, which is ignored.
IcfBytes icf_old_cell_a(const IcfOldCell& cell) {
    std::vector<uint8_t> r(26, ICF_JUNK);
    r[14] = cell.typeByte;
    put2(&r[15], cell.column);
    put2(&r[17], cell.row);
    r[19] = cell.attr1;
    put2(&r[20], cell.word1);
    put2(&r[22], cell.word2);
    r[24] = cell.attrHigh;
    r[25] = cell.attrLow;
    IcfBytes b;
    b.mark().byte(7).bytes(r);
    return cell_tail(b, cell);
}

// The column is a single byte here, so 256 would be written as 0. The row, attrHigh and attrLow
// are not written.
IcfBytes icf_old_cell_b(const IcfOldCell& cell) {
    std::vector<uint8_t> r(16, ICF_JUNK);
    r[8] = cell.typeByte;
    r[9] = static_cast<uint8_t>(cell.column);
    r[10] = cell.attr1;
    r[11] = cell.attr2;
    put2(&r[12], cell.word1);
    put2(&r[14], cell.word2);
    IcfBytes b;
    b.mark().byte(7).bytes(r);
    return cell_tail(b, cell);
}

IcfBytes icf_old_context(const IcfBytes& body, uint8_t kindByte, uint16_t sumError) {
    IcfBytes file;
    file.mark().byte(kindByte).then(body).mark().byte(0);
    // Summed before its own two bytes are appended. The addition below wraps at 16 bits, so a
    // nonzero sumError always gives a different word.
    const uint16_t sum = icf_sum(file.data);
    return file.mark().word(static_cast<uint16_t>(sum + sumError));
}

IcfBytes icf_old_template(const IcfBytes& body, const std::vector<uint8_t>& layout1449, uint8_t lastByte,
                          uint8_t kindByte, uint16_t sumError) {
    IcfBytes file;
    file.mark().byte(kindByte).then(body).mark().byte(0).mark().bytes(layout1449);
    // Brings the layout to exactly 1449 bytes, by zeros or by cutting, and must run before the
    // last byte is added. The finished file is the body plus 1454 bytes.
    file.data.resize(1 + body.size() + 1 + 1449, 0);
    file.mark().byte(lastByte);
    const uint16_t sum = icf_sum(file.data);
    return file.mark().word(static_cast<uint16_t>(sum + sumError));
}

std::vector<uint8_t> icf_layout_pattern() {
    std::vector<uint8_t> layout(1449);
    // Starts 3, 10, 17 and wraps at 256. As 7 is odd, values repeat only after 256 bytes, so a
    // shifted or lost byte shows.
    for (size_t i = 0; i < layout.size(); ++i) layout[i] = static_cast<uint8_t>(i * 7 + 3);
    return layout;
}

std::vector<uint8_t> icf_rich_code(const std::vector<uint8_t>& number) {
    const uint8_t head[] = {0x10, 0xF8}, tail[] = {0xE9, 'R', 'A', 'T', 'E', 0, 0x00};
    std::vector<uint8_t> code(sizeof head + number.size() + sizeof tail);
    std::copy(std::begin(head), std::end(head), code.begin());
    std::copy(number.begin(), number.end(), code.begin() + sizeof head);
    // Placed from the end so that a number of any length fits between: eight bytes give a code of
    // 2 + 8 + 7 = 17.
    std::copy(std::begin(tail), std::end(tail), code.end() - sizeof tail);
    return code;
}

// The value and closing text after icf_old_variable get no mark, so they belong to the variable's
// record; form items and table elements bring marks of their own.
IcfBytes icf_old_rich_variables() {
    const std::vector<uint8_t> code = icf_rich_code(icf_old_number("2", 1));
    IcfBytes b;
    b.then(icf_old_variable("RATE", 0, 1)).bytes(icf_old_number("125", 3)).counted_text("rate");
    b.then(icf_old_variable("LOSS", 0, 1)).bytes(icf_old_number("5", 1, true)).no_text();
    b.then(icf_old_variable("TITLE", 0, 4)).counted_text("Quarterly").counted_text("title");
    b.then(icf_old_variable("FLAG", 0, 2)).bytes({1, 0}).no_text();
    b.then(icf_old_variable("TOTAL", 32, 1)).counted_raw(code).counted_text("total");
    b.then(icf_old_variable("ENTRY", 16, 0))
        .then(icf_old_form_item(10, 20, 30, "Rate", code))
        .then(icf_old_form_item(11, 21, 31, "Title", {}))
        .byte(0)
        .counted_text("entry form");
    b.then(icf_old_variable("TABLE", 48, 1)).word(1).word(2).byte(ICF_JUNK);
    b.then(icf_old_element(1, "first", icf_old_number("3", 1)));
    b.then(icf_old_element(4, "second", icf_counted_text_bytes("three")));
    b.no_text();
    return b;
}

IcfBytes icf_old_rich_settings() {
    IcfBytes b;
    b.then(icf_old_settings_short(std::vector<uint8_t>(350, 0x11)));
    b.then(icf_old_settings(std::vector<uint8_t>(600, 0x22)));
    return b;
}

IcfOldCell icf_rich_cell(uint8_t type, uint16_t column, uint16_t row, std::vector<uint8_t> value) {
    IcfOldCell c;
    c.typeByte = type;
    c.column = column;
    c.row = row;
    c.attr1 = 0x12;
    c.attr2 = 0x34;
    c.attrHigh = 3;
    c.attrLow = 4;
    c.word1 = 0x0506;
    c.word2 = 0x0708;
    c.text1 = "t" + std::to_string(row);
    c.text2 = "c" + std::to_string(column);
    c.value = std::move(value);
    return c;
}

std::vector<uint8_t> icf_rich_window() {
    std::vector<uint8_t> window(29);
    for (int i = 0; i < 29; ++i) window[i] = static_cast<uint8_t>(200 - i);
    return window;
}

IcfBytes icf_old_rich_sheets() {
    IcfBytes b;
    // The 0 after the windows ends their list; the two at the end close the cells and then the
    // sheet. The width 0x0115 has a nonzero high byte, so losing that byte would change it.
    b.mark()
        .byte(3)
        .byte(1)
        .then(icf_old_sheet_settings(1, 0, 0x0102, 0x0304, 5, 2))
        .then(icf_old_sheet_size(100, 5))
        .then(icf_old_widths({20, 0x0115, 30}, true))
        .then(icf_old_window_long(1, 10, 0, 2, 79, 12))
        .then(icf_old_window_long(0, 98, 40, 13, 79, 22))
        .byte(0)
        .then(icf_old_cell_a(icf_rich_cell(1, 0, 0, icf_old_number("1", 1))))
        .then(icf_old_cell_a(icf_rich_cell(4, 1, 2, icf_counted_text_bytes("two"))))
        .then(icf_old_cell_a(icf_rich_cell(2, 2, 2, {7, 0})))
        .byte(0)
        .byte(0);
    // Form B cells hold no row, so a byte and a word come before each: 12 with 4, then 15 with
    // 0x0105. The row 0 given to icf_rich_cell shows only in the text "t0".
    b.mark()
        .byte(13)
        .byte(2)
        .then(icf_old_window_short(icf_rich_window()))
        .byte(0)
        .byte(12)
        .word(4)
        .then(icf_old_cell_b(icf_rich_cell(1, 3, 0, icf_old_number("25", 2))))
        .byte(15)
        .word(0x0105)
        .then(icf_old_cell_b(icf_rich_cell(2, 4, 0, {9, 9})))
        .byte(0)
        .byte(0);
    // With flag byte 0 the sheet is these two bytes alone, without sub-records or a closing 0.
    b.mark().byte(13).byte(0);
    return b;
}
