// Field editor without the screen: picture classes, laying values into a
// picture (text, integers, fixed point) and the text at the end of an edit.
#include "field_edit_test_picture.h"
#include "screen/field_edit_internal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

// A working copy for a picture, shown with '_' for empty positions.
struct Work {
    std::string picture;
    std::vector<uint8_t> text;
    FieldText f;

    explicit Work(const std::string& form) : picture(pic(form)), text(picture.size() + 1, 0) {
        f = FieldText{text.data(), reinterpret_cast<const uint8_t*>(picture.data()), static_cast<int>(picture.size())};
    }
    // Sets the working copy from a readable form ('_' empty).
    void set(const std::string& shown) {
        for (size_t i = 0; i < shown.size(); ++i) text[i] = shown[i] == '_' ? 0 : static_cast<uint8_t>(shown[i]);
        text[shown.size()] = 0;
    }
    std::string shown() const {
        std::string s;
        for (int i = 0; i < f.n; ++i) s += text[i] == 0 ? '_' : static_cast<char>(text[i]);
        return s;
    }
    std::string laid(const void* value, int type) {
        field_lay_value(f, value, type);
        return shown();
    }
    std::string finished(int type) {
        int len = field_finish_text(f, type, field_point_position(f));
        return std::string(reinterpret_cast<const char*>(text.data()), static_cast<size_t>(len));
    }
};

TEST(FieldPicture, PositionsAcceptTheirClasses) {
    struct Case {
        char placeholder;
        uint8_t ch;
        bool accepted;
    } cases[] = {
        {'a', 'x', true},
        {'a', ' ', true},
        {'a', '1', false},
        {'a', 0xE1, true},
        {'c', '7', true},
        {'c', 'Q', true},
        {'c', '-', false},
        {'d', '+', true},
        {'d', '-', true},
        {'d', '.', true},
        {'d', '5', true},
        {'d', 'x', false},
        {'f', '.', true},
        {'f', ' ', false},
        {'s', '-', true},
        {'s', 'e', false},
        {'n', '9', true},
        {'n', '+', false},
        {'n', '.', false},
        // A line-drawing glyph is no digit, although bit 7 cleared gives '5'.
        {'n', 0xB5, false},
        {'d', 0xB5, false},
        {'r', 0x01, true},
        {'r', 0xB3, true},
        {'u', '%', true},
        {'l', 0xFF, true},
    };
    for (const Case& c : cases) {
        uint8_t p = static_cast<uint8_t>(pic(std::string(1, c.placeholder))[0]);
        EXPECT_EQ(pic_accepts(p, c.ch), c.accepted) << c.placeholder << " with byte " << int(c.ch);
    }
    EXPECT_TRUE(pic_accepts('-', '-'));
    EXPECT_FALSE(pic_accepts('-', '/'));
}

TEST(FieldPicture, CaseChangesOfUpperAndLowerPositions) {
    EXPECT_EQ(pic_transform(PIC_UPPER, 'a'), 'A');
    EXPECT_EQ(pic_transform(PIC_UPPER, '1'), '1');
    EXPECT_EQ(pic_transform(PIC_LOWER, 'Q'), 'q');
    EXPECT_EQ(pic_transform(PIC_ANY, 'a'), 'a');
    // Code page 437 characters are stored as typed, never turned into
    // other glyphs.
    EXPECT_EQ(pic_transform(PIC_UPPER, 0xE1), 0xE1);
    EXPECT_EQ(pic_transform(PIC_LOWER, 0xC1), 0xC1);
}

TEST(FieldLayValue, TextWalksPictureAndValueTogether) {
    struct Case {
        const char* picture;
        const char* value;
        const char* laid;
    } cases[] = {
        {"rrrrr", "abc", "abc__"},
        {"rrr", "abcdef", "abc"},
        {"nnnnn", "12a34", "12___"}, // a rejected character tries the next position
        {"nnnnn", "a12", "_____"},   // and one no position takes stops the rest
        {"rar", "a1b", "a_1"},       // and leaves the position empty
        {"(nnn) nnn", "(555) 123", "(555) 123"},
        {"nn/nn", "1231", "12/31"}, // a literal takes only its own character
        {"nn-nn", "12-34", "12-34"},
        {"uuu", "abc", "ABC"},
        {"lll", "ABC", "abc"},
        {"rrr", "", "___"},
    };
    for (const Case& c : cases) {
        Work w(c.picture);
        EXPECT_EQ(w.laid(c.value, FLD_TEXT), c.laid) << c.picture << " <- " << c.value;
    }
    Work w("rrr");
    EXPECT_EQ(w.laid(nullptr, FLD_TEXT_ALT), "___");
}

TEST(FieldLayValue, IntegersRightAlignedBeforeThePoint) {
    struct Case {
        const char* picture;
        int type;
        long value;
        const char* laid;
    } cases[] = {
        {"nnnnn", FLD_INT, 42, "___42"},       {"nnnnn", FLD_INT, -42, "__-42"},
        {"nnnnnn", FLD_INT, -32768, "-32768"}, {"nnnnn", FLD_UNSIGNED, 65535, "65535"},
        {"nnn", FLD_INT, 12345, "***"},        {"nnn.nn", FLD_INT, 7, "__7.00"},
        {"$nn,nnn", FLD_INT, 1234, "$_1,234"}, {"annn", FLD_INT, 123, "_123"}, // letters-only positions take no digits
    };
    for (const Case& c : cases) {
        Work w(c.picture);
        int16_t s = static_cast<int16_t>(c.value);
        uint16_t u = static_cast<uint16_t>(c.value);
        const void* v = c.type == FLD_INT ? static_cast<const void*>(&s) : &u;
        EXPECT_EQ(w.laid(v, c.type), c.laid) << c.picture << " <- " << c.value;
    }
    Work w("nnn");
    EXPECT_EQ(w.laid(nullptr, FLD_INT), "__0");
}

