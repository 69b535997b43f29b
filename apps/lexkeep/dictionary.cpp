// The two sorted orders of the dictionary store and the key comparison.
#include "dictionary.h"

#include "platform/dos_file.h"

#include <algorithm>
#include <iterator>

namespace {

// Keeps the entries in two circular doubly linked lists, by term and by definition, that share one
// head. An empty list is the head linked to itself, so linking and unlinking need no null checks.
// To add an entry, a caller first finds its place in both orders and then calls insertEntry.
// Changing a definition moves the entry in one order only. Deleted entries met in the lists still
// count as positions, but not as duplicates or matches.
void linkToItself(DictionaryEntry& head) {
    head.nextByTerm = head.prevByTerm = head.nextByDefinition = head.prevByDefinition = &head;
}

DictionaryStore g_store;

const char* skipWhiteSpace(const char* s) {
    while (isWhiteSpace(static_cast<unsigned char>(*s))) ++s;
    return s;
}

void linkAfter(DictionaryEntry* entry, DictionaryEntry* after, Order order) {
    if (order == Order::ByTerm) {
        entry->prevByTerm = after;
        entry->nextByTerm = after->nextByTerm;
        // The old successor is reached through after->nextByTerm, so its back link must be set
        // before that pointer is overwritten.
        after->nextByTerm->prevByTerm = entry;
        after->nextByTerm = entry;
    } else {
        entry->prevByDefinition = after;
        entry->nextByDefinition = after->nextByDefinition;
        after->nextByDefinition->prevByDefinition = entry;
        after->nextByDefinition = entry;
    }
}

void unlinkByDefinition(DictionaryEntry* entry) {
    entry->prevByDefinition->nextByDefinition = entry->nextByDefinition;
    entry->nextByDefinition->prevByDefinition = entry->prevByDefinition;
}

} // namespace

DictionaryStore::DictionaryStore() { linkToItself(listHead); }

DictionaryStore& dictionaryStore() { return g_store; }

void releaseDictionary() {
    dos_release_file(g_store.hold);
    g_store.hold = -1;
}

void dictionary_reset() {
    if (g_store.table != nullptr) table_close(g_store.table);
    g_store.table = nullptr;
    releaseDictionary();
    g_store.dictionaryPath.clear();
    // This frees the entries the head still points to; the head must be cleared and linked to
    // itself before any list is walked again.
    g_store.entries.clear();
    g_store.entryCount = 0;
    g_store.duplicateFound = false;
    std::fill(std::begin(g_store.entryRecordBuffer), std::end(g_store.entryRecordBuffer), 0);
    DictionaryEntry& head = g_store.listHead;
    head = DictionaryEntry();
    linkToItself(head);
}

DictionaryEntry* nextIn(const DictionaryEntry* entry, Order order) {
    return order == Order::ByTerm ? entry->nextByTerm : entry->nextByDefinition;
}

DictionaryEntry* prevIn(const DictionaryEntry* entry, Order order) {
    return order == Order::ByTerm ? entry->prevByTerm : entry->prevByDefinition;
}

const std::string& keyIn(const DictionaryEntry* entry, Order order) {
    return order == Order::ByTerm ? entry->term : entry->definition;
}

// Compares character by character, skipping white space before each one, so "Net Work" equals
// "network". The NUL is not white space, so the skip stops there; as the lowest value it puts
// "net" before "network".
int compareKeys(const char* a, const char* b) {
    a = skipWhiteSpace(a);
    b = skipWhiteSpace(b);
    for (;;) {
        int ca = lowerCase(static_cast<unsigned char>(*a));
        int cb = lowerCase(static_cast<unsigned char>(*b));
        if (ca != cb) return ca - cb;
        if (ca == 0) return 0;
        a = skipWhiteSpace(a + 1);
        b = skipWhiteSpace(b + 1);
    }
}

std::string comparedKey(const std::string& key) {
    std::string folded;
    folded.reserve(key.size());
    for (unsigned char c : key)
        if (!isWhiteSpace(c)) folded += static_cast<char>(lowerCase(c));
    return folded;
}

void trimTrailingBlanks(std::string& s) {
    // Stopping at 1 leaves a single blank of an all-blank text; an empty text stays empty.
    size_t keep = s.size();
    while (keep > 1 && isWhiteSpace(static_cast<unsigned char>(s[keep - 1]))) --keep;
    s.resize(keep);
}

DictionaryEntry* findInsertionPoint(const std::string& key, Order order) {
    DictionaryStore& store = g_store;
    store.duplicateFound = false;
    DictionaryEntry* head = &store.listHead;
    if (key.empty()) return head;
    for (DictionaryEntry* e = nextIn(head, order); e != head; e = nextIn(e, order)) {
        int result = compareKeys(key.c_str(), keyIn(e, order).c_str());
        if (result == 0 && !e->deleted) store.duplicateFound = true;
        // The first greater key ends the search, and the entry before it is the last one not
        // greater, so a new entry lands behind its equals. Among b, d, d, f the key d gives the
        // second d.
        if (result < 0) return prevIn(e, order);
    }
    return prevIn(head, order);
}

DictionaryEntry* lastLiveEntryWithTerm(const std::string& term) {
    DictionaryEntry* head = &g_store.listHead;
    for (DictionaryEntry* e = head->prevByTerm; e != head; e = e->prevByTerm) {
        int result = compareKeys(term.c_str(), e->term.c_str());
        if (result == 0 && !e->deleted) return e;
        // Walking backwards, the first smaller term ends the search: everything before it is
        // smaller still.
        if (result > 0) break;
    }
    return nullptr;
}

DictionaryEntry* insertEntry(DictionaryEntry* afterByTerm, DictionaryEntry* afterByDefinition, std::string term,
                             std::string definition) {
    // A deque does not move its elements when it grows at the end, so the links between entries
    // stay valid.
    DictionaryEntry& entry = g_store.entries.emplace_back();
    entry.term = std::move(term);
    entry.definition = std::move(definition);
    linkAfter(&entry, afterByTerm, Order::ByTerm);
    linkByDefinition(&entry, afterByDefinition);
    ++g_store.entryCount;
    return &entry;
}

void linkByDefinition(DictionaryEntry* entry, DictionaryEntry* after) {
    linkAfter(entry, after, Order::ByDefinition);
    entry->needsRedraw = true;
    entry->filterState = FILTER_UNKNOWN;
    entry->deleted = false;
}

// The test keeps the unsigned subtraction from wrapping: a term of 20 characters leaves 32, one of
// 52 or more leaves 0.
size_t definitionRoom(size_t termLength) { return termLength >= RECORD_TEXT_SIZE ? 0 : RECORD_TEXT_SIZE - termLength; }

void replaceDefinition(DictionaryEntry* entry, const std::string& text) {
    // The entry must leave the order before the search; otherwise the search could return the
    // entry itself, which would then be linked after itself. Its term links and entryCount stay as
    // they are.
    unlinkByDefinition(entry);
    DictionaryEntry* after = findInsertionPoint(text, Order::ByDefinition);
    entry->definition = text;
    linkByDefinition(entry, after);
}
