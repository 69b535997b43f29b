// The entries, their two sorted orders and the key comparison.
#include "dictionary.h"

#include "platform/dos_file.h"

#include <algorithm>
#include <cstring>
#include <iterator>

// An entry takes no more than its links, its text and one byte of each
// kind: a million of them are 88 MB.
static_assert(sizeof(DictionaryEntry) <= 88);

namespace {

// An empty order is a ring of the head alone. Since the head is a neighbour like any other entry,
// linking and unlinking need no null checks.
void linkToItself(DictionaryEntry& head) {
    for (int o = 0; o < 2; ++o) head.next[o] = head.prev[o] = &head;
}

// Each order is kept twice, as a ring of links and as this sequence of pointers for binary search.
// The head is not in the sequence, and a change to one form must be made in the other too.
std::vector<DictionaryEntry*>& sequenceOf(Order order) { return dictionaryStore().inOrder[static_cast<int>(order)]; }

// The place in the sequence of the first entry whose key compares greater
// than `key`.
size_t placeAfter(const char* key, Order order) {
    const std::vector<DictionaryEntry*>& in = sequenceOf(order);
    return std::upper_bound(
               in.begin(), in.end(), key,
               [order](const char* k, const DictionaryEntry* e) { return compareKeys(k, keyIn(e, order)) < 0; }) -
           in.begin();
}

} // namespace

// Among the entries of equal key.
size_t placeIn(const DictionaryEntry* entry, Order order) {
    const std::vector<DictionaryEntry*>& in = sequenceOf(order);
    const char* key = keyIn(entry, order);
    // The binary search reaches the first entry of equal key, and the walk then looks for this
    // very entry by address. The entry's key must still be the one it was sorted by; if it is not
    // found, the result is the size of the sequence.
    size_t place = std::lower_bound(in.begin(), in.end(), key,
                                    [order](const DictionaryEntry* e, const char* k) {
                                        return compareKeys(keyIn(e, order), k) < 0;
                                    }) -
                   in.begin();
    while (place < in.size() && in[place] != entry) ++place;
    return place;
}

namespace {

// Changes the ring only; the caller updates the sequence. after->next must be read for the new
// entry and its right neighbour before the last line overwrites it.
void linkPointers(DictionaryEntry* entry, DictionaryEntry* after, int o) {
    entry->prev[o] = after;
    entry->next[o] = after->next[o];
    after->next[o]->prev[o] = entry;
    after->next[o] = entry;
}

// The entry must be in the order, with its key unchanged, because its place is found through that
// key.
void unlink(DictionaryEntry* entry, Order order) {
    const int o = static_cast<int>(order);
    sequenceOf(order).erase(sequenceOf(order).begin() + placeIn(entry, order));
    entry->prev[o]->next[o] = entry->next[o];
    entry->next[o]->prev[o] = entry->prev[o];
}

} // namespace

size_t DictionaryEntry::definitionLength() const {
    // The smaller of the two lengths is subtracted, so the unsigned bound cannot wrap around.
    return strnlen(definition(), RECORD_TEXT_SIZE - std::min<size_t>(termLength, RECORD_TEXT_SIZE));
}

// Term and definition share one array, each with its terminator: for "cat" the definition starts
// at text[4]. termLength has to be set first, since setDefinition takes both its place and its
// room from it.
void DictionaryEntry::setText(std::string_view term, std::string_view definition) {
    termLength = static_cast<uint8_t>(std::min<size_t>(term.size(), RECORD_TEXT_SIZE));
    std::memcpy(text, term.data(), termLength);
    text[termLength] = '\0';
    setDefinition(definition);
}

// What does not fit beside the term is cut off. memcpy requires that the new text does not lie in
// the part of the entry being overwritten.
void DictionaryEntry::setDefinition(std::string_view definition) {
    size_t length = std::min(definition.size(), definitionRoom(termLength));
    char* place = text + termLength + 1;
    std::memcpy(place, definition.data(), length);
    place[length] = '\0';
}

DictionaryEntry& EntryArena::make() {
    // Growing adds a chunk and moves no existing entry, so pointers held by the orders stay valid.
    // Chunks reserved earlier are filled before another is allocated.
    if (size_ == chunks_.size() * CHUNK) chunks_.push_back(std::make_unique<DictionaryEntry[]>(CHUNK));
    DictionaryEntry& entry = (*this)[size_++];
    // After a truncate the slot may still hold an earlier entry's text and links.
    entry = DictionaryEntry();
    return entry;
}

void EntryArena::clear() {
    chunks_.clear();
    size_ = 0;
}

void EntryArena::truncate(size_t count) {
    if (count >= size_) return;
    size_ = count;
    // Rounds up, so that a partly used last chunk is kept.
    chunks_.resize((count + CHUNK - 1) / CHUNK);
}

