// The merge of Read: the places of the new terms found by one sort and one
// walk of the term order, the questions in file order.
#include "definition_merge.h"

#include "definition_file.h"
#include "dialogue.h"
#include "insertion_order.h"
#include "list_pane.h"
#include "screen_areas.h"

#include <algorithm>
#include <new>
#include <string>

namespace {

// The file's entries laid out in term order, and what each term meets:
// per entry of the file, in file order, its place in that order; per
// place, the place of the first entry of the file with an equal term, and
// the last live entry of the dictionary with an equal term (or null); and
// the entries of the file (in file order) in the order that inserting
// their definitions one by one would give.
struct TermGroups {
    std::vector<uint32_t> place;
    std::vector<uint32_t> first;
    std::vector<DictionaryEntry*> existing;
    std::vector<uint32_t> byDefinition;
    std::vector<uint32_t> sorted; // the file's entries in term order, until they are laid out so
};

// One sort of the file's terms and one of its definitions; the entries
// still lie in file order.
TermGroups sortTerms(EntryArena& entries) {
    const uint32_t count = static_cast<uint32_t>(entries.size());
    TermGroups g{std::vector<uint32_t>(count), std::vector<uint32_t>(count), std::vector<DictionaryEntry*>(count),
                 insertionOrder(count, [&](uint32_t i) { return entries[i].definition(); }),
                 insertionOrder(count, [&](uint32_t i) { return entries[i].term(); })};
    for (uint32_t p = 0; p < count; ++p) g.place[g.sorted[p]] = p;
    return g;
}

// The entries laid out in term order, and one walk of the dictionary's
// term order beside them; allocates nothing.
void groupTerms(EntryArena& entries, TermGroups& g) {
    const uint32_t count = static_cast<uint32_t>(entries.size());
    entries.permute(g.sorted);
    g.sorted = std::vector<uint32_t>(); // used up: its memory goes
    DictionaryEntry* head = &dictionaryStore().listHead;
    DictionaryEntry* cursor = nextIn(head, Order::ByTerm);
    for (uint32_t p = 0; p < count; ++p) {
        const char* term = entries[p].term();
        if (p > 0 && compareKeys(entries[p - 1].term(), term) == 0) {
            g.first[p] = g.first[p - 1]; // equal terms sort in file order
            g.existing[p] = g.existing[p - 1];
            continue;
        }
        g.first[p] = p;
        int result = -1;
        while (cursor != head && (result = compareKeys(cursor->term(), term)) < 0)
            cursor = nextIn(cursor, Order::ByTerm);
        for (; cursor != head && result == 0; cursor = nextIn(cursor, Order::ByTerm)) {
            if (!cursor->deleted) g.existing[p] = cursor;
            DictionaryEntry* n = nextIn(cursor, Order::ByTerm);
            result = n == head ? 1 : compareKeys(n->term(), term);
        }
    }
}

// The memory the merge takes before it changes the dictionary (and before
// the file's entries are laid out in term order, so that a merge that
// cannot have it leaves them in file order): room in both orders' sequences for every
// entry of the file, a second sequence to merge into, the state of each
// entry of the file, and the arena the entries are laid out in at the end.
// Once it is had, linking the entries and laying them out allocate
// nothing, so that memory running out never leaves an entry linked into
// one order alone.
struct MergeRoom {
    std::vector<DictionaryEntry*> sequence; // the pending entries in an order
    std::vector<DictionaryEntry*> merged;   // an order's sequence being merged
    std::vector<uint8_t> state;             // per entry of the file: PendingEntries
    EntryArena laidOut;

    explicit MergeRoom(size_t fileEntries) : state(fileEntries) {
        DictionaryStore& store = dictionaryStore();
        const size_t all = store.inOrder[0].size() + fileEntries;
        sequence.reserve(fileEntries);
        merged.reserve(all);
        for (std::vector<DictionaryEntry*>& in : store.inOrder) in.reserve(all);
        if (store.entries.size() != 0) laidOut.reserve(all);
    }
};

// The new entries of the file not yet in the orders, marked at their
// places in the arena.
class PendingEntries {
public:
    PendingEntries(EntryArena& entries, const TermGroups& groups, MergeRoom& room)
        : entries_(entries), groups_(groups), room_(room), state_(room.state) {}

    void add(uint32_t place) {
        state_[place] = PENDING;
        ++pending_;
    }

