// The system's settings table: the defaults behind the 796-byte settings
// block of a current context file.
//
// The block is the entries in order, each laid out as
//
//   offset  size  value
//   0       4     name, blank-padded, no terminator
//   4       1     kind and length: bits 6-7 the kind (01 logical, 10 number,
//                 11 text), bits 0-5 the value's length in bytes
//   5       n     the value: a logical is 0 (off) or 1 (on), a number an
//                 unsigned little-endian integer of n bytes, a text n bytes
//
// 125 entries take 789 bytes; four zero bytes, the byte 0x41 and two zero
// bytes end the block.
#ifndef KOVA_PTOZ_SETTINGS_TABLE_H
#define KOVA_PTOZ_SETTINGS_TABLE_H

#include <cstddef>
#include <cstdint>

enum { SETTINGS_ENTRY_COUNT = 125, SETTINGS_BLOCK_SIZE = 796 };

enum : uint8_t { SETTING_LOGICAL = 1, SETTING_NUMBER = 2, SETTING_TEXT = 3 };

struct SettingsEntry {
    char name[5];     // four characters and a NUL
    uint8_t kind;     // SETTING_LOGICAL, SETTING_NUMBER or SETTING_TEXT
    uint8_t length;   // bytes of the value
    uint16_t number;  // logical (0 or 1) or number default
    const char* text; // text default, `length` bytes (zero bytes allowed)
};

extern const SettingsEntry settingsTable[SETTINGS_ENTRY_COUNT];

// Lays the table out as the settings block with every entry at its default.
void settings_default_block(uint8_t out[SETTINGS_BLOCK_SIZE]);

#endif
