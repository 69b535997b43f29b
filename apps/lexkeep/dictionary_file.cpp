// Opening the dictionary table (making it from the template when it does
// not exist) and loading its live records into the two orders.
#include "dictionary.h"
#include "insertion_order.h"

#include "platform/dos_file.h"
#include "util/file_name.h"
#include "util/file_ops.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// A dictionary cut short is refused at open as any damaged one: it is
// loaded and saved whole.  Read-write, or read-only for a dictionary
// whose file cannot be written.
TableHandle openTable(const std::string& path, bool readOnly = false) {
    TableHandle table =
        table_open_whole(TABLE_KIND_DICTIONARY, path.c_str(), readOnly ? TABLE_READONLY : TABLE_READWRITE, 1);
    if (table == nullptr || hasEntryRecords(table)) return table;
    table_close(table);
    table_error(TE_FILE_TYPE);
    return nullptr;
}

// The command-line name without its "-c" prefix, or null when the prefix
// is another one.
const char* nameProper(const char* name) {
    if (name[0] != '-') return name;
    if (name[1] != 'C' && name[1] != 'c') return nullptr;
    return name + 2;
}

// The entry of one live record: the term of termLength characters at
// offset 12, the definition the text after it up to a NUL or the end of
// the record (a text of 52 characters has no terminator).
void entryFromRecord(const uint8_t* record, DictionaryEntry& entry) {
    const char* text = reinterpret_cast<const char*>(record + RECORD_TEXT_OFFSET);
    size_t termLength = std::min<size_t>(record[RECORD_TERM_LENGTH_OFFSET], RECORD_TEXT_SIZE);
    const char* rest = text + termLength;
    entry.setText(withoutTrailingBlanks({text, strnlen(text, termLength)}),
                  withoutTrailingBlanks({rest, strnlen(rest, RECORD_TEXT_SIZE - termLength)}));
}

// Reads every live record into the arena in file order; false when a
// record cannot be read.
bool readRecords(DictionaryStore& store) {
    for (int32_t n = 1;; ++n) {
        const int found = table_goto(store.table, n, GOTO_RECORD);
        if (found == 1) return true; // past the last record
        if (found != 0 || table_read(store.table, store.entryRecordBuffer) != 0) return false;
        if (store.entryRecordBuffer[0] != 0) continue;
        // A live record always holds a term: a length outside 1..52 is a
        // damaged record (a sparse file of zero records, say), which a
        // save would drop or make up.
        const uint8_t termLength = store.entryRecordBuffer[RECORD_TERM_LENGTH_OFFSET];
        if (termLength < 1 || termLength > RECORD_TEXT_SIZE) {
            store.loadFailure = "Damaged dictionary: record " + std::to_string(n) + " has a term of " +
                                std::to_string(termLength) + " characters";
            return false;
        }
        DictionaryEntry& entry = store.entries.make();
        entryFromRecord(store.entryRecordBuffer, entry);
        entry.needsRedraw = true;
    }
}

} // namespace

bool hasEntryRecords(TableHandle table) {
    TableInfo info;
    if (table_info(table, &info) != 0 || info.recordLength != RECORD_SIZE) return false;
    std::vector<FieldInfo> fields(info.fieldCount);
    if (table_fields(table, fields.data()) != 0) return false;
    for (const FieldInfo& f : fields) {
        if (f.type & FIELD_VIRTUAL) continue;
        const int type = f.type & FIELD_TYPE_MASK;
        if (type != FIELD_LOGICAL && type != FIELD_STRING) return false;
    }
    return true;
}

std::string backupPathOf(const std::string& dictionaryPath) {
    char path[FILE_NAME_MAX + 1];
    build_file_name(path, FILE_NAME_REPLACE_EXTENSION, dictionaryPath.c_str(), "dbk");
    return path;
}

