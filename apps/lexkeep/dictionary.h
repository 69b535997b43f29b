// The dictionary store: every entry of the dictionary in memory, held in
// two sorted orders at once (by term and by definition), loaded from the
// dictionary table at start-up and written back as a whole at Quit.
#ifndef KOVA_LEXKEEP_DICTIONARY_H
#define KOVA_LEXKEEP_DICTIONARY_H

#include "table/table.h"
#include "util/ascii_case.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The record the dictionary table exchanges through table_read and
// table_append.
enum : int {
    RECORD_SIZE = 64,
    RECORD_TAG_OFFSET = 10,
    RECORD_TERM_LENGTH_OFFSET = 11,
    RECORD_TEXT_OFFSET = 12,
    RECORD_TEXT_SIZE = RECORD_SIZE - RECORD_TEXT_OFFSET, // 52
};

// The room left for a definition after a term of `termLength` characters
// in the text of a record.
size_t definitionRoom(size_t termLength);

// Values of filterState: the cached answer of the view filter.
enum : uint8_t { FILTER_UNKNOWN = 0, FILTER_HIDDEN = 1, FILTER_SHOWN = 2 };

// The two orders the entries are held in at once; an entry's links of an
// order are next[order] and prev[order].
enum class Order : uint8_t { ByTerm = 0, ByDefinition = 1 };

// One entry: its links in both orders and its text as the record holds it
// (the term and right after it the definition, which never take more than
// the record's 52 characters), each ended by a NUL byte.
struct DictionaryEntry {
    DictionaryEntry* next[2] = {};
    DictionaryEntry* prev[2] = {};
    char text[RECORD_TEXT_SIZE + 2] = {};
    uint8_t termLength = 0;
    bool deleted : 1 = false;
    uint8_t filterState : 2 = FILTER_UNKNOWN;
    bool needsRedraw : 1 = false;

    const char* term() const { return text; }
    const char* definition() const { return text + termLength + 1; }
    size_t definitionLength() const;
    // The term (cut to the record's text) and a definition cut to the room
    // beside it.
    void setText(std::string_view term, std::string_view definition);
    void setDefinition(std::string_view definition);
};

// The entries, at stable addresses, in chunks of consecutive entries.  The
// load and Read lay them out in term order, so that walks of the list go
// through memory in sequence.
class EntryArena {
public:
    DictionaryEntry& make(); // a new entry after the last one
    DictionaryEntry& operator[](size_t i) { return chunks_[i / CHUNK][i % CHUNK]; }
    size_t size() const { return size_; }
    void clear();
    // Keeps the first `count` entries and frees the memory of the others.
    void truncate(size_t count);
    // Takes the memory of `count` entries in all, so that making them
    // allocates nothing.
    void reserve(size_t count);
    // Puts the entries 0 .. n-1 in the sequence `order` gives (entry i
    // takes the one that was at order[i]), following each cycle of the
    // permutation with one entry held aside; `order` is used up.  Only for
    // entries no list holds yet.
    void permute(std::vector<uint32_t>& order);

private:
    enum : size_t { CHUNK = 16384 };
    std::vector<std::unique_ptr<DictionaryEntry[]>> chunks_;
    size_t size_ = 0;
};

struct DictionaryStore {
    DictionaryStore();
    DictionaryStore(const DictionaryStore&) = delete;
    DictionaryStore& operator=(const DictionaryStore&) = delete;

