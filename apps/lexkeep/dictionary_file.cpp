// Opening the dictionary table (making it from the template when it does
// not exist) and loading its live records into the two orders.
#include "dictionary.h"

#include "platform/dos_file.h"
#include "util/file_name.h"
#include "util/file_ops.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <vector>

namespace {

enum : int { MODE_DEFAULT_EXTENSION = 0x0C, MODE_REPLACE_EXTENSION = 0x08 };

const char TEMPLATE_NAME[] = "lexkeep.edf";

TableHandle openTable(const std::string& path) {
    return table_open(TABLE_KIND_DICTIONARY, path.c_str(), TABLE_READWRITE, 1);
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
void entryFromRecord(const uint8_t* record, std::string& term, std::string& definition) {
    const char* text = reinterpret_cast<const char*>(record + RECORD_TEXT_OFFSET);
    size_t termLength = std::min<size_t>(record[RECORD_TERM_LENGTH_OFFSET], RECORD_TEXT_SIZE);
    term.assign(text, strnlen(text, termLength));
    const char* rest = text + termLength;
    definition.assign(rest, strnlen(rest, RECORD_TEXT_SIZE - termLength));
    trimTrailingBlanks(term);
    trimTrailingBlanks(definition);
}

// Links the entries into one order as inserting them one by one in file
// order would: sorted by compareKeys, equal keys in file order, but each
// empty key put at the very front, so the empty keys come first, the last
// one read first.
void linkInInsertionOrder(std::vector<DictionaryEntry*>& entries, Order order) {
    std::vector<DictionaryEntry*> sorted;
    sorted.reserve(entries.size());
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (keyIn(*it, order).empty()) sorted.push_back(*it);
    size_t empties = sorted.size();
    for (DictionaryEntry* e : entries)
        if (!keyIn(e, order).empty()) sorted.push_back(e);
    std::stable_sort(sorted.begin() + static_cast<long>(empties), sorted.end(),
                     [order](const DictionaryEntry* a, const DictionaryEntry* b) {
                         return compareKeys(keyIn(a, order).c_str(), keyIn(b, order).c_str()) < 0;
                     });
    DictionaryEntry* previous = &dictionaryStore().listHead;
    for (DictionaryEntry* e : sorted) {
        if (order == Order::ByTerm) {
            previous->nextByTerm = e;
            e->prevByTerm = previous;
        } else {
            previous->nextByDefinition = e;
            e->prevByDefinition = previous;
        }
        previous = e;
    }
    DictionaryEntry* head = &dictionaryStore().listHead;
    if (order == Order::ByTerm) {
        previous->nextByTerm = head;
        head->prevByTerm = previous;
    } else {
        previous->nextByDefinition = head;
        head->prevByDefinition = previous;
    }
}

} // namespace

std::string backupPathOf(const std::string& dictionaryPath) {
    char path[FILE_NAME_MAX + 1];
    build_file_name(path, MODE_REPLACE_EXTENSION, dictionaryPath.c_str(), "dbk");
    return path;
}

TableHandle openDictionary(const char* name) {
    DictionaryStore& store = dictionaryStore();
    if (store.dictionaryPath.empty()) {
        const char* proper = nameProper(name);
        if (proper == nullptr) return nullptr;
        char path[FILE_NAME_MAX + 1];
        build_file_name(path, MODE_DEFAULT_EXTENSION, proper, "dic");
        store.dictionaryPath = path;
    }
    TableHandle table = openTable(store.dictionaryPath);
    if (table != nullptr) return table;
    if (table_error(0) != TE_CANNOT_OPEN) {
        std::printf("Invalid file type\n");
        return nullptr;
    }
    const char* templ = find_on_path(TEMPLATE_NAME, dos_getenv("PATH"));
    if (templ == nullptr) return nullptr;
    copy_file(templ, store.dictionaryPath.c_str());
    return openTable(store.dictionaryPath);
}

void loadDictionary() {
    DictionaryStore& store = dictionaryStore();
    std::vector<DictionaryEntry*> loaded;
    for (int32_t n = 1;; ++n) {
        if (table_goto(store.table, n, GOTO_RECORD) != 0) break;
        if (table_read(store.table, store.entryRecordBuffer) != 0) break;
        if (store.entryRecordBuffer[0] != 0) continue;
        DictionaryEntry& entry = store.entries.emplace_back();
        entryFromRecord(store.entryRecordBuffer, entry.term, entry.definition);
        entry.needsRedraw = true;
        loaded.push_back(&entry);
    }
    linkInInsertionOrder(loaded, Order::ByTerm);
    linkInInsertionOrder(loaded, Order::ByDefinition);
    store.entryCount = loaded.size();
}
