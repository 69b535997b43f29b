// The list pane: twelve entries of the current order at a time, with one
// highlighted line, paged and scrolled over the visible entries.
#ifndef KOVA_LEXKEEP_LIST_PANE_H
#define KOVA_LEXKEEP_LIST_PANE_H

#include "dictionary.h"

enum : int { LIST_LINES = 12 };

struct LineCacheEntry {
    const DictionaryEntry* entry = nullptr;
    bool highlighted = false;
};

// Which entries the list shows: all, or those whose term (or definition)
// matches the pattern.
enum class PatternMode : uint8_t { All, Terms, Definitions };

struct ListState {
    DictionaryEntry* topEntry = nullptr;
    int currentLine = 1;
    DictionaryEntry* currentEntry = nullptr;
    Order order = Order::ByTerm; // the order the pages follow
    PatternMode patternMode = PatternMode::All;
    LineCacheEntry lineCache[LIST_LINES + 1] = {};
};

ListState& listState();
void list_reset(); // for tests: the initial list state on the current listHead

// The start-up screen: title bar, list frame and contents, input boxes and
// key boxes.
void drawScreen();

void drawListFrame();
// Paints the page from topEntry; first the highlighted entry becomes the
// current one and its text fills the Term and Definition inputs.
void repaintList();
// Paints one line (the entry, or blank for the list head); only what the
// line cache says changed, and nothing while an interrupt key waits.
void paintLine(DictionaryEntry* entry, int line);
void anchorAt(DictionaryEntry* entry);
bool stepBack();
bool stepForward();
bool lineUp();
bool lineDown();
bool pageUp();
bool pageDown();
bool showEntry(DictionaryEntry* entry);
int lineOf(const DictionaryEntry* entry);
bool isVisible(DictionaryEntry* entry);

// View, Sort: the other order, from its first visible entry.
void switchSortOrder();

#endif