void EntryArena::reserve(size_t count) {
    while (chunks_.size() * CHUNK < count) chunks_.push_back(std::make_unique<DictionaryEntry[]>(CHUNK));
}

// Place p receives the entry that was at order[p], following each cycle with one entry held aside.
// For A, B, C and the order 2, 0, 1: A is held, C goes to place 0, B to place 2, and A to place 1,
// giving C, A, B. The order must name every place once and is the identity afterwards. Links are
// not adjusted, so the entries must not be linked yet.
void EntryArena::permute(std::vector<uint32_t>& order) {
    for (uint32_t start = 0; start < order.size(); ++start) {
        if (order[start] == start) continue;
        DictionaryEntry held = (*this)[start];
        uint32_t at = start;
        for (;;) {
            uint32_t from = order[at];
            order[at] = at;
            if (from == start) {
                (*this)[at] = held;
                break;
            }
            (*this)[at] = (*this)[from];
            at = from;
        }
    }
}

DictionaryStore::DictionaryStore() { linkToItself(listHead); }

void closeDictionaryTable() {
    DictionaryStore& store = dictionaryStore();
    if (store.table != nullptr) table_close(store.table);
    store.table = nullptr;
}

void releaseDictionary() {
    DictionaryStore& store = dictionaryStore();
    dos_release_file(store.hold);
    store.hold = -1;
}

void dictionary_reset() {
    DictionaryStore& store = dictionaryStore();
    closeDictionaryTable();
    releaseDictionary();
    store.readOnly = false;
    store.madeNew = false;
    store.dictionaryPath.clear();
    store.notKept.clear();
    store.loadFailure.clear();
    clearEntries();
    std::fill(std::begin(store.entryRecordBuffer), std::end(store.entryRecordBuffer), 0);
}

void clearEntries() {
    DictionaryStore& store = dictionaryStore();
    store.entries.clear();
    for (std::vector<DictionaryEntry*>& in : store.inOrder) in = {};
    store.entryCount = 0;
    DictionaryEntry& head = store.listHead;
    head = DictionaryEntry();
    // The assignment above wiped the head's links as well, so the ring has to be closed again.
    linkToItself(head);
}

// nextComparedByte moves its pointer on and gives 0 at the end of the string, so the loop ends at
// the first difference or when both strings end together.
int compareKeys(const char* a, const char* b) {
    for (;;) {
        int ca = nextComparedByte(a);
        int cb = nextComparedByte(b);
        if (ca != cb) return ca - cb;
        if (ca == 0) return 0;
    }
}

std::string_view withoutTrailingBlanks(std::string_view s) {
    size_t keep = s.size();
    while (keep > 1 && isWhiteSpace(static_cast<unsigned char>(s[keep - 1]))) --keep;
    return s.substr(0, keep);
}

void trimTrailingBlanks(std::string& s) { s.resize(withoutTrailingBlanks(s).size()); }

// The entries of equal key lie together, before the place after them; the
// walk back stops at the first live one.
InsertionPoint insertionPoint(const char* key, Order order) {
    InsertionPoint point{&dictionaryStore().listHead, false};
    // An empty key goes to the front of the order and is not reported as a duplicate; mergeInto
    // places empty keys in front as well.
    if (key[0] == '\0') return point;
    const std::vector<DictionaryEntry*>& in = sequenceOf(order);
    size_t place = placeAfter(key, order);
    if (place > 0) point.after = in[place - 1];
    for (size_t p = place; p-- > 0 && !point.duplicate && compareKeys(keyIn(in[p], order), key) == 0;)
        point.duplicate = !in[p]->deleted;
    return point;
}

DictionaryEntry* lastLiveEntryWithTerm(const char* term) {
    const std::vector<DictionaryEntry*>& in = sequenceOf(Order::ByTerm);
    for (size_t p = placeAfter(term, Order::ByTerm); p-- > 0 && compareKeys(in[p]->term(), term) == 0;)
        if (!in[p]->deleted) return in[p];
    return nullptr;
}

void linkAfter(DictionaryEntry* entry, DictionaryEntry* after, Order order) {
    std::vector<DictionaryEntry*>& in = sequenceOf(order);
    // The head has no place in the sequence, so "after the head" means place 0. The insertion,
    // which may allocate, comes before the links are touched.
    in.insert(in.begin() + (after == &dictionaryStore().listHead ? 0 : placeIn(after, order) + 1), entry);
    linkPointers(entry, after, static_cast<int>(order));
}

