/*
 * Builds the default settings block from a constant table. Small compile-time builders make the
 * entries, one builder for each kind of value, and settings_default_block walks the table once,
 * writing name, tag byte and value back to back before the fixed tail. The writer does no bounds
 * checks of its own: a compile-time sum of the entry sizes guarantees that everything fits the
 * block exactly. Nothing here changes at run time, so calls are independent of one another.
 */
#include "settings_table.h"

#include <cstring>

namespace {

constexpr uint8_t OFF = 0, ON = 1;

// The parameter type accepts only an array of five characters, so a literal must have exactly four
// and its NUL; shorter names are padded with blanks, as in "M1  ". A name of another length does
// not compile.
constexpr SettingsEntry logical(const char (&name)[5], uint8_t value) {
    return {{name[0], name[1], name[2], name[3], 0}, SETTING_LOGICAL, 1, value, nullptr};
}

// `value` must fit in `length` bytes, because the writer drops the higher ones: 300 in one byte
// would come out as 44, so BAUD takes two.
constexpr SettingsEntry number(const char (&name)[5], uint8_t length, uint16_t value) {
    return {{name[0], name[1], name[2], name[3], 0}, SETTING_NUMBER, length, value, nullptr};
}

// The length is given separately because a value may contain zero bytes, which strlen would stop
// at. It must not exceed the literal's bytes, since the writer copies that many. Only the pointer
// is kept, so the text must outlive the table, as a literal does.
constexpr SettingsEntry text(const char (&name)[5], uint8_t length, const char* value) {
    return {{name[0], name[1], name[2], name[3], 0}, SETTING_TEXT, length, 0, value};
}

// What follows the entries in the block.
constexpr uint8_t blockTail[] = {0, 0, 0, 0, 0x41, 0, 0};

} // namespace

// The order here is the order in the block, so moving an entry or changing its length shifts those
// behind it. A constexpr object is local to its source file by default; the extern declaration in
// the header is what makes it visible to others.
constexpr SettingsEntry settingsTable[SETTINGS_ENTRY_COUNT] = {
    logical("STEP", OFF),
    logical("BELL", ON),
    logical("AUTO", OFF),
    text("CCCS", 1, "]"),
    text("CCNS", 1, "^"),
    number("SPAC", 1, 2),
    text("M1  ", 1, "$"),
    text("MS  ", 1, "*"),
    text("CCOS", 1, "["),
    number("PDEP", 1, 60),
    number("PMAR", 1, 0),
    text("PEJE", 1, "\f"),
    number("PWID", 1, 120),
    logical("PAUS", ON),
    text("POCS", 4, "\0\0\0\0"),
    text("PCCS", 4, "\0\0\0\0"),
    text("PROM", 1, "_"),
    logical("OCON", ON),
    logical("ODSK", OFF),
    logical("OPRN", OFF),
    logical("LMOD", OFF),
    logical("STAT", ON),
    logical("DCNT", ON),
    logical("DMIN", ON),
    logical("DMAX", ON),
    logical("DSUM", ON),
    logical("DAVE", ON),
    logical("DVAR", ON),
    logical("DSDV", ON),
    text("PNT ", 1, "."),
    logical("ICAS", ON),
    logical("IMAC", OFF),
    number("LNUM", 1, 14),
    number("LSTR", 1, 15),
    number("LLOG", 1, 5),
    number("CF  ", 1, 0),
    logical("SUPD", OFF),
    logical("SUPH", OFF),
    logical("SKIP", OFF),
    logical("INUP", ON),
    text("FORG", 5, "WWWWC"),
    text("BACG", 5, "UUUUA"),
    number("ECOL", 1, 30),
    number("EROW", 1, 24),
    logical("COMP", ON),
    number("SIGD", 1, 14),
    logical("SERR", OFF),
    text("DELI", 1, "\0"),
    logical("ICOM", OFF),
    text("SCMD", 1, "'"),
    number("DECI", 1, 2),
    number("AROW", 2, 20),
    number("ACOL", 2, 2),
    logical("LEGN", OFF),
    number("LROW", 1, 0),
    number("LCOL", 1, 0),
    logical("GRID", ON),
    logical("KEEP", ON),
    logical("DDT ", OFF),
    number("XPOW", 1, 0),
    number("YPOW", 1, 0),
    logical("PST ", OFF),
    number("PTYP", 1, 1),
    logical("SECB", OFF),
    logical("WFU ", ON),
    logical("SPGN", OFF),
    logical("LEGH", OFF),
    text("DTYP", 1, "M"),
    number("HOLD", 2, 60),
    number("BAUD", 2, 300),
    text("PARI", 1, "E"),
    number("STOP", 1, 1),
    number("RTOC", 2, 10),
    number("TTOC", 2, 10),
    text("PRTO", 1, "M"),
    number("RBUF", 2, 256),
    number("TBUF", 2, 256),
    number("UTHD", 2, 240),
    number("LTHD", 2, 16),
    logical("HELP", OFF),
    number("TICK", 2, 18),
    logical("XOFF", ON),
    text("MNTR", 1, "V"),
    logical("LECO", OFF),
    number("REOL", 1, 0),
    number("TEOL", 1, 0),
    number("RTRY", 2, 10),
    number("LLEN", 2, 256),
    logical("TEXT", ON),
    logical("IMRK", OFF),
    logical("TDD ", OFF),
    text("LOGD", 1, "!"),
    logical("CECO", OFF),
    logical("GUID", OFF),
    number("ATTN", 1, 27),
    logical("SWIN", OFF),
    number("CBUF", 2, 8192),
    number("EOLP", 2, 9),
    logical("ECHO", OFF),
    logical("TURN", OFF),
    logical("CRLF", OFF),
    logical("HOST", OFF),
    number("BITS", 1, 7),
    number("CMAX", 2, 100),
    logical("PREV", OFF),
    number("SMAX", 2, 500),
    logical("ULCL", OFF),
    number("UCMP", 1, 0),
    text("SORD", 8, "F\0\0\0\0\0\0\0"),
    text("RIGR", 1, "M"),
    text("WHN ", 1, "L"),
    text("TRYP", 1, "S"),
    text("CFJO", 1, "M"),
    text("CFCO", 1, "M"),
    number("UNKN", 1, 20),
    number("NUMV", 1, 4),
    number("BEST", 1, 4),
    text("TRAC", 1, "N"),
    text("CFVA", 2, "PC"),
    logical("OCF ", OFF),
    logical("ICF ", OFF),
    number("OFUZ", 1, 1),
    number("IFUZ", 1, 1),
    number("HRES", 1, 4),
    number("WRES", 1, 4),
};

