// Older-generation numbers and the number constants of expression codes.
//
// Older number (8 bytes): byte 0 is 192 plus the decimal exponent (bit 7
// set for a positive number), bytes 1-7 hold 14 packed decimal digits, high
// digit first: the value is 0.d1 d2 ... d14 times 10 to the exponent.  Zero
// is 0x80 and seven zero bytes.  A negative number is stored complemented:
// byte 0 is NOT the byte of its magnitude and the digits are the ten's
// complement of the magnitude's digits.
#include "older/number.h"

#include <bit>
#include <cstring>

namespace {

enum : uint8_t {
    CODE_END = 0x00,
    CODE_BYTE = 0xF5,   // 1 operand byte
    CODE_WORD = 0xF9,   // 2 operand bytes
    CODE_NUMBER = 0xF8, // an 8-byte number
    CODE_TEXT = 0xE9,   // a zero-terminated text
    CODE_NAMES = 0xF7,  // count, text, and a second text when count != 0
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

// Binary value of each packed pair of digits (high * 10 + low).
struct PairTable {
    uint8_t value[256];
    constexpr PairTable() : value{} {
        for (int i = 0; i < 256; ++i) value[i] = static_cast<uint8_t>((i >> 4) * 10 + (i & 0x0F));
    }
};
constexpr PairTable PAIRS;

// The digit bytes 1-7 as one word, byte k at bits 8(k-1): the highest
// non-zero byte of the word is the last non-zero digit byte.
uint64_t digitWord(const uint8_t b[8]) {
    if constexpr (std::endian::native == std::endian::little) {
        uint64_t w;
        std::memcpy(&w, b, sizeof w);
        return w >> 8;
    }
    uint64_t w = 0;
    for (int k = DIGIT_BYTES; k >= 1; --k) w = w << 8 | b[k];
    return w;
}

// Position (1 to 7) of the last non-zero digit byte, 0 when all are zero.
int lastDigitByte(uint64_t word) { return word == 0 ? 0 : (63 - std::countl_zero(word)) / 8 + 1; }

uint8_t pairAt(uint64_t word, int k) { return static_cast<uint8_t>(word >> (8 * (k - 1))); }

uint8_t nineComplement(uint8_t pair) {
    return static_cast<uint8_t>(((9 - (pair >> 4)) & 0x0F) << 4 | ((9 - (pair & 0x0F)) & 0x0F));
}

// Ten's complement of the 14 digits, from the last digit towards the first:
// zeros stay, the first non-zero digit d becomes 10 - d, every digit before
// it 9 - d, each kept to four bits as stored.  Pair by pair, for words that
// hold nibbles above 9.
uint64_t complementPairs(uint64_t word, int last) {
    uint8_t high = pairAt(word, last) >> 4;
    uint8_t low = pairAt(word, last) & 0x0F;
    uint64_t result = low != 0 ? ((9 - high) & 0x0F) << 4 | ((10 - low) & 0x0F) : ((10 - high) & 0x0F) << 4;
    for (int k = last - 1; k >= 1; --k) result = result << 8 | nineComplement(pairAt(word, k));
    return result;
}

// The same for decimal digits, all pairs at once: 9 - d for every digit up
// to the last non-zero pair, then one more for its last non-zero digit (a
// zero low digit after it stays zero: 9 + 7 carries into the high digit).
uint64_t complementDigits(uint64_t word) {
    const int last = lastDigitByte(word);
    if (last == 0) return 0;
    const uint64_t aboveNine = word & (word << 1 | word << 2) & 0x8888888888888888ull;
    if (aboveNine != 0) return complementPairs(word, last);
    const int shift = 8 * (last - 1);
    const uint64_t used = last == 8 ? ~0ull : (uint64_t{1} << (8 * last)) - 1;
    uint64_t result = (0x9999999999999999ull & used) - word;
    result += ((word >> shift) & 0x0F) != 0 ? uint64_t{1} << shift : uint64_t{7} << shift;
    return result;
}

void storeDouble(double value, uint8_t out[8]) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, &value, 8);
        return;
    }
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
        case CODE_END: *terminated = true; return static_cast<long>(i);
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

} // namespace

void convert_number(const uint8_t in[8], uint8_t out[8]) {
    uint8_t exponentByte = in[0];
    uint64_t digits = digitWord(in);
    const bool negative = (exponentByte & 0x80) == 0;
    if (negative) {
        exponentByte = static_cast<uint8_t>(~exponentByte);
        digits = complementDigits(digits);
    }
    const int n = lastDigitByte(digits);
    if (n == 0 && exponentByte == ZERO_EXPONENT) {
        std::memset(out, 0, 8);
        return;
    }
    // R = R * 10 + digit in double-precision arithmetic: with at most 14
    // digits every step is an integer below 2^53, so summing in an integer
    // and converting once gives the same double.
    int exponent = exponentByte - EXPONENT_BIAS - 2 * n;
    uint64_t sum = 0;
    for (int k = 1; k < n; ++k) sum = sum * 100 + PAIRS.value[pairAt(digits, k)];
    if (n > 0) {
        const uint8_t pair = pairAt(digits, n);
        if ((pair & 0x0F) == 0) {
            sum = sum * 10 + (pair >> 4);
            ++exponent;
        } else {
            sum = sum * 100 + PAIRS.value[pair];
        }
    }
    double r = static_cast<double>(sum);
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