// Does no search: the caller must append in sorted order. Passing the final number of entries as
// count limits the sequence to one allocation.
void appendTo(DictionaryEntry* entry, Order order, size_t count) {
    std::vector<DictionaryEntry*>& in = sequenceOf(order);
    in.reserve(count);
    in.push_back(entry);
    linkPointers(entry, prevIn(&dictionaryStore().listHead, order), static_cast<int>(order));
}

// The new sequence is made beside the old one, each new entry taking its
// place after every old entry of key at most equal.
void mergeInto(const std::vector<DictionaryEntry*>& sequence, Order order, std::vector<DictionaryEntry*>& room) {
    std::vector<DictionaryEntry*>& in = sequenceOf(order);
    std::vector<DictionaryEntry*>& merged = room;
    merged.clear();
    // Does nothing when the caller's room is already large enough. If it does allocate and fails,
    // no link has been changed yet.
    merged.reserve(in.size() + sequence.size());
    const int o = static_cast<int>(order);
    size_t old = 0;
    for (DictionaryEntry* e : sequence) {
        const char* key = keyIn(e, order);
        // Old keys b, d and new keys c, d: b is taken, c is linked after it, then the old d is
        // taken and the new d follows it. An empty key skips the loop and so lands before the old
        // entries still to come.
        if (key[0] != '\0')
            while (old < in.size() && compareKeys(keyIn(in[old], order), key) <= 0) merged.push_back(in[old++]);
        linkPointers(e, merged.empty() ? &dictionaryStore().listHead : merged.back(), o);
        merged.push_back(e);
    }
    merged.insert(merged.end(), in.begin() + old, in.end());
    in.swap(merged);
}

DictionaryEntry* insertEntry(DictionaryEntry* afterByTerm, DictionaryEntry* afterByDefinition, std::string_view term,
                             std::string_view definition) {
    DictionaryStore& store = dictionaryStore();
    DictionaryEntry& entry = store.entries.make();
    entry.setText(term, definition);
    entry.needsRedraw = true;
    linkAfter(&entry, afterByTerm, Order::ByTerm);
    linkAfter(&entry, afterByDefinition, Order::ByDefinition);
    ++store.entryCount;
    return &entry;
}

size_t definitionRoom(size_t termLength) { return termLength >= RECORD_TEXT_SIZE ? 0 : RECORD_TEXT_SIZE - termLength; }

// The definition is cut before the entry leaves its order: nothing after
// that allocates (the sequence keeps the room the entry took).
void replaceDefinition(DictionaryEntry* entry, std::string_view text) {
    std::string definition(text.substr(0, definitionRoom(entry->termLength)));
    // Must come before setDefinition, as the entry is found by its old definition. It also keeps
    // the search below from returning the entry itself as its own predecessor.
    unlink(entry, Order::ByDefinition);
    DictionaryEntry* after = insertionPoint(definition.c_str(), Order::ByDefinition).after;
    entry->setDefinition(definition);
    linkAfter(entry, after, Order::ByDefinition);
    entry->needsRedraw = true;
    entry->filterState = FILTER_UNKNOWN;
}

// Each entry copied into the new arena leaves the address of its copy in
// its own first link; the walk of the definition order, whose links are
// still those of the old entries, then links the copies.
void layOutInTermOrder(EntryArena&& laidOut) {
    DictionaryStore& store = dictionaryStore();
    DictionaryEntry* head = &store.listHead;
    // Both starting points and the count are read before the head is linked to itself and the
    // sequences are emptied, which would lose them.
    DictionaryEntry* firstByDefinition = nextIn(head, Order::ByDefinition);
    DictionaryEntry* e = nextIn(head, Order::ByTerm);
    const size_t count = store.inOrder[0].size();
    linkToItself(*head);
    for (std::vector<DictionaryEntry*>& in : store.inOrder) in.clear();
    while (e != head) {
        // Read first, because next[0] is about to hold the address of the copy.
        DictionaryEntry* following = nextIn(e, Order::ByTerm);
        DictionaryEntry& copy = laidOut.make();
        copy = *e;
        copy.needsRedraw = true;
        e->next[0] = &copy;
        appendTo(&copy, Order::ByTerm, count);
        e = following;
    }
    const int o = static_cast<int>(Order::ByDefinition);
    store.inOrder[o].reserve(count);
    DictionaryEntry* previous = head;
    for (e = firstByDefinition; e != head; e = e->next[o]) {
        DictionaryEntry* copy = e->next[0];
        store.inOrder[o].push_back(copy);
        previous->next[o] = copy;
        copy->prev[o] = previous;
        previous = copy;
    }
    previous->next[o] = head;
    head->prev[o] = previous;
    // The old entries are freed here, so this comes after the walk that reads their links. Moving
    // the arena hands over its chunks without moving the copies, and the new links stay valid.
    store.entries = std::move(laidOut);
}
