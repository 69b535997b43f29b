// The pattern view: the list narrowed to the entries whose term or
// definition matches a wildcard pattern ("*" any run, "?" one character,
// letters matched without regard to case).
#ifndef KOVA_LEXKEEP_PATTERN_H
#define KOVA_LEXKEEP_PATTERN_H

#include <cstddef>
#include <cstdint>
#include <string>

enum : int { PATTERN_PIECES_MAX = 5 };

struct PatternState {
    std::string text;                            // the pattern in force, as typed (the list's label)
    std::string workingCopy;                     // the pattern cut into pieces
    const char* pieces[PATTERN_PIECES_MAX] = {}; // into workingCopy
    size_t pieceLengths[PATTERN_PIECES_MAX] = {};
    int pieceCount = 0; // 0: every text matches
    bool anchoredStart = false;
    bool anchoredEnd = false;
};

PatternState& patternState();

enum class PatternMode : uint8_t;

// View, Term and View, Definition: the pattern asked for, then the entries
// whose term (or definition) matches it.
void viewByPattern(PatternMode mode);
// View, All.
void viewAll();

// Sets the pattern (null: none) and makes every entry be tested again.
void setPattern(const char* pattern);
bool matchesPattern(const char* text);
// The text after `piece` matched at its start, or null.
const char* matchAt(const char* text, const char* piece);
// The text after the leftmost match of `piece`, or null.
const char* findPiece(const char* text, const char* piece);

#endif
