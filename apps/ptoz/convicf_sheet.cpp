// The worksheet block of a context file: sheet settings, sheet size, column
// widths, window lists of both older forms and cells of both older forms.
//
// Sub-records after a non-zero flag byte, until a byte 0:
//
//   older  payload                                  current output
//   9      s1, s2 (bytes), w1, w2 (words), s3, s4   nothing (remembered)
//   8      rows, columns (words)                    8, rows, columns
//   6      n, then n widths (words in a sheet of    6, columns, one width
//          tag 3, bytes in one of tag 13)           byte per column
//   5      792-byte windows, each opened by 5,      14 and a window record
//          the list ended by 0                      each, then 0
//   14     29-byte windows, each opened by 14,      the same
//          the list ended by 0
//   7      form A cells, each opened by 7, the      row groups, then 0
//          list ended by 0
//   12/15  form B row groups: row word, cells       row groups, then 0
//          each opened by 7; 15 opens the next
//
// The byte of a sub-record is also the opening byte of its first window,
// cell or row group.
//
// Current window record (32 bytes):
//
//   offset  value
//   0-3     zero
//   4-7     top row, left column, bottom row, right column on the screen
//   8-9     first sheet row, first sheet column shown
//   10-11   last sheet row, last sheet column shown
//   12-15   the older top row, left column, first row, first column
//   16-17   screen column after the last column shown (twice)
//   18-21   s1, s2, low byte of w1, low byte of w2
//   22-24   zero
//   25      64
//   26-27   the word 251
//   28-29   s3, s4
//   30-31   zero
//
// Older 792-byte window: word 0 low byte the first sheet column, word 2 low
// byte the first sheet row, bytes 4-7 left, top, right, bottom on the
// screen; the rest is dropped.  Older 29-byte window: bytes 2-23 -> 4-25,
// bytes 26-28 -> 28-30.
//
// Current cell record (24 bytes after its tag 7; a first and a second
// counted text and a value of its value type follow):
//
//   offset  value
//   0-15    zero (places of the environment's references)
//   16      value type
//   17      column
//   18-19   attribute bytes
//   20-23   two words
//
// Older cell, form A (26 bytes): byte 14 bits 0-3 -> 16, word 15 low byte
// -> 17, word 17 the row, byte 19 -> 18, byte 24 << 3 | byte 25 -> 19,
// word 20 -> 20, word 22 -> 22.  Form B (16 bytes): byte 8 bits 0-3 -> 16,
// byte 9 -> 17, byte 10 -> 18, byte 11 -> 19, word 12 -> 20, word 14 -> 22.
#include "convicf.h"
#include "convicf_internal.h"

#include "util/bytes.h"

#include <cstring>

