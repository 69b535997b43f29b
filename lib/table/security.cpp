// The security scheme: effective key and scrambler.
#include "table/security.h"

namespace {

uint8_t rotate_left(uint8_t value) {
    return static_cast<uint8_t>((value << SCRAMBLE_ROTATION) |
                                (value >> (8 - SCRAMBLE_ROTATION)));
}

}  // namespace

uint8_t secured_key(uint8_t scrambleKey, uint16_t security) {
    unsigned key = (scrambleKey + (security & 0xFFu) + (security >> 8)) & 0xFFu;
    if (key < SECURITY_LOWER_BOUND) key += SECURITY_ADDEND;
    return static_cast<uint8_t>(key);
}

uint8_t effective_key(uint8_t scrambleKey, uint8_t kindByte, uint16_t security) {
    if (kindByte & 0x80) return secured_key(scrambleKey, security);
    return scrambleKey;
}

void scramble(uint8_t* data, size_t length, uint8_t key) {
    uint8_t state = key;
    for (size_t i = 0; i < length; ++i) {
        uint8_t stored = static_cast<uint8_t>(state ^ static_cast<uint8_t>(~data[i]));
        data[i] = stored;
        state = rotate_left(stored);
    }
}

void unscramble(uint8_t* data, size_t length, uint8_t key) {
    uint8_t state = key;
    for (size_t i = 0; i < length; ++i) {
        uint8_t stored = data[i];
        data[i] = static_cast<uint8_t>(static_cast<uint8_t>(~stored) ^ state);
        state = rotate_left(stored);
    }
}
