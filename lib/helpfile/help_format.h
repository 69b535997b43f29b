// The help file "lexkeep.hlp": its layout, shared by the help viewer and the
// help compiler.
//
// The file is read as bytes.  It starts with an index of 4-byte entries,
// entry k at offset 4 * k for k = 0 to topicCount; the topic texts follow
// anywhere after it.
//
// Index entry (little-endian 16-bit words):
//   offset 0  16 bits  bits 0-15 of the text's file offset
//   offset 2  16 bits  bits 12-15: bits 16-19 of the file offset;
//                      bits 0-11: length of the text in bytes (0-4095)
// Entry 0 holds topicCount, the highest topic number, in its length field;
// its offset is not used.  Topics are numbered from 1.
//
// Text bytes: 10 ends a line; 160-211 stand for the words and blank runs
// of the word table; every other byte is one character.  The window shows
// at most 17 lines of 38 characters; text after the last line end is not
// shown.
#ifndef KOVA_HELPFILE_HELP_FORMAT_H
#define KOVA_HELPFILE_HELP_FORMAT_H

#include <cstdint>

enum : int {
    HELP_TOPICS = 21,     // topics the program asks for: 1 to 21
    HELP_LINES = 17,      // lines a topic shows
    HELP_LINE_WIDTH = 38, // characters a line shows
    HELP_INDEX_ENTRY_SIZE = 4,
    HELP_MAX_TEXT = 0x0FFF,   // length field: 12 bits
    HELP_MAX_OFFSET = 0xFFFFF // offset: 20 bits
};

enum : uint8_t {
    HELP_LINE_END = 10,
    HELP_FIRST_TOKEN = 160,
    HELP_LAST_TOKEN = 211,
};

struct HelpIndexEntry {
    uint32_t offset; // 0 to HELP_MAX_OFFSET
    uint16_t length; // 0 to HELP_MAX_TEXT
};

HelpIndexEntry decodeHelpIndexEntry(const uint8_t bytes[HELP_INDEX_ENTRY_SIZE]);
// Offset and length are cut to their 20 and 12 bits.
void encodeHelpIndexEntry(HelpIndexEntry entry, uint8_t bytes[HELP_INDEX_ENTRY_SIZE]);

// The text a token byte stands for; null for a byte that is no token.
const char* helpTokenText(uint8_t byte);

#endif
