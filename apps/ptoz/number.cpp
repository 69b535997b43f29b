// Older-generation numbers and the number constants of expression codes.
//
// Older number (8 bytes): byte 0 is 192 plus the decimal exponent (bit 7
// set for a positive number), bytes 1-7 hold 14 packed decimal digits, high
// digit first: the value is 0.d1 d2 ... d14 times 10 to the exponent.  Zero
// is 0x80 and seven zero bytes.  A negative number is stored complemented:
// byte 0 is NOT the byte of its magnitude and the digits are the ten's
// complement of the magnitude's digits.
#include "number.h"

#include <cstring>

namespace {

enum : uint8_t {
    CODE_END = 0x00,
    CODE_BYTE = 0xF5,     // 1 operand byte
    CODE_WORD = 0xF9,     // 2 operand bytes
    CODE_NUMBER = 0xF8,   // an 8-byte number
    CODE_TEXT = 0xE9,     // a zero-terminated text
    CODE_NAMES = 0xF7,    // count, text, and a second text when count != 0
};

enum { DIGIT_BYTES = 7, ZERO_EXPONENT = 0x80, EXPONENT_BIAS = 192 };

// The double just below 0.1: multiplying by it, not dividing by 10, is what
// the older generation's arithmetic did, and it decides the last bit.
double tenthBelow() {
    const uint64_t bits = 0x3FB9999999999999ull;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// Ten's complement of the 14 digits, from the last digit towards the first.
void complementDigits(uint8_t digits[DIGIT_BYTES]) {
    bool seenNonZero = false;
    for (int i = 2 * DIGIT_BYTES - 1; i >= 0; --i) {
        uint8_t& byte = digits[i / 2];
        bool high = i % 2 == 0;
        int d = high ? byte >> 4 : byte & 0x0F;
        if (seenNonZero) {
            d = 9 - d;
        } else if (d != 0) {
            d = 10 - d;
            seenNonZero = true;
        }
        d &= 0x0F;
        byte = high ? static_cast<uint8_t>((byte & 0x0F) | d << 4)
                    : static_cast<uint8_t>((byte & 0xF0) | d);
    }
}

void storeDouble(double value, uint8_t out[8]) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(bits >> (8 * i));
}

// Length of a zero-terminated text starting at `at`, its zero included, or
// 0 when it runs past `length`.
size_t textLength(const uint8_t* code, size_t at, size_t length) {
    for (size_t i = at; i < length; ++i)
        if (code[i] == 0) return i - at + 1;
    return 0;
}

// Walks the code by its operand rules, converting number constants.  The
// result is the number of bytes walked (the final zero included when it
// was reached), or -1; `terminated` tells whether the final zero was seen.
long walkExpression(uint8_t* code, size_t length, bool* terminated) {
    *terminated = false;
    size_t i = 0;
    while (i < length) {
        uint8_t c = code[i++];
        size_t operand = 0;
        switch (c) {
        case CODE_END:
            *terminated = true;
            return static_cast<long>(i);
        case CODE_BYTE: operand = 1; break;
        case CODE_WORD: operand = 2; break;
        case CODE_NUMBER:
            if (length - i < 8) return -1;
            convert_number(code + i, code + i);
            operand = 8;
            break;
        case CODE_TEXT:
            operand = textLength(code, i, length);
            if (operand == 0) return -1;
            break;
        case CODE_NAMES: {
            if (i >= length) return -1;
            uint8_t count = code[i];
            size_t first = textLength(code, i + 1, length);
            if (first == 0) return -1;
            operand = 1 + first;
            if (count != 0) {
                size_t second = textLength(code, i + operand, length);
                if (second == 0) return -1;
                operand += second;
            }
            break;
        }
        default: break;
        }
        if (length - i < operand) return -1;
        i += operand;
    }
    return static_cast<long>(i);
}

}  // namespace

void convert_number(const uint8_t in[8], uint8_t out[8]) {
    uint8_t b[8];
    std::memcpy(b, in, sizeof b);
    bool negative = (b[0] & 0x80) == 0;
    if (negative) {
        b[0] = static_cast<uint8_t>(~b[0]);
        complementDigits(b + 1);
    }
    int n = 0;
    for (int k = 1; k <= DIGIT_BYTES; ++k)
        if (b[k] != 0) n = k;
    if (n == 0 && b[0] == ZERO_EXPONENT) {
        std::memset(out, 0, 8);
        return;
    }
    int exponent = b[0] - EXPONENT_BIAS - 2 * n;
    double r = 0.0;
    for (int k = 1; k <= n; ++k) {
        r = r * 10 + (b[k] >> 4);
        if (k == n && (b[k] & 0x0F) == 0)
            ++exponent;
        else
            r = r * 10 + (b[k] & 0x0F);
    }
    const double tenth = tenthBelow();
    for (; exponent > 0; --exponent) r *= 10.0;
    for (; exponent < 0; ++exponent) r *= tenth;
    if (negative) r = -r;
    storeDouble(r, out);
}

long convert_expression(uint8_t* code, size_t length) {
    bool terminated;
    return walkExpression(code, length, &terminated);
}

long convert_terminated_expression(uint8_t* code, size_t length) {
    bool terminated;
    long walked = walkExpression(code, length, &terminated);
    if (walked < 0 || !terminated) return -1;
    return walked - 1;
}