    // Merges them into both orders, each in the order of inserting them
    // one by one in file order: in term order they lie in the arena (no two
    // have equal terms), in definition order they come in the order of all
    // the file's definitions.  Allocates nothing.
    void link() {
        if (pending_ == 0) return;
        std::vector<DictionaryEntry*>& sequence = room_.sequence;
        sequence.clear();
        for (uint32_t i : groups_.byDefinition)
            if (state_[groups_.place[i]] == PENDING) sequence.push_back(&entries_[groups_.place[i]]);
        mergeInto(sequence, Order::ByDefinition, room_.merged);
        sequence.clear();
        for (uint32_t place = 0; place < state_.size(); ++place) {
            if (state_[place] != PENDING) continue;
            sequence.push_back(&entries_[place]);
            state_[place] = LINKED;
        }
        mergeInto(sequence, Order::ByTerm, room_.merged);
        dictionaryStore().entryCount += pending_;
        linked_ += pending_;
        pending_ = 0;
    }

    size_t linked() const { return linked_; }

private:
    enum : uint8_t { WAITING, PENDING, LINKED };
    EntryArena& entries_;
    const TermGroups& groups_;
    MergeRoom& room_;
    std::vector<uint8_t>& state_; // WAITING at first
    size_t pending_ = 0;
    size_t linked_ = 0;
};

// Shows the entry of the dictionary beside the file's term and definition
// and asks; the answer, after the definition was replaced on 'y'.
KeyCode askToReplace(DictionaryEntry* entry, const char* term, const std::string& definition) {
    showEntry(entry);
    showOnInputLine(TermLine, term);
    showOnInputLine(DefinitionLine, definition.c_str());
    KeyCode answer = askReplace();
    if (answer == 'y') replaceDefinition(entry, definition);
    clearInputLines();
    return answer;
}

// Shows the invalid-format message and waits; false when the user stops
// reading with FABORT.
bool goOnAfterInvalidFormat() {
    showMessage("Invalid file format: Press ESC to abort");
    KeyCode key = readKeyWithoutEcho();
    clearMessage();
    return key != FABORT;
}

// The questions and the new entries, in file order; false when the user
// stopped.
bool mergeInFileOrder(ReadEntries& read, const TermGroups& groups, PendingEntries& pending) {
    EntryArena& entries = read.entries;
    size_t invalid = 0;
    for (uint32_t i = 0;; ++i) {
        for (; invalid < read.invalid.size() && read.invalid[invalid] == i; ++invalid)
            if (!goOnAfterInvalidFormat()) return false;
        if (i == entries.size()) return true;
        const uint32_t place = groups.place[i];
        DictionaryEntry* entry = groups.existing[place];
        if (entry == nullptr && groups.first[place] != place) entry = &entries[groups.first[place]];
        if (entry == nullptr) {
            pending.add(place);
            continue;
        }
        // The entry's own term may be longer than the file's ("Net Work" for
        // "network"): its definition must fit the record beside that term.
        const DictionaryEntry& fromFile = entries[place];
        std::string definition(std::string_view(fromFile.definition()).substr(0, definitionRoom(entry->termLength)));
        if (compareKeys(entry->definition(), definition.c_str()) == 0) continue;
        pending.link();
        if (askToReplace(entry, fromFile.term(), definition) == FABORT) return false;
    }
}

} // namespace

void addReadEntry(ReadEntries& read, std::string_view term, std::string_view definition) {
    DictionaryEntry& entry = read.entries.make();
    entry.setText(term.substr(0, TERM_MAX), definition);
    entry.needsRedraw = true;
}

bool mergeReadEntries(ReadEntries& read) {
    TermGroups groups = sortTerms(read.entries);
    MergeRoom room(read.entries.size());
    groupTerms(read.entries, groups);
    PendingEntries pending(read.entries, groups, room);
    // From here on the dictionary changes.  Memory that runs out during a
    // question (its screen) ends the merge with the entries before it.
    bool complete = true;
    try {
        mergeInFileOrder(read, groups, pending);
    } catch (const std::bad_alloc&) {
        complete = false;
    }
    pending.link();
    if (pending.linked() == 0) return complete;
    // The new entries lie in term order in the file's arena: into an empty
    // dictionary it becomes the dictionary's; else both are laid out anew.
    DictionaryStore& store = dictionaryStore();
    if (store.entries.size() == 0)
        store.entries = std::move(read.entries);
    else
        layOutInTermOrder(std::move(room.laidOut));
    return complete;
}
