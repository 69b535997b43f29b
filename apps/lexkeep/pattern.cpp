// Matching entries against the pattern and switching the pattern view.
#include "pattern.h"

#include "dialogue.h"
#include "dictionary.h"
#include "list_pane.h"
#include "screen_areas.h"
#include "table_fields.h"

#include <cstring>

namespace {

// Only a '?' in the pattern is a wildcard; one in the text is an ordinary character.
bool agrees(char pieceChar, char textChar) {
    return pieceChar == '?' ||
           ascii_lower(static_cast<unsigned char>(pieceChar)) == ascii_lower(static_cast<unsigned char>(textChar));
}

// matchAt and findPiece on the text from `text` to `end`.
const char* matchWithin(const char* text, const char* end, const char* piece, size_t length) {
    // Tested before any comparison, so the loop never reads past end, which matchesPattern may
    // have moved to before the terminator.
    if (static_cast<size_t>(end - text) < length) return nullptr;
    for (size_t i = 0; i < length; ++i)
        if (!agrees(piece[i], text[i])) return nullptr;
    return text + length;
}

// An empty piece matches at the end and uses up the whole text. Otherwise the first character is
// tried before the full comparison, and the loop stops when fewer than length characters remain.
const char* findWithin(const char* text, const char* end, const char* piece, size_t length) {
    if (length == 0) return end;
    for (const char* start = text; static_cast<size_t>(end - start) >= length; ++start)
        if (agrees(piece[0], *start))
            if (const char* rest = matchWithin(start, end, piece, length)) return rest;
    return nullptr;
}

// Every entry is tested again at its next walk.
void forgetFilterAnswers() {
    DictionaryEntry* head = &dictionaryStore().listHead;
    for (DictionaryEntry* e = nextIn(head, Order::ByTerm); e != head; e = nextIn(e, Order::ByTerm))
        e->filterState = FILTER_UNKNOWN;
}

// Cuts the working copy into pieces at every '*'.  Pieces after the fifth
// are dropped: the pattern is matched as if it ended after the fifth.
void cutIntoPieces() {
    // "ab*c" gives the pieces "ab" and "c", anchored at both ends; "*ab*" gives "ab" with no
    // anchor; "*" alone gives no piece and so matches everything. Each '*' becomes a terminator,
    // and a run of them acts as one. The pieces point into workingCopy, which must not change
    // until it is cut again.
    PatternState& p = patternState();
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
            // The '*' before the sixth piece had cleared the anchor. Setting it again makes
            // "a*b*c*d*e*f" match as "a*b*c*d*e", where the text must end in "e".
            p.anchoredEnd = true;
            break;
        }
        size_t first = i;
        while (i < n && s[i] != '*') ++i;
        p.pieces[p.pieceCount] = s + first;
        p.pieceLengths[p.pieceCount] = i - first;
        ++p.pieceCount;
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

void setPattern(const char* pattern) {
    forgetFilterAnswers();
    PatternState& p = patternState();
    p.text = pattern != nullptr ? pattern : "";
    if (pattern == nullptr) {
        // A count of 0 is enough to switch the pattern off, as matchesPattern then returns before
        // it looks at the old pieces or anchors.
        p.pieceCount = 0;
        return;
    }
    while (isWhiteSpace(static_cast<unsigned char>(*pattern))) ++pattern;
    // Leading white space is dropped from the matched copy only; text keeps it for the label.
    p.workingCopy = pattern;
    cutIntoPieces();
}

const char* matchAt(const char* text, const char* piece) {
    return matchWithin(text, text + std::strlen(text), piece, std::strlen(piece));
}

const char* findPiece(const char* text, const char* piece) {
    return findWithin(text, text + std::strlen(text), piece, std::strlen(piece));
}

// The anchored pieces are fixed first and the others are then searched for from left to right
// between them. "a*b*c" on "aXbYc" sets position to 1 and end to 4, then finds "b" in "XbY".
// Taking the leftmost match leaves the most text for later pieces, so no other match need be
// tried.
bool matchesPattern(const char* text) {
    const PatternState& p = patternState();
    if (p.pieceCount == 0) return true;
    const char* position = text;
    const char* end = text + std::strlen(text); // the anchored end moves it back
    int i = 0;
    int last = p.pieceCount;
    if (p.anchoredStart) {
        position = matchWithin(position, end, p.pieces[0], p.pieceLengths[0]);
        if (position == nullptr) return false;
        i = 1;
    }
    if (p.anchoredEnd) {
        // A single piece anchored at both ends must use up the text: "cat" on "cats" stops at 3
        // while the end is 4, so it fails.
        if (i == last) return position == end;
        size_t lastLength = p.pieceLengths[last - 1];
        // Keeps the last piece from overlapping the first: "ab*b" does not match "ab", because
        // nothing is left after "ab".
        if (static_cast<size_t>(end - position) < lastLength) return false;
        if (matchWithin(end - lastLength, end, p.pieces[last - 1], lastLength) == nullptr) return false;
        end -= lastLength;
        --last;
    }
    for (; i < last; ++i) {
        position = findWithin(position, end, p.pieces[i], p.pieceLengths[i]);
        if (position == nullptr) return false;
    }
    return true;
}

void viewByPattern(PatternMode mode) {
    DialogueState& dlg = dialogue();
    eraseFieldList();
    drawArea(PatternBox, AREA_BOXED);
    KeyCode key;
    {
        // The letters are typed into the pattern, not taken as View's keys.
        InterruptKeys typed = InterruptKeys::paused({'s', 'S', 'a', 'A'});
        key = promptField(dlg.patternBuffer, PatternBox, PATTERN_BUFFER_SIZE - 1, "Pattern");
    }
    // Any other ending leaves the pattern, the mode and the list as they were.
    if (key != FENTER) return;
    setPattern(dlg.patternBuffer);
    listState().patternMode = mode;
    drawListFrame();
    repaintFromFirst();
}

void viewAll() {
    ListState& list = listState();
    // The frame is drawn again only when the mode changes, but the list always returns to its
    // first entry.
    if (list.patternMode != PatternMode::All) {
        list.patternMode = PatternMode::All;
        drawListFrame();
    }
    setPattern(nullptr);
    repaintFromFirst();
}
