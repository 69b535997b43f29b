// The dictionary store: every entry of the dictionary in memory, held in
// two sorted orders at once (by term and by definition), loaded from the
// dictionary table at start-up and written back as a whole at Quit.
#ifndef KOVA_LEXKEEP_DICTIONARY_H
#define KOVA_LEXKEEP_DICTIONARY_H

#include "table/table.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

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

struct DictionaryEntry {
    bool deleted = false;
    uint8_t filterState = FILTER_UNKNOWN;
    bool needsRedraw = false;
    std::string term;
    std::string definition;
    DictionaryEntry* nextByTerm = nullptr;
    DictionaryEntry* prevByTerm = nullptr;
    DictionaryEntry* nextByDefinition = nullptr;
    DictionaryEntry* prevByDefinition = nullptr;
};

enum class Order { ByTerm, ByDefinition };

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
    DictionaryEntry listHead;
    // Entries live here until the program ends (stable addresses).
    std::deque<DictionaryEntry> entries;
    size_t entryCount = 0; // entries not deleted
    // What the last save could not keep of the previous file ("owner"...),
    // said once the screen is given back; empty when it kept everything.
    std::string notKept;
    bool duplicateFound = false;
    uint8_t entryRecordBuffer[RECORD_SIZE] = {};
};

DictionaryStore& dictionaryStore();
void dictionary_reset(); // empty lists, no table, no path; for tests
// Ends the hold on the dictionary (DictionaryStore::hold), if any.
void releaseDictionary();

// Neighbours in an order.
DictionaryEntry* nextIn(const DictionaryEntry* entry, Order order);
DictionaryEntry* prevIn(const DictionaryEntry* entry, Order order);
const std::string& keyIn(const DictionaryEntry* entry, Order order);

// White space of the dictionary program: tab, line feed, form feed,
// carriage return and blank (not vertical tab).  Inline, with lowerCase:
// the comparisons and the pattern matching take them for every character.
inline bool isWhiteSpace(int c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

// The byte with A-Z lowered; every other byte as it is.
inline int lowerCase(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

// Compares two keys ignoring letter case (A-Z only) and all white space.
int compareKeys(const char* a, const char* b);

// The key as compareKeys sees it: white space left out, A-Z lowered.  Two
// keys compare as compareKeys compares them when these compare byte by
// byte (unsigned), a key before a longer one that begins with it.
std::string comparedKey(const std::string& key);

// Removes trailing white space, but never the first character.
void trimTrailingBlanks(std::string& s);

// The entry after which `key` belongs in the order (after every equal
// key; an empty key belongs at the very front); sets duplicateFound when a
// live entry's key compares equal.
DictionaryEntry* findInsertionPoint(const std::string& key, Order order);

// The last live entry in term order whose term compares equal to `term`,
// or null.
DictionaryEntry* lastLiveEntryWithTerm(const std::string& term);

DictionaryEntry* insertEntry(DictionaryEntry* afterByTerm, DictionaryEntry* afterByDefinition, std::string term,
                             std::string definition);
void linkByDefinition(DictionaryEntry* entry, DictionaryEntry* after);
void replaceDefinition(DictionaryEntry* entry, const std::string& text);

// Whether the table's records are the program's 64-byte record: of that
// length, and stored fields only of the types the engine copies without
// filler (logical and text).  Records laid out otherwise would be read past
// the record buffer, or not at all, and the load would lose them.
bool hasEntryRecords(TableHandle table);

// Opens the dictionary table (kind 23, read-write, exclusive); the first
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

// The line of a dictionary that cannot be opened or made, at start-up and
// when the save at Quit cannot make the new one.
inline constexpr char DICTIONARY_OPEN_FAILED[] = "Can't open or create dictionary";

// Builds both orders from the open table: every live record, in the order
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
// key (also the save at an ending signal).
SaveOutcome writeDictionary(const std::string& dictionaryPath);

// The warning for the start, before any editing, when no new dictionary
// can be made in the dictionary's folder (it cannot be written, the disk
// is full); empty when one can.
std::string saveWarning(const std::string& dictionaryPath);

// Rewrites the dictionary at Quit; the previous file becomes the backup.
// False after its message on the message line (no key is waited for), the
// previous dictionary kept and every entry still in memory.
bool saveDictionary();

// The dictionary file's name with the extension replaced by "dbk".
std::string backupPathOf(const std::string& dictionaryPath);

#endif