    TableHandle table = nullptr;
    std::string dictionaryPath;
    // The dictionary held for the run (dos_hold_file), so that no second
    // program opens it meanwhile and overwrites this one's changes; -1
    // when not held.
    int hold = -1;
    // The dictionary's file may be read but not written (its mode, its
    // owner, a read-only file system): it is opened and held for reading,
    // and the save refuses to replace it.
    bool readOnly = false;
    // This run made the dictionary from the template: a start-up that
    // fails before the main loop removes it again, as it found no file.
    bool madeNew = false;
    DictionaryEntry listHead;
    EntryArena entries;
    // Each order also as a sequence (the list head left out), for the
    // look-ups of Create, Modify and Delete: a binary search, where a walk
    // of the list would visit every entry.
    std::vector<DictionaryEntry*> inOrder[2];
    size_t entryCount = 0; // entries not deleted
    // What the last save could not keep of the previous file ("owner"...),
    // said once the screen is given back; empty when it kept everything.
    std::string notKept;
    // Why the open or the load failed, when it says more than that the
    // dictionary cannot be opened (another program holds it, a damaged
    // record, not enough memory); else empty.
    std::string loadFailure;
    uint8_t entryRecordBuffer[RECORD_SIZE] = {};
};

DictionaryStore& dictionaryStore();
void dictionary_reset(); // empty lists, no table, no path; for tests
void clearEntries();     // no entries, empty lists
// Closes the dictionary's table (DictionaryStore::table), if open.
void closeDictionaryTable();
// Ends the hold on the dictionary (DictionaryStore::hold), if any.
void releaseDictionary();

// The place of a linked entry in the order's sequence (inOrder).
size_t placeIn(const DictionaryEntry* entry, Order order);

// Neighbours in an order, and the key an order sorts by.
inline DictionaryEntry* nextIn(const DictionaryEntry* entry, Order order) {
    return entry->next[static_cast<int>(order)];
}
inline DictionaryEntry* prevIn(const DictionaryEntry* entry, Order order) {
    return entry->prev[static_cast<int>(order)];
}
// The definition follows the term and its NUL.
inline const char* keyIn(const DictionaryEntry* entry, Order order) {
    return entry->text + static_cast<int>(order) * (entry->termLength + 1);
}

