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

struct ListState {
    DictionaryEntry* topEntry = nullptr;
    int currentLine = 1;
    DictionaryEntry* currentEntry = nullptr;
    bool sortByTerm = true;
    int patternMode = 0; // 0 all, 1 terms by pattern, 2 definitions by pattern
    LineCacheEntry lineCache[LIST_LINES + 1] = {};
};

ListState& listState();
void list_reset(); // for tests: the initial list state on the current listHead

// The order the pages follow.
Order currentOrder();

// The start-up screen: title bar, list frame and contents, input boxes and
// key boxes.
void drawScreen();

void drawListFrame();
void repaintList();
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