namespace {

enum : uint8_t {
    SUB_END = 0,
    SUB_WINDOWS_792 = 5,
    SUB_WIDTHS = 6,
    SUB_CELLS_A = 7,
    SUB_SIZE = 8,
    SUB_SETTINGS = 9,
    SUB_CELLS_B_FIRST = 12,
    SUB_WINDOWS_29 = 14,
    SUB_CELLS_B = 15,
};

enum : uint8_t { TAG_SHEET = 13, TAG_WINDOW = 14, TAG_CELL = 7, TAG_ROW_GROUP = 15 };

enum {
    WINDOW_SIZE = 32,
    OLD_WINDOW_LONG = 792,
    OLD_WINDOW_SHORT = 29,
    CELL_SIZE = 24,
    OLD_CELL_A = 26,
    OLD_CELL_B = 16,
    WINDOW_MARK = 251,
};

// Sheet settings and size: they keep their last values from one sheet, and
// one file, to the next.
struct SheetState {
    uint8_t s1 = 0, s2 = 0;
    uint16_t w1 = 0, w2 = 0;
    uint8_t s3 = 6, s4 = 1;
    uint16_t rows = 0, columns = 0;
};

SheetState sheetState;

// What belongs to one sheet block: its column widths.
struct SheetBlock {
    std::vector<uint8_t> widths;
    bool widthsKnown = false;
};

int column_width(const SheetBlock& block, long column) {
    if (!block.widthsKnown || column < 0 || column >= sheetState.columns ||
        column >= static_cast<long>(block.widths.size()))
        return 0;
    return block.widths[static_cast<size_t>(column)];
}

void put_sheet_settings(uint8_t window[WINDOW_SIZE]) {
    window[18] = sheetState.s1;
    window[19] = sheetState.s2;
    window[20] = static_cast<uint8_t>(sheetState.w1);
    window[21] = static_cast<uint8_t>(sheetState.w2);
    window[28] = sheetState.s3;
    window[29] = sheetState.s4;
}

// Fits the columns and rows of the sheet into the window's screen area
// (bytes 4-7), starting from the first row and column read (bytes 14-15).
void fit_window(const SheetBlock& block, uint8_t window[WINDOW_SIZE]) {
    const long top = window[4], left = window[5], bottom = window[6], right = window[7];
    long firstRow = window[14], firstColumn = window[15];
    const long columns = sheetState.columns, rows = sheetState.rows;
    long x = left + 4;
    long lastColumn = firstColumn;
    for (long c = firstColumn; c <= columns - 1 && x + column_width(block, c) <= right; ++c) {
        x += column_width(block, c);
        lastColumn = c;
    }
    long lastRow = (bottom - top) + firstRow - 1;
    if (lastRow >= rows) lastRow = rows - 1;
    for (long c = firstColumn - 1; firstColumn != 0 && x + column_width(block, c) <= right; --c) {
        x += column_width(block, c);
        firstColumn = c;
    }
    while (firstRow != 0 && lastRow - firstRow + 1 < bottom - top) --firstRow;
    window[8] = static_cast<uint8_t>(firstRow);
    window[9] = static_cast<uint8_t>(firstColumn);
    window[10] = static_cast<uint8_t>(lastRow);
    window[11] = static_cast<uint8_t>(lastColumn);
    window[16] = window[17] = static_cast<uint8_t>(x);
}

void convert_long_window(const SheetBlock& block, const uint8_t old[OLD_WINDOW_LONG], uint8_t window[WINDOW_SIZE]) {
    const uint8_t firstColumn = old[0], firstRow = old[2];
    const uint8_t left = old[4], top = old[5], right = old[6], bottom = old[7];
    std::memset(window, 0, WINDOW_SIZE);
    window[4] = top;
    window[5] = left;
    window[6] = bottom;
    window[7] = right;
    window[12] = top;
    window[13] = left;
    window[14] = firstRow;
    window[15] = firstColumn;
    window[25] = 64;
    put2(window + 26, WINDOW_MARK);
    put_sheet_settings(window);
    fit_window(block, window);
}

void convert_short_window(const uint8_t old[OLD_WINDOW_SHORT], uint8_t window[WINDOW_SIZE]) {
    std::memset(window, 0, WINDOW_SIZE);
    std::memcpy(window + 4, old + 2, 22);
    put2(window + 26, WINDOW_MARK);
    std::memcpy(window + 28, old + 26, 3);
}

// A window list; the sub-record byte has opened its first window.
bool convert_windows(IcfConversion& conv, const SheetBlock& block, uint8_t opener) {
    const size_t oldSize = opener == SUB_WINDOWS_792 ? OLD_WINDOW_LONG : OLD_WINDOW_SHORT;
    uint8_t old[OLD_WINDOW_LONG];
    uint8_t window[WINDOW_SIZE];
    uint8_t tag = opener;
    while (tag == opener) {
        if (!icf_read(conv, old, oldSize)) return false;
        if (opener == SUB_WINDOWS_792)
            convert_long_window(block, old, window);
        else
            convert_short_window(old, window);
        icf_write_byte(conv, TAG_WINDOW);
        icf_write(conv, window, sizeof window);
        if (!icf_read_byte(conv, tag)) return false;
    }
    if (tag != SUB_END) {
        icf_fail_load(conv);
        return false;
    }
    icf_write_byte(conv, SUB_END);
    return icf_ok(conv);
}

// The texts and the value that follow a cell record.
bool write_cell(IcfConversion& conv, const uint8_t cell[CELL_SIZE]) {
    icf_write_byte(conv, TAG_CELL);
    icf_write(conv, cell, CELL_SIZE);
    return icf_copy_counted_text(conv) && icf_copy_counted_text(conv) && icf_convert_value(conv, cell[16]);
}

bool convert_cells_a(IcfConversion& conv) {
    uint8_t old[OLD_CELL_A];
    uint8_t cell[CELL_SIZE];
    uint16_t groupRow = 0;
    icf_write_byte(conv, TAG_ROW_GROUP);
    icf_write_word(conv, groupRow);
    uint8_t tag = TAG_CELL;
    while (tag == TAG_CELL) {
        if (!icf_read(conv, old, sizeof old)) return false;
        std::memset(cell, 0, sizeof cell);
        cell[16] = old[14] & 0x0F;
        cell[17] = old[15];
        cell[18] = old[19];
        cell[19] = static_cast<uint8_t>(old[24] << 3 | old[25]);
        std::memcpy(cell + 20, old + 20, 4);
        uint16_t row = get2(old + 17);
        if (row > groupRow) {
            groupRow = row;
            icf_write_byte(conv, TAG_ROW_GROUP);
            icf_write_word(conv, groupRow);
        }
        if (!write_cell(conv, cell) || !icf_read_byte(conv, tag)) return false;
    }
    if (tag != SUB_END) {
        icf_fail_load(conv, true);
        return false;
    }
    icf_write_byte(conv, SUB_END);
    return icf_ok(conv);
}

bool convert_cells_b(IcfConversion& conv) {
    uint8_t old[OLD_CELL_B];
    uint8_t cell[CELL_SIZE];
    uint8_t tag = TAG_ROW_GROUP;
    while (tag == TAG_ROW_GROUP) {
        uint16_t row;
        if (!icf_read_word(conv, row)) return false;
        icf_write_byte(conv, TAG_ROW_GROUP);
        icf_write_word(conv, row & 0xFF);
        if (!icf_read_byte(conv, tag)) return false;
        if (tag != TAG_CELL) {
            icf_fail_load(conv);
            return false;
        }
        while (tag == TAG_CELL) {
            if (!icf_read(conv, old, sizeof old)) return false;
            std::memset(cell, 0, sizeof cell);
            cell[16] = old[8] & 0x0F;
            std::memcpy(cell + 17, old + 9, 3);
            std::memcpy(cell + 20, old + 12, 4);
            if (!write_cell(conv, cell) || !icf_read_byte(conv, tag)) return false;
        }
    }
    // Any other byte ends the cells.
    icf_write_byte(conv, SUB_END);
    return icf_ok(conv);
}

bool read_sheet_settings(IcfConversion& conv) {
    uint8_t b[8];
    if (!icf_read(conv, b, sizeof b)) return false;
    sheetState.s1 = b[0];
    sheetState.s2 = b[1];
    sheetState.w1 = get2(b + 2);
    sheetState.w2 = get2(b + 4);
    sheetState.s3 = b[6];
    sheetState.s4 = b[7];
    return true;
}

bool convert_sheet_size(IcfConversion& conv) {
    uint16_t rows, columns;
    if (!icf_read_word(conv, rows) || !icf_read_word(conv, columns)) return false;
    sheetState.rows = rows;
    sheetState.columns = columns;
    icf_write_byte(conv, SUB_SIZE);
    icf_write_word(conv, rows);
    icf_write_word(conv, columns);
    return icf_ok(conv);
}

// Column widths: one byte per column of the sheet size; widths beyond it
// are read and dropped, columns beyond the widths read are 0.
bool convert_widths(IcfConversion& conv, SheetBlock& block) {
    uint16_t count;
    if (!icf_read_word(conv, count)) return false;
    block.widths.assign(sheetState.columns, 0);
    block.widthsKnown = true;
    const size_t size = conv.byteWidths ? 1 : 2;
    for (size_t i = 0; i < count; ++i) {
        uint8_t width[2];
        if (!icf_read(conv, width, size)) return false;
        if (i < block.widths.size()) block.widths[i] = width[0];
    }
    icf_write_byte(conv, SUB_WIDTHS);
    icf_write_word(conv, sheetState.columns);
    icf_write(conv, block.widths.data(), block.widths.size());
    return icf_ok(conv);
}

bool convert_sub_record(IcfConversion& conv, SheetBlock& block, uint8_t tag) {
    switch (tag) {
    case SUB_SETTINGS: return read_sheet_settings(conv);
    case SUB_SIZE: return convert_sheet_size(conv);
    case SUB_WIDTHS: return convert_widths(conv, block);
    case SUB_WINDOWS_792:
    case SUB_WINDOWS_29: return convert_windows(conv, block, tag);
    case SUB_CELLS_A: return convert_cells_a(conv);
    case SUB_CELLS_B_FIRST:
    case SUB_CELLS_B: return convert_cells_b(conv);
    default: icf_fail_load(conv); return false;
    }
}

} // namespace

void convicf_reset() { sheetState = SheetState(); }

bool icf_convert_sheet(IcfConversion& conv, int tag) {
    conv.byteWidths = tag == TAG_SHEET;
    icf_write_byte(conv, TAG_SHEET);
    uint8_t flag;
    if (!icf_read_byte(conv, flag)) return false;
    icf_write_byte(conv, flag);
    if (flag == 0) return icf_ok(conv);
    SheetBlock block;
    uint8_t sub;
    while (icf_read_byte(conv, sub)) {
        if (sub == SUB_END) {
            icf_write_byte(conv, SUB_END);
            return icf_ok(conv);
        }
        if (!convert_sub_record(conv, block, sub)) return false;
    }
    return false;
}
