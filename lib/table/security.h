// The security scheme shared by every program that reads or writes tables:
// the effective key and the scrambler.  These constants live here and
// nowhere else; files are readable across programs only when they agree.
#ifndef KOVA_TABLE_SECURITY_H
#define KOVA_TABLE_SECURITY_H

#include <cstddef>
#include <cstdint>

enum : unsigned {
    SECURITY_LOWER_BOUND = 0x20, // an effective key below this ...
    SECURITY_ADDEND = 0x61,      // ... is raised by this
    SCRAMBLE_ROTATION = 3,       // bits, 8-bit rotate left
};

// Effective key from a table's scrambleKey, its kind byte and its two
// security bytes (low byte first): with bit 7 of the kind byte set, both
// bytes are added modulo 256 and the result is raised by the addend when
// below the lower bound.  0 means the table is stored in plain.
uint8_t effective_key(uint8_t scrambleKey, uint8_t kindByte, uint16_t security);

// Key of the customized-security computation alone (bit 7 assumed set).
uint8_t secured_key(uint8_t scrambleKey, uint16_t security);

// Scrambles / unscrambles a buffer in place with effective key `key`; the
// state starts at `key` for each call.  Key 0 is applied as it stands (the
// older generation's files are unscrambled whatever their key).
void scramble(uint8_t* data, size_t length, uint8_t key);
void unscramble(uint8_t* data, size_t length, uint8_t key);
// Scrambles `length` plain bytes into `out`, which is either `plain` itself
// or a buffer that does not overlap it.
void scramble_copy(uint8_t* out, const uint8_t* plain, size_t length, uint8_t key);
// Unscrambles `length` stored bytes into `out`, which is either `stored`
// itself or a buffer that does not overlap it.
void unscramble_copy(uint8_t* out, const uint8_t* stored, size_t length, uint8_t key);

#endif