TEST(FieldFixedPoint, Conversion) {
    struct Case {
        int whole;
        int decimals;
        double x;
        bool ok;
        const char* text;
    } cases[] = {
        {4, 2, 3.14159, true, "   3.14"}, {4, 2, -3.145, true, "  -3.15"}, // half away from zero
        {4, 2, 2.675, true, "   2.68"}, // the relative nudge rounds the binary 2.67499...
        {4, 2, 0.005, true, "   0.01"},   {4, 0, 2.5, true, "   3"},       {4, 2, 0.0, true, "   0.00"},
        {3, 2, -9.5, true, " -9.50"},     {1, 2, 0.25, true, "0.25"},      {3, 2, 99.0, true, " 99.00"},
        {3, 2, 123.0, false, nullptr},  // the first character is kept for a sign
        {3, 2, 99.999, false, nullptr}, // rounds up to 100
        {1, 2, -0.25, false, nullptr},  // no room for the sign
        {2, 0, 1e300, false, nullptr},    {0, 2, 0.5, true, ".50"},        {0, 2, 1.5, false, nullptr},
    };
    for (const Case& c : cases) {
        char out[64];
        bool ok = fixed_point_text(out, c.whole, c.decimals, c.x);
        EXPECT_EQ(ok, c.ok) << c.x << " in " << c.whole << "." << c.decimals;
        if (ok && c.ok) {
            EXPECT_STREQ(out, c.text) << c.x;
        }
    }
    char out[16];
    EXPECT_FALSE(fixed_point_text(out, 4, 2, std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(fixed_point_text(out, 4, 2, std::numeric_limits<double>::infinity()));
}

TEST(FieldLayValue, RealsAtThePictureDecimalPoint) {
    struct Case {
        const char* picture;
        double value;
        const char* laid;
    } cases[] = {
        {"nnn.nn", 3.14159, "__3.14"}, {"nnn.nn", -0.5, "_-0.50"},  {"nnnn", 2.5, "___3"},
        {"nn.nn", 12.5, "12.50"},                                 // a number may fill every position
        {"nn.nn", -9.5, "-9.50"},      {"nn.nn", -12.5, "**.**"}, // the sign needs a position too
        {"nn.nn", 99.999, "**.**"},                               // rounds up to 100
        {".nn", 0.5, ".50"},           {".nn", -0.5, ".**"},        {"nn,nnn.nn", 1234.5, "_1,234.50"},
        {"nnn.nnnn", 1.5, "__1.5000"}, {"nnn.nn", 1e300, "***.**"},
    };
    for (const Case& c : cases) {
        Work w(c.picture);
        EXPECT_EQ(w.laid(&c.value, FLD_REAL), c.laid) << c.picture << " <- " << c.value;
    }
    Work w("nn.n");
    double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(w.laid(&nan, FLD_REAL_ALT), "**.*");
    EXPECT_EQ(w.laid(nullptr, FLD_REAL), "_0.0");
}

TEST(FieldFinish, TrimAlignAndNumberLayout) {
    struct Case {
        const char* picture;
        const char* before;
        int type;
        const char* result;
    } cases[] = {
        {"rrrrr", "ab___", FLD_TEXT, "ab"},
        {"rrrrr", "a_b__", FLD_TEXT, "a b"}, // a gap inside becomes a space
        {"rr-rr", "a_-__", FLD_TEXT, "a -"}, // the run after the literal is cut
        {"rrrrr", "_____", FLD_TEXT, ""},
        {"nnnnn", "12___", FLD_INT, "   12"}, // numbers end before the point
        {"nnn.nn", "5__.__", FLD_REAL, "  5.00"},
        {"ff,fff", "12,345", FLD_INT, "12,345"},
        {"ff,fff", "12,___", FLD_INT, "    12"},     // separator blanked beside a blank
        {"ff,fff", "-1,23_", FLD_INT, "  -123"},     // and the sign moves up to the digits
        {"$fff.ff", "$__5.00", FLD_REAL, "  $5.00"}, // the prefix floats to the number
        {"ss-ss", "12-34", FLD_TEXT, "12-34"},
        {"sss-ss", "1__-34", FLD_TEXT, "1   34"},
        {"nn-nn", "1_-_4", FLD_TEXT, "1 - 4"}, // only f and s positions blank literals
        // The decimal point stays beside a digit, so ".5" keeps its value.
        {"fff.ff", "___.5_", FLD_REAL, "   .50"},
    };
    for (const Case& c : cases) {
        Work w(c.picture);
        w.set(c.before);
        EXPECT_EQ(w.finished(c.type), c.result) << c.picture << " from " << c.before;
    }
}

TEST(FieldFinish, AlignPointMovesTypedDigitsAcrossLiterals) {
    Work w("$nn,nnn.nn");
    w.set("$12,34_.__");
    field_align_point(w.f, 7);
    EXPECT_EQ(w.shown(), "$_1,234.00");
}

} // namespace
