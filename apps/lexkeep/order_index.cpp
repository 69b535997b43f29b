// The groups of equal keys of one order.
#include "order_index.h"

namespace {

// Gathers the entries of one order into a sorted map of folded keys, so that look-ups need no walk
// through the list. The constructor builds the groups; afterwards linked and unlinking keep each
// group's last entry and live count in step with the list, reading the entry's neighbours, so the
// entry must be in the list at both calls. Its key and deleted mark must not change in between, or
// the counts go wrong.
DictionaryEntry* head() { return &dictionaryStore().listHead; }

bool sameKey(const std::string& a, const std::string& b) { return compareKeys(a.c_str(), b.c_str()) == 0; }

} // namespace

OrderIndex::OrderIndex(Order order) : order_(order) {
    for (DictionaryEntry* e = nextIn(head(), order); e != head(); e = nextIn(e, order)) {
        Group& g = groups_[comparedKey(keyIn(e, order))];
        // The walk follows the order, so the last assignment wins.
        g.last = e;
        g.live += e->deleted ? 0 : 1;
    }
}

DictionaryEntry* OrderIndex::insertionPoint(const std::string& key, bool& duplicateFound) const {
    duplicateFound = false;
    if (key.empty()) return head();
    std::string folded = comparedKey(key);
    auto same = groups_.find(folded);
    duplicateFound = same != groups_.end() && same->second.live > 0;
    // After every entry whose key compares at most equal: the last entry of
    // the greatest such group (the order is sorted by these keys).
    auto after = groups_.upper_bound(folded);
    // The head means "at the front". With groups "ant" and "cat", "bat" goes after the last "ant"
    // and "aaa" after the head.
    if (after == groups_.begin()) return head();
    return std::prev(after)->second.last;
}

DictionaryEntry* OrderIndex::lastLive(const std::string& key) const {
    auto same = groups_.find(comparedKey(key));
    if (same == groups_.end() || same->second.live == 0) return nullptr;
    // The group's last entry may be deleted, so the walk goes back among equal keys to a live one.
    for (DictionaryEntry* e = same->second.last; e != head() && sameKey(keyIn(e, order_), key); e = prevIn(e, order_))
        if (!e->deleted) return e;
    return nullptr;
}

void OrderIndex::linked(DictionaryEntry* entry) {
    Group& g = groups_[comparedKey(keyIn(entry, order_))];
    DictionaryEntry* next = nextIn(entry, order_);
    // An entry linked in front of an equal key leaves the group's last entry as it was.
    if (g.last == nullptr || next == head() || !sameKey(keyIn(next, order_), keyIn(entry, order_))) g.last = entry;
    g.live += entry->deleted ? 0 : 1;
}

void OrderIndex::unlinking(DictionaryEntry* entry) {
    auto same = groups_.find(comparedKey(keyIn(entry, order_)));
    if (same == groups_.end()) return;
    Group& g = same->second;
    g.live -= entry->deleted ? 0 : 1;
    if (g.last != entry) return;
    DictionaryEntry* previous = prevIn(entry, order_);
    if (previous != head() && sameKey(keyIn(previous, order_), keyIn(entry, order_)))
        g.last = previous;
    else
        groups_.erase(same);
}
