// Letter case as the DOS programs knew it: A-Z and a-z only, every other
// byte (code page 437's letters among them) as it is, whatever the locale.
// Header only, so that the host layer's name matching and the key
// comparisons take it inline.
#ifndef KOVA_UTIL_ASCII_CASE_H
#define KOVA_UTIL_ASCII_CASE_H

#include <algorithm>
#include <string_view>

// Of a character or byte value (char or unsigned char alike).
constexpr int ascii_lower(int c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }
constexpr int ascii_upper(int c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }

// Equal texts, A-Z and a-z taken as the same letters.
inline bool ascii_equal_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return ascii_upper(static_cast<unsigned char>(x)) == ascii_upper(static_cast<unsigned char>(y));
           });
}

#endif
