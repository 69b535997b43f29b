// Older numbers to doubles, and number constants inside expression codes.
#include "older/number.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

struct NumberCase {
    const char* what;
    Bytes older;
    Bytes expected; // the double, little-endian
};

// The first byte holds sign and decimal exponent, 0xC0 meaning 10^0, and seven bytes of packed
// digits follow a decimal point. {0xC1, 0x50} is therefore 0.5 x 10 = 5.0. Results are compared as
// bytes, because an == on doubles would let -0.0 pass for +0.0.
TEST(Number, ConvertsOlderNumbersBitForBit) {
    const NumberCase cases[] = {
        {"zero", {0x80, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"complemented zero is +0.0", {0x7F, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"0.1 x 10 = 1.0", {0xC1, 0x10, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        {"0.5 x 10 = 5.0, no multiplication left", {0xC1, 0x50, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0x14, 0x40}},
        {"0.12345 x 1000: twice times the constant below 0.1",
         {0xC3, 0x12, 0x34, 0x50, 0, 0, 0, 0},
         {0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xDC, 0x5E, 0x40}},
        {"complemented form of the same magnitude",
         {0x3C, 0x87, 0x65, 0x50, 0, 0, 0, 0},
         {0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xDC, 0x5E, 0xC0}},
        {"0.1: the constant itself, not the double nearest 0.1",
         {0xC0, 0x10, 0, 0, 0, 0, 0, 0},
         {0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F}},
        {"0.12 x 10^5 = 12000: multiplied by 10", {0xC5, 0x12, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0x70, 0xC7, 0x40}},
        {"-5.0: complement of 0.5 x 10", {0x3E, 0x50, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0x14, 0xC0}},
    };
    for (const NumberCase& c : cases) {
        uint8_t out[8];
        convert_number(c.older.data(), out);
        EXPECT_EQ(Bytes(out, out + 8), c.expected) << c.what;
    }
}

// The conversion steps read literally, digit by digit, in double-precision
// arithmetic; the converter's faster form must give the same bits.
void literalConversion(const uint8_t in[8], uint8_t out[8]) {
    uint8_t b[8];
    std::memcpy(b, in, 8);
    // A clear top bit marks a negative number, stored with its first byte inverted and its digits
    // complemented.
    const bool negative = (b[0] & 0x80) == 0;
    if (negative) {
        b[0] = static_cast<uint8_t>(~b[0]);
        int d[14];
        for (int i = 0; i < 14; ++i) d[i] = i % 2 == 0 ? b[1 + i / 2] >> 4 : b[1 + i / 2] & 15;
        int i = 13;
        while (i >= 0 && d[i] == 0) --i;
        // Ten's complement: the last nonzero digit is taken from 10, those before it from 9, and
        // trailing zeros stay. Digits 8 7 6 5 5 become 1 2 3 4 5. All-zero digits are left alone.
        if (i >= 0) {
            d[i] = 10 - d[i];
            for (int k = i - 1; k >= 0; --k) d[k] = 9 - d[k];
        }
        // Nibbles above 9 can make a difference negative, such as 10 - 15 = -5; the mask keeps its
        // low four bits, here 11.
        for (int k = 0; k < 7; ++k) b[1 + k] = static_cast<uint8_t>((d[2 * k] & 15) << 4 | (d[2 * k + 1] & 15));
    }
    // Counted after the complement, since a nibble of 10 in last place turns into 0 and can
    // shorten the number.
    int n = 0;
    for (int k = 1; k <= 7; ++k)
        if (b[k] != 0) n = k;
    // Returning before the sign is applied makes 0x7F with zero digits +0.0. Zero digits under
    // another exponent go on and can end as -0.0.
    if (n == 0 && b[0] == 0x80) {
        std::memset(out, 0, 8);
        return;
    }
    // The digits are gathered as an integer, so the exponent drops by two per byte used; a zero
    // last nibble is skipped and gives one back. For 0xC3 0x12 0x34 0x50: 195 - 192 - 6 = -3, then
    // -2, with r = 12345.
    int e = b[0] - 192 - 2 * n;
    double r = 0;
    for (int k = 1; k <= n; ++k) {
        r = r * 10 + (b[k] >> 4);
        if (k == n && (b[k] & 15) == 0)
            ++e;
        else
            r = r * 10 + (b[k] & 15);
    }
    // One unit in the last place below the double nearest 0.1, so writing 0.1 here would change
    // result bits.
    const uint64_t bits = 0x3FB9999999999999ull;
    double tenth;
    std::memcpy(&tenth, &bits, 8);
    // One multiplication per step, each with its own rounding; a single scaling by a power of ten
    // could round differently.
    for (; e > 0; --e) r *= 10.0;
    for (; e < 0; ++e) r *= tenth;
    if (negative) r = -r;
    std::memcpy(out, &r, 8);
}

TEST(Number, AgreesWithTheLiteralStepsOnValidAndHostileBytes) {
    // A fixed nonzero start repeats the same inputs on every run; from zero the shifts would yield
    // only zeros.
    uint64_t x = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 300000; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        uint8_t in[8];
        std::memcpy(in, &x, 8);
        // Even rounds keep the raw bytes, including nibbles above 9. A length of 0 gives zero
        // digits under an arbitrary first byte.
        if (i % 2 != 0) { // decimal digits of any length, either sign
            const int length = static_cast<int>(x % 8);
            for (int k = 1; k < 8; ++k) {
                uint64_t y = x >> (k * 5);
                in[k] = k <= length ? static_cast<uint8_t>((y % 10) << 4 | (y / 10) % 10) : 0;
            }
        }
        uint8_t expected[8], got[8];
        literalConversion(in, expected);
        convert_number(in, got);
        ASSERT_EQ(Bytes(got, got + 8), Bytes(expected, expected + 8))
            << "input " << std::hex << x << " case " << std::dec << i;
    }
}

// Source and target are one buffer, so the converter may not overwrite input bytes it still has to
// read.
TEST(Number, ConvertsInPlace) {
    uint8_t b[8] = {0xC1, 0x10, 0, 0, 0, 0, 0, 0};
    convert_number(b, b);
    double d;
    std::memcpy(&d, b, sizeof d);
    EXPECT_EQ(d, 1.0);
}

// Both forms take eight bytes, so converting a constant inside a code moves nothing after it.
const Bytes ONE_OLD = {0xC1, 0x10, 0, 0, 0, 0, 0, 0};
const Bytes ONE_NEW = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F};

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// A walked value of -1 means an operand runs past the end of the code; the bytes are then not
// compared.
struct ExpressionCase {
    const char* what;
    Bytes code;
    long walked;
    Bytes after; // code after the walk (when walked >= 0)
};

TEST(Number, WalksExpressionOperandsAndConvertsOnlyNumberConstants) {
    // The walked length includes the final zero: in the first case 1 + 1 + 8 + 1 + 1 = 12. 0xE9
    // takes a text, 0xF5 one byte, 0xF9 two, 0xF8 a number, and 0xF7 a count followed by count + 1
    // texts.
    const ExpressionCase cases[] = {
        {"number constant", cat({{0x01, 0xF8}, ONE_OLD, {0x02, 0x00}}), 12, cat({{0x01, 0xF8}, ONE_NEW, {0x02, 0x00}})},
        {"text holding 0xF8 stays", cat({{0xE9, 'a', 0xF8, 'b', 0x00, 0xF8}, ONE_OLD, {0x00}}), 15,
         cat({{0xE9, 'a', 0xF8, 'b', 0x00, 0xF8}, ONE_NEW, {0x00}})},
        {"byte and word operands are not codes",
         {0xF5, 0xF8, 0xF9, 0xF8, 0x00, 0x00},
         6,
         {0xF5, 0xF8, 0xF9, 0xF8, 0x00, 0x00}},
        {"name with count 0: one text", cat({{0xF7, 0x00, 0xF8, 0x00, 0xF8}, ONE_OLD, {0x00}}), 14,
         cat({{0xF7, 0x00, 0xF8, 0x00, 0xF8}, ONE_NEW, {0x00}})},
        {"name with count 1: two texts", cat({{0xF7, 0x01, 'x', 0x00, 0xF8, 0x00, 0xF8}, ONE_OLD, {0x00}}), 16,
         cat({{0xF7, 0x01, 'x', 0x00, 0xF8, 0x00, 0xF8}, ONE_NEW, {0x00}})},
        {"walk stops at the final zero", cat({{0x00, 0xF8}, ONE_OLD}), 1, cat({{0x00, 0xF8}, ONE_OLD})},
        {"code given without its final zero", {0x01, 0x02}, 2, {0x01, 0x02}},
        {"number operand cut short", {0xF8, 0xC1, 0x10}, -1, {}},
        {"text operand without its zero", {0xE9, 'a', 'b'}, -1, {}},
        {"second name text missing", {0xF7, 0x02, 'x', 0x00}, -1, {}},
        {"word operand cut short", {0xF9, 0x01}, -1, {}},
    };
    for (const ExpressionCase& c : cases) {
        Bytes code = c.code;
        EXPECT_EQ(convert_expression(code.data(), code.size()), c.walked) << c.what;
        if (c.walked >= 0) {
            EXPECT_EQ(code, c.after) << c.what;
        }
    }
}

TEST(Number, TerminatedExpressionNeedsItsFinalZero) {
    Bytes text = {0xE9, 'a', 0x00}; // ends in a text's zero, not the code's
    EXPECT_EQ(convert_terminated_expression(text.data(), text.size()), -1);
    // The result leaves out the final zero, unlike that of convert_expression: 3 for four bytes of
    // code, with 0x55 lying beyond the end.
    Bytes code = {0xE9, 'a', 0x00, 0x00, 0x55};
    EXPECT_EQ(convert_terminated_expression(code.data(), code.size()), 3);
}

} // namespace
