// Older-generation numbers and expression codes, shared by the table and
// the context-file conversions.
#ifndef KOVA_OLDER_NUMBER_H
#define KOVA_OLDER_NUMBER_H

#include <cstddef>
#include <cstdint>

// Converts an 8-byte older decimal number into an IEEE 754 double stored
// little-endian in `out` (may be the same buffer as `in`).
void convert_number(const uint8_t in[8], uint8_t out[8]);

// Walks an expression code of `length` bytes (the final zero byte need not
// be included) by its operand rules and converts the 8 bytes after each 0xF8
// code in place.  Returns the number of bytes walked, up to and including the
// final zero byte, or -1 when an operand runs past `length`.
long convert_expression(uint8_t* code, size_t length);

// As convert_expression, for a code that must end in its zero byte within
// `length` bytes: returns the code's length before that zero byte, or -1
// when an operand or the code runs past `length`.
long convert_terminated_expression(uint8_t* code, size_t length);

#endif
