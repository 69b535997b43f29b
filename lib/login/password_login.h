// Log-in against a password file: a data table of kind 19 with the fields
// "#MARK" (deletion mark, first byte of the record), "U" (user name), "P"
// (password, stored as entered: the environment that reads the file
// compares it there), "READ" and "WRITE" (access codes, a little-endian
// 16-bit set of the letters 'A' to 'P' in the field's first two bytes).
#ifndef KOVA_LOGIN_PASSWORD_LOGIN_H
#define KOVA_LOGIN_PASSWORD_LOGIN_H

#include <cstdint>

// Looks the user up in `fileName` and, when name and password match a live
// record (the first such record wins), makes that record's "READ" and
// "WRITE" codes the engine's current user codes.  Names and passwords match
// with letter case ignored and trailing blanks or control characters of
// either text ignored; the record's bytes are read directly, without the
// field access test.
//
// Returns 0 (logged in, with the codes as stored, empty sets included), 1
// (no such user or wrong password), or -1 (file missing, unreadable, not a
// password file, or without "U", "P", "READ" or "WRITE").
int password_login(const char* userName, const char* password, const char* fileName);

// "READ" / "WRITE" codes as stored: the field's first two bytes, low byte
// first (a one-byte field holds codes 'A' to 'H' only).
uint16_t stored_codes(const uint8_t* field, uint16_t width);
void store_codes(uint8_t* field, uint16_t width, uint16_t codes);

#endif