namespace {

// Each entry takes 4 name bytes, 1 tag byte and its value, so a two-byte number counts 7.
constexpr size_t entries_size() {
    size_t size = 0;
    for (const SettingsEntry& entry : settingsTable) size += 5 + entry.length;
    return size;
}

// The sum must be 789, which with the 7 tail bytes makes 796. A forgotten entry is caught too: the
// array ends in a zero-filled one that counts 5 bytes but no value, so the total comes out short.
static_assert(entries_size() + sizeof blockTail == SETTINGS_BLOCK_SIZE,
              "the settings entries and the tail fill the block");

} // namespace

void settings_default_block(uint8_t out[SETTINGS_BLOCK_SIZE]) {
    size_t at = 0;
    std::memset(out, 0, SETTINGS_BLOCK_SIZE);
    for (const SettingsEntry& entry : settingsTable) {
        std::memcpy(out + at, entry.name, 4);
        // The kind goes into the top two bits: a logical gives 0x41, a two-byte number 0x82 and a
        // five-byte text 0xC5. A length above 63 would spill into the kind bits.
        out[at + 4] = static_cast<uint8_t>(entry.kind << 6 | entry.length);
        at += 5;
        if (entry.kind == SETTING_TEXT) {
            // memcpy rather than a string copy, so that zero bytes inside a value are written and
            // no terminator is added.
            std::memcpy(out + at, entry.text, entry.length);
        } else {
            // The low byte goes first: 300 is written as 0x2C, 0x01. The default has only 16 bits,
            // so bytes from the third on would be 0. Logicals take this path as well, as a single
            // byte.
            for (int i = 0; i < entry.length; ++i)
                out[at + i] = static_cast<uint8_t>(i < 2 ? entry.number >> (8 * i) : 0);
        }
        at += entry.length;
    }
    // `at` has reached 789 here, so the tail ends exactly at the end of `out`.
    std::memcpy(out + at, blockTail, sizeof blockTail);
}
