// The help file's index entries and word table.
#include "helpfile/help_format.h"

#include "util/bytes.h"

namespace {

// Bytes 160 to 211, in order; the first five are runs of blanks.
const char* const kWordTable[HELP_LAST_TOKEN - HELP_FIRST_TOKEN + 1] = {
    "          ", "     ",    "    ",    "   ",     "  ",      "spreadsheet", "definition", "expression", "vocabulary",
    "displayed",  "employee", "display", "command", "current", "values",      "screen",     "number",     "allows",
    "select",     "return",   "fields",  "record",  "option",  "system",      "choose",     "should",     "table",
    "graph",      "enter",    "field",   "data",    "name",    "menu",        "when",       "have",       "that",
    "want",       "this",     "will",    "file",    "cell",    "This",        "the",        "you",        "You",
    "The",        "and",      "are",     "be",      "for",     "to",          "of",
};

} // namespace

// Reverses encodeHelpIndexEntry. The bytes 34 12 05 20 (hex) give low 0x1234 and high 0x2005, so
// offset 0x21234 and length 5.
HelpIndexEntry decodeHelpIndexEntry(const uint8_t bytes[HELP_INDEX_ENTRY_SIZE]) {
    uint16_t low = get2(bytes);
    uint16_t high = get2(bytes + 2);
    // The widening to 32 bits comes before the shift by 16, so the top four offset bits land above
    // the low word.
    return HelpIndexEntry{static_cast<uint32_t>(low) | (static_cast<uint32_t>(high >> 12) << 16),
                          static_cast<uint16_t>(high & HELP_MAX_TEXT)};
}

void encodeHelpIndexEntry(HelpIndexEntry entry, uint8_t bytes[HELP_INDEX_ENTRY_SIZE]) {
    uint32_t offset = entry.offset & HELP_MAX_OFFSET;
    put2(bytes, static_cast<uint16_t>(offset & 0xFFFF));
    // An unmasked length would spill into the offset's bits: 4096 would set bit 12, which is
    // offset bit 16. Masked, it is stored as 0.
    put2(bytes + 2, static_cast<uint16_t>(((offset >> 16) << 12) | (entry.length & HELP_MAX_TEXT)));
}

const char* helpTokenText(uint8_t byte) {
    // Keeps the index within the table's 0 to 51: byte 165 gives entry 5, "spreadsheet".
    if (byte < HELP_FIRST_TOKEN || byte > HELP_LAST_TOKEN) return nullptr;
    return kWordTable[byte - HELP_FIRST_TOKEN];
}