namespace {

// The dictionary under the path, or a new one copied from the template
// when the name holds no file.  A file that may be read but not written
// is opened read-only (`readOnly` set).
TableHandle openOrMakeTable(const std::string& path, bool& readOnly, bool& madeNew) {
    readOnly = false;
    madeNew = false;
    TableHandle table = openTable(path);
    if (table != nullptr) return table;
    if (table_error(0) != TE_CANNOT_OPEN) {
        std::printf("Invalid file type\n");
        return nullptr;
    }
    // A file the system refuses to open (no right to it) is still the
    // user's dictionary: only a name that holds no file gets a new one.  A
    // name that case twins both answer to holds files too: the copy of the
    // template could take neither name and would stay behind.
    DosFileId existing;
    if (dos_file_id(path.c_str(), &existing) == 0) {
        readOnly = true;
        return openTable(path, true);
    }
    if (dos_name_ambiguous(path.c_str())) return nullptr;
    const char* templ = findDictionaryTemplate();
    if (templ == nullptr) return nullptr;
    copy_file(templ, path.c_str());
    TableHandle made = openTable(path);
    madeNew = made != nullptr;
    return made;
}

// The hold on the file under the name: taken, then confirmed to be on the
// file the name still stands for (device and inode), as a save of another
// program may have renamed a new dictionary onto the name meanwhile; then
// taken again.  -1 when it cannot be had.  A file that cannot be written
// is held for reading: no program that may write it takes it meanwhile.
int holdFileUnderName(const std::string& path, bool readOnly) {
    enum : int { HOLD_ATTEMPTS = 5 };
    for (int attempt = 0; attempt < HOLD_ATTEMPTS; ++attempt) {
        const int hold = readOnly ? dos_hold_file_to_read(path.c_str()) : dos_hold_file(path.c_str());
        if (hold < 0) return -1;
        if (dos_handle_has_name(hold, path.c_str())) return hold;
        dos_release_file(hold);
    }
    return -1;
}

} // namespace

// The dictionary is held from its opening to the end of the run: another
// program already holding it makes the open fail, before anything is
// loaded, so that no two programs edit one dictionary and the last Quit
// overwrites the other's changes.  The hold comes first and the table is
// opened under it, so that the file loaded is the one held.
TableHandle openDictionary(const char* name) {
    DictionaryStore& store = dictionaryStore();
    if (store.dictionaryPath.empty()) {
        const char* proper = nameProper(name);
        if (proper == nullptr) return nullptr;
        char path[FILE_NAME_MAX + 1];
        build_file_name(path, FILE_NAME_DEFAULT_EXTENSION, proper, "dic");
        store.dictionaryPath = path;
    }
    // The file is checked (or made) before it is held: a file that is no
    // dictionary is never held or written.
    TableHandle probe = openOrMakeTable(store.dictionaryPath, store.readOnly, store.madeNew);
    if (probe == nullptr) return nullptr;
    table_close(probe);
    store.hold = holdFileUnderName(store.dictionaryPath, store.readOnly);
    if (store.hold < 0) {
        if (dos_last_errno() == EAGAIN) store.loadFailure = "the dictionary is in use by another program";
        return nullptr;
    }
    TableHandle table = openTable(store.dictionaryPath, store.readOnly);
    if (table != nullptr && dos_handle_has_name(store.hold, store.dictionaryPath.c_str())) return table;
    if (table != nullptr) table_close(table);
    releaseDictionary();
    return nullptr;
}

bool templateUsable(const char* templ) {
    TableHandle table = table_open(TABLE_KIND_DICTIONARY, templ, TABLE_READONLY, 0);
    if (table == nullptr) return false;
    TableInfo info;
    const bool usable = hasEntryRecords(table) && table_info(table, &info) == 0 && info.recordCount == 0;
    table_close(table);
    return usable;
}

const char* findDictionaryTemplate() { return find_on_path("lexkeep.edf", dos_getenv("PATH")); }

namespace {

// The entries are laid out in term order, so that walks in that order go
// through memory in sequence.
bool loadAllRecords(DictionaryStore& store) {
    clearEntries();
    if (!readRecords(store)) {
        clearEntries();
        return false;
    }
    EntryArena& entries = store.entries;
    const size_t count = entries.size();
    // Both orders from the file order, in which equal keys stay; then the
    // entries are moved into term order, the definition order following
    // them to their new places.
    std::vector<uint32_t> byTerm = insertionOrder(count, [&](uint32_t i) { return entries[i].term(); });
    std::vector<uint32_t> byDefinition = insertionOrder(count, [&](uint32_t i) { return entries[i].definition(); });
    {
        std::vector<uint32_t> placeInTermOrder(count);
        for (uint32_t i = 0; i < count; ++i) placeInTermOrder[byTerm[i]] = i;
        for (uint32_t& i : byDefinition) i = placeInTermOrder[i];
    }
    entries.permute(byTerm);
    for (uint32_t i = 0; i < count; ++i) appendTo(&entries[i], Order::ByTerm, count);
    for (uint32_t i : byDefinition) appendTo(&entries[i], Order::ByDefinition, count);
    store.entryCount = count;
    return true;
}

} // namespace

bool loadDictionary() {
    DictionaryStore& store = dictionaryStore();
    try {
        return loadAllRecords(store);
    } catch (const std::bad_alloc&) {
        clearEntries();
        store.loadFailure = "Not enough memory for the dictionary";
        return false;
    }
}
