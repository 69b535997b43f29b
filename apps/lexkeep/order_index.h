// An index of one order of the dictionary for a run of many look-ups (the
// entries of a definition file merged by Read): the places that
// findInsertionPoint and lastLiveEntryWithTerm find by walking the list,
// found in log n.  Keys are grouped as compareKeys sees them (white space
// left out, A-Z lowered); each group knows its last entry in the order.
// The index stays valid while the order changes only as it is told.
#ifndef KOVA_LEXKEEP_ORDER_INDEX_H
#define KOVA_LEXKEEP_ORDER_INDEX_H

#include "dictionary.h"

#include <cstddef>
#include <map>
#include <string>

class OrderIndex {
public:
    explicit OrderIndex(Order order); // from the order as it stands

    // What findInsertionPoint (key, order) returns and sets.
    DictionaryEntry* insertionPoint(const std::string& key, bool& duplicateFound) const;
    // The last live entry in the order whose key compares equal, or null.
    DictionaryEntry* lastLive(const std::string& key) const;

    // After `entry` was linked into the order, and before it is unlinked.
    void linked(DictionaryEntry* entry);
    void unlinking(DictionaryEntry* entry);

private:
    struct Group {
        DictionaryEntry* last = nullptr; // in the order
        size_t live = 0;                 // entries not deleted
    };
    std::map<std::string, Group> groups_;
    Order order_;
};

#endif
