// Matching entries against the pattern and switching the pattern view.
#include "pattern.h"

#include "dictionary.h"
#include "lexkeep.h"
#include "list_pane.h"
#include "screen_areas.h"
#include "table_fields.h"

#include <cstring>

namespace {

PatternState g_pattern;

int lowerCase(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

// Every entry is tested again at its next walk.
void forgetFilterAnswers() {
    DictionaryEntry* head = &dictionaryStore().listHead;
    for (DictionaryEntry* e = head->nextByTerm; e != head; e = e->nextByTerm) e->filterState = FILTER_UNKNOWN;
}

// Cuts the working copy into pieces at every '*'.  Pieces after the fifth
// are dropped: the pattern is matched as if it ended after the fifth.
void cutIntoPieces() {
    PatternState& p = g_pattern;
    p.anchoredStart = p.workingCopy.empty() || p.workingCopy[0] != '*';
    p.anchoredEnd = false;
    p.pieceCount = 0;
    char* s = p.workingCopy.data();
    size_t n = p.workingCopy.size();
    for (size_t i = 0; i < n;) {
        if (s[i] == '*') {
            s[i++] = '\0';
            p.anchoredEnd = false;
            continue;
        }
        if (p.pieceCount == PATTERN_PIECES_MAX) {
            p.anchoredEnd = true;
            break;
        }
        p.pieces[p.pieceCount++] = s + i;
        while (i < n && s[i] != '*') ++i;
        p.anchoredEnd = true;
    }
}

void repaintFromFirst() {
    bool checking = setInterruptChecking(true);
    anchorAt(&dictionaryStore().listHead);
    repaintList();
    setInterruptChecking(checking);
}

} // namespace

PatternState& patternState() { return g_pattern; }
void pattern_reset() { g_pattern = PatternState(); }

void setPattern(const char* pattern) {
    forgetFilterAnswers();
    PatternState& p = g_pattern;
    if (pattern == nullptr) {
        p.pieceCount = 0;
        return;
    }
    while (isWhiteSpace(static_cast<unsigned char>(*pattern))) ++pattern;
    p.workingCopy = pattern;
    cutIntoPieces();
}

const char* matchAt(const char* text, const char* piece) {
    while (*piece != '\0' && *text != '\0') {
        unsigned char pc = static_cast<unsigned char>(*piece);
        if (pc != '?' && lowerCase(pc) != lowerCase(static_cast<unsigned char>(*text))) return nullptr;
        ++piece;
        ++text;
    }
    return *piece == '\0' ? text : nullptr;
}

const char* findPiece(const char* text, const char* piece) {
    size_t pieceLength = std::strlen(piece);
    size_t textLength = std::strlen(text);
    if (pieceLength == 0) return text + textLength;
    for (size_t start = 0; start + pieceLength <= textLength; ++start)
        if (const char* rest = matchAt(text + start, piece)) return rest;
    return nullptr;
}

bool matchesPattern(const char* text) {
    const PatternState& p = g_pattern;
    if (p.pieceCount == 0) return true;
    std::string copy = text;
    const char* position = copy.c_str();
    int i = 0;
    int last = p.pieceCount;
    if (p.anchoredStart) {
        position = matchAt(position, p.pieces[0]);
        if (position == nullptr) return false;
        i = 1;
    }
    if (p.anchoredEnd) {
        if (i == last) return *position == '\0';
        size_t lastLength = std::strlen(p.pieces[last - 1]);
        size_t restLength = std::strlen(position);
        if (restLength < lastLength) return false;
        size_t cut = static_cast<size_t>(position - copy.c_str()) + restLength - lastLength;
        if (matchAt(copy.c_str() + cut, p.pieces[last - 1]) == nullptr) return false;
        copy[cut] = '\0';
        --last;
    }
    for (; i < last; ++i) {
        position = findPiece(position, p.pieces[i]);
        if (position == nullptr) return false;
    }
    return true;
}

void viewByPattern(int mode) {
    Lexkeep& lk = lexkeep();
    eraseFieldList();
    drawArea(PatternBox, AREA_BOXED);
    removeInterruptKeys('s', 'S', 'a', 'A');
    KeyCode key = promptField(lk.patternBuffer, PatternBox, PATTERN_BUFFER_SIZE - 1, "Pattern");
    addInterruptKeys('s', 'S', 'a', 'A');
    if (key != FENTER) return;
    setPattern(lk.patternBuffer);
    listState().patternMode = mode;
    drawListFrame();
    repaintFromFirst();
}

void viewAll() {
    ListState& list = listState();
    if (list.patternMode != 0) {
        list.patternMode = 0;
        drawListFrame();
    }
    setPattern(nullptr);
    repaintFromFirst();
}