// White space of the dictionary program: tab, line feed, form feed,
// carriage return and blank (not vertical tab).  Inline, with ascii_lower:
// the comparisons and the pattern matching take them for every character.
inline bool isWhiteSpace(int c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

// Keys compare as the bytes nextComparedByte gives of them: white space
// left out, A-Z lowered, compared byte by byte (unsigned), a key before a
// longer one that begins with it.  The one folding of keys: the
// comparison and the sorts of the load and of Read take it.
// The next such byte of the key from `key` on, which it passes; 0 at the
// end.
inline unsigned char nextComparedByte(const char*& key) {
    while (isWhiteSpace(static_cast<unsigned char>(*key))) ++key;
    unsigned char c = static_cast<unsigned char>(*key);
    if (c == 0) return 0;
    ++key;
    return static_cast<unsigned char>(ascii_lower(c));
}

// Compares two keys ignoring letter case (A-Z only) and all white space.
int compareKeys(const char* a, const char* b);

// Removes trailing white space, but never the first character.
void trimTrailingBlanks(std::string& s);
std::string_view withoutTrailingBlanks(std::string_view s);

// Where a key belongs in an order: after every entry whose key compares at
// most equal (an empty key at the very front, before every other), and
// whether a live entry's key compares equal.
struct InsertionPoint {
    DictionaryEntry* after;
    bool duplicate;
};
InsertionPoint insertionPoint(const char* key, Order order);

// The last live entry in term order whose term compares equal to `term`,
// or null.
DictionaryEntry* lastLiveEntryWithTerm(const char* term);

// A new entry, linked after `afterByTerm` and `afterByDefinition`.
DictionaryEntry* insertEntry(DictionaryEntry* afterByTerm, DictionaryEntry* afterByDefinition, std::string_view term,
                             std::string_view definition);
// Links an entry into an order after `after`.
void linkAfter(DictionaryEntry* entry, DictionaryEntry* after, Order order);
// Links an entry into an order after its last entry; `count` entries in
// all are to come.
void appendTo(DictionaryEntry* entry, Order order, size_t count);
// Links new entries into an order, given in the order that inserting them
// one by one would give them (insertionOrder): each where that insertion
// would put it, in one walk of the order.  The new sequence of the order
// is made in `room`, which then holds the old one: when it and the order's
// sequence have room for both, nothing is allocated.
void mergeInto(const std::vector<DictionaryEntry*>& sequence, Order order, std::vector<DictionaryEntry*>& room);
void replaceDefinition(DictionaryEntry* entry, std::string_view text);
// Moves the entries of the lists into `laidOut`, an empty arena, in term
// order, which then becomes the dictionary's (an entry no list holds is
// dropped); every entry is drawn again.  Allocates nothing when laidOut has
// room for the entries.
void layOutInTermOrder(EntryArena&& laidOut);

// Whether the table's records are the program's 64-byte record: of that
// length, and stored fields only of the types the engine copies without
// filler (logical and text).  Records laid out otherwise would be read past
// the record buffer, or not at all, and the load would lose them.
bool hasEntryRecords(TableHandle table);

// Opens the dictionary table (kind 23, read-write, exclusive; read-only
// when its file cannot be written, which sets readOnly); the first
// call fixes dictionaryPath from the command-line name and makes a new
// dictionary from the template when the file does not exist.  Null on
// failure, after "Invalid file type\n" on standard output when the file
// exists but cannot be used.  The name must be one that the 8.3 cut keeps
// whole (checked by the caller).
TableHandle openDictionary(const char* name);

// The dictionary template "lexkeep.edf", the empty dictionary that new and
// saved dictionaries are copies of, found on the search path; null when
// there is none.
const char* findDictionaryTemplate();

// Whether the template is one that every new and saved dictionary can be
// copied from: a dictionary table (kind 23) of the program's 64-byte
// records (hasEntryRecords) holding no record.  Records in it would go
// into every saved dictionary; another kind would make every Quit fail.
bool templateUsable(const char* templ);

// The line of a dictionary that cannot be opened or made, at start-up and
// when the save at Quit cannot make the new one.
inline constexpr char DICTIONARY_OPEN_FAILED[] = "Can't open or create dictionary";

// Builds both orders from the open table, in place of any entries held
// before: every live record, in the order
// that inserting them one by one would give.  False, with nothing loaded,
// when a record cannot be read: the program must not go on, or Quit would
// write back (or, with no entries, delete) a dictionary without it.
bool loadDictionary();

// What a save did: `failure` empty when the new dictionary holds the
// name, else the line that says why not; `notKept` what the replacement
// could not keep of the previous file ("owner", "group"...), or empty.
struct SaveOutcome {
    std::string failure;
    std::string notKept;
};

// Writes every live entry as the new dictionary under `dictionaryPath`;
// the previous file becomes the backup.  Shows nothing and waits for no
// key (also the save at an ending signal).  A dictionary held read-only
// (readOnly) is not saved.
SaveOutcome writeDictionary(const std::string& dictionaryPath);

// Removes what saves of the dictionary's folder that were killed left
// behind ("lexk_tmp.$$$" and the like): only files that no program holds
// (one being written is held by its writer).
void removeLeftTemporaries(const std::string& dictionaryPath);

// The warning for the start, before any editing, when the dictionary's
// file cannot be written or no new dictionary can be made in its folder
// (it cannot be written, the disk is full); empty when one can.
std::string saveWarning(const std::string& dictionaryPath);

// Rewrites the dictionary at Quit; the previous file becomes the backup.
// False after its message on the message line (no key is waited for), the
// previous dictionary kept and every entry still in memory.
bool saveDictionary();

// A dictionary with no entries left, whose file may be written, is not
// saved at the end: its table is closed and its file deleted.  True when
// so; false, with nothing done, for any other dictionary.
bool deleteWhenEmpty();

// The dictionary file's name with the extension replaced by "dbk".
std::string backupPathOf(const std::string& dictionaryPath);

#endif
