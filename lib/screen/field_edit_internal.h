// Inside the field editor: module options, picture classes and the pure
// operations on the working copy (laying a value in, the layout at the
// end), open to the editor's tests.
#ifndef KOVA_SCREEN_FIELD_EDIT_INTERNAL_H
#define KOVA_SCREEN_FIELD_EDIT_INTERNAL_H

#include "screen/field_edit.h"
#include "screen/keys.h"

#include <cstdint>

// Options that live for the run (fld_set_*).
struct FieldOptions {
    uint8_t fill = '_';
    int autoExit = 0;
    const KeyCode* accept = nullptr;
    const KeyCode* cancel = nullptr;
};

FieldOptions& field_options();
void field_options_reset();

enum : uint8_t { FLD_POINT = '.' }; // decimal point character

bool pic_is_placeholder(uint8_t pic);
// Whether a position of the picture takes the byte (a literal only itself).
bool pic_accepts(uint8_t pic, uint8_t ch);
// The byte as stored at the position (case changes of ECh and F5h).
uint8_t pic_transform(uint8_t pic, uint8_t ch);
// Placeholders that take digits (all but E1h); numbers are laid into these.
bool pic_takes_digits(uint8_t pic);
// Letters, digits and # ' " make words for FPRIOR and FNEXT.
bool fld_is_word_char(uint8_t ch);
bool fld_is_numeric_type(int type);

// The working copy: one byte per picture position, the literal at literal
// positions, the data byte or 0 (empty) at placeholders; text[n] is 0.
struct FieldText {
    uint8_t* text;
    const uint8_t* pic;
    int n;
};

// The next placeholder after position i (n when there is none) and the
// previous one before it (-1 when there is none).
int field_next_placeholder(const FieldText& f, int i);
int field_previous_placeholder(const FieldText& f, int i);

// Copies the picture and lays the value of the type into it (null value:
// empty text, 0, 0.0).
void field_lay_value(FieldText& f, const void* value, int type);
void field_lay_text(FieldText& f, const char* value);
void field_lay_integer(FieldText& f, long value);
void field_lay_real(FieldText& f, double value);

// Fixed-point text of x with `decimals` decimals in `out`: `whole`
// characters for the sign and the integer part (right-aligned, blank in
// front), then "." and the decimals when decimals > 0, then a NUL.  `out`
// holds whole + decimals + 2 bytes.  False when the integer part and its
// sign need more than whole - 1 characters (the first is kept free), or x
// is not finite.
bool fixed_point_text(char* out, int whole, int decimals, double x);

// First position holding the decimal point character, or n.
int field_point_position(const FieldText& f);

// Moves the characters before the point right so that they end just before
// it and puts "0" into the empty digit positions after it.
void field_align_point(FieldText& f, int point);

// The end of the edit for the type: alignment to the point position
// (numeric types), the trailing empty positions cut, inner ones made
// spaces, the number layout of E6h and F3h positions.  Returns the length
// of the text.
int field_finish_text(FieldText& f, int type, int point);

#endif
