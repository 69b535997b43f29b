// Opening the dictionary table (making it from the template when it does
// not exist) and loading its live records into the two orders.
#include "dictionary.h"

#include "platform/dos_file.h"
#include "util/file_name.h"
#include "util/file_ops.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// A dictionary cut short is refused at open as any damaged one: it is
// loaded and saved whole.
TableHandle openTable(const std::string& path) {
    TableHandle table = table_open_whole(TABLE_KIND_DICTIONARY, path.c_str(), TABLE_READWRITE, 1);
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
void entryFromRecord(const uint8_t* record, std::string& term, std::string& definition) {
    const char* text = reinterpret_cast<const char*>(record + RECORD_TEXT_OFFSET);
    size_t termLength = std::min<size_t>(record[RECORD_TERM_LENGTH_OFFSET], RECORD_TEXT_SIZE);
    term.assign(text, strnlen(text, termLength));
    const char* rest = text + termLength;
    definition.assign(rest, strnlen(rest, RECORD_TEXT_SIZE - termLength));
    trimTrailingBlanks(term);
    trimTrailingBlanks(definition);
}

// A key as compareKeys sees it: white space left out and A-Z lowered, in
// the pool from `rest` on.  Two keys compare as compareKeys compares them
// when these compare byte by byte (unsigned), a key before a longer one
// that begins with it; `head` holds the first eight bytes (0 after the
// end), most significant first, so that most comparisons need one step.
struct SortKey {
    uint64_t head;
    uint32_t rest; // offset of the bytes after the first eight
    uint32_t length;
    uint32_t index; // place in file order: equal keys keep it
};

class SortKeys {
public:
    explicit SortKeys(size_t count) {
        keys_.reserve(count);
        pool_.reserve(count * 16);
    }

    void add(const std::string& key, uint32_t index) {
        uint64_t head = 0;
        uint32_t length = 0;
        uint32_t rest = static_cast<uint32_t>(pool_.size());
        for (unsigned char c : key) {
            if (isWhiteSpace(c)) continue;
            if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + ('a' - 'A'));
            if (length < 8)
                head |= static_cast<uint64_t>(c) << (8 * (7 - length));
            else
                pool_.push_back(static_cast<char>(c));
            ++length;
        }
        keys_.push_back({head, rest, length, index});
    }

    // The indexes in the order of their keys, equal keys in index order.
    std::vector<uint32_t> sortedIndexes() {
        std::sort(keys_.begin(), keys_.end(), [this](const SortKey& a, const SortKey& b) { return less(a, b); });
        std::vector<uint32_t> order;
        order.reserve(keys_.size());
        for (const SortKey& k : keys_) order.push_back(k.index);
        return order;
    }

private:
    bool less(const SortKey& a, const SortKey& b) const {
        if (a.head != b.head) return a.head < b.head;
        uint32_t restA = a.length > 8 ? a.length - 8 : 0;
        uint32_t restB = b.length > 8 ? b.length - 8 : 0;
        int c = std::memcmp(pool_.data() + a.rest, pool_.data() + b.rest, std::min(restA, restB));
        if (c != 0) return c < 0;
        if (a.length != b.length) return a.length < b.length;
        return a.index < b.index;
    }

    std::vector<SortKey> keys_;
    std::string pool_;
};

void linkInSequence(const std::vector<DictionaryEntry*>& sequence, Order order) {
    DictionaryEntry* head = &dictionaryStore().listHead;
    DictionaryEntry* previous = head;
    for (DictionaryEntry* e : sequence) {
        if (order == Order::ByTerm) {
            previous->nextByTerm = e;
            e->prevByTerm = previous;
        } else {
            previous->nextByDefinition = e;
            e->prevByDefinition = previous;
        }
        previous = e;
    }
    if (order == Order::ByTerm) {
        previous->nextByTerm = head;
        head->prevByTerm = previous;
    } else {
        previous->nextByDefinition = head;
        head->prevByDefinition = previous;
    }
}

// The order that inserting the keys one by one in file order would give
// them, as indexes into `keys`: sorted by compareKeys, equal keys in file
// order, but each empty key put at the very front, so the empty keys come
// first, the last one read first.  A sort in place of the walks of the
// insertions.
std::vector<uint32_t> insertionOrder(const std::vector<const std::string*>& keys) {
    std::vector<uint32_t> order;
    order.reserve(keys.size());
    for (size_t i = keys.size(); i-- > 0;)
        if (keys[i]->empty()) order.push_back(static_cast<uint32_t>(i));
    SortKeys sortKeys(keys.size() - order.size());
    for (uint32_t i = 0; i < keys.size(); ++i)
        if (!keys[i]->empty()) sortKeys.add(*keys[i], i);
    for (uint32_t i : sortKeys.sortedIndexes()) order.push_back(i);
    return order;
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
// when the name holds no file.
TableHandle openOrMakeTable(const std::string& path) {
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
    if (dos_file_id(path.c_str(), &existing) == 0) return nullptr;
    if (dos_name_ambiguous(path.c_str())) return nullptr;
    const char* templ = findDictionaryTemplate();
    if (templ == nullptr) return nullptr;
    copy_file(templ, path.c_str());
    return openTable(path);
}

} // namespace

// The dictionary is held from its opening to the end of the run: another
// program already holding it makes the open fail, before anything is
// loaded, so that no two programs edit one dictionary and the last Quit
// overwrites the other's changes.
TableHandle openDictionary(const char* name) {
    DictionaryStore& store = dictionaryStore();
    if (store.dictionaryPath.empty()) {
        const char* proper = nameProper(name);
        if (proper == nullptr) return nullptr;
        char path[FILE_NAME_MAX + 1];
        build_file_name(path, FILE_NAME_DEFAULT_EXTENSION, proper, "dic");
        store.dictionaryPath = path;
    }
    TableHandle table = openOrMakeTable(store.dictionaryPath);
    if (table == nullptr) return nullptr;
    store.hold = dos_hold_file(store.dictionaryPath.c_str());
    if (store.hold >= 0) return table;
    table_close(table);
    return nullptr;
}

const char* findDictionaryTemplate() { return find_on_path("lexkeep.edf", dos_getenv("PATH")); }

bool loadDictionary() {
    DictionaryStore& store = dictionaryStore();
    std::vector<std::pair<std::string, std::string>> loaded;
    for (int32_t n = 1;; ++n) {
        const int found = table_goto(store.table, n, GOTO_RECORD);
        if (found == 1) break; // past the last record
        if (found != 0 || table_read(store.table, store.entryRecordBuffer) != 0) return false;
        if (store.entryRecordBuffer[0] != 0) continue;
        auto& [term, definition] = loaded.emplace_back();
        entryFromRecord(store.entryRecordBuffer, term, definition);
    }
    std::vector<const std::string*> terms, definitions;
    for (const auto& [term, definition] : loaded) {
        terms.push_back(&term);
        definitions.push_back(&definition);
    }
    std::vector<uint32_t> byTerm = insertionOrder(terms);
    std::vector<uint32_t> byDefinition = insertionOrder(definitions);
    // The entries are made in term order, so that walks in that order go
    // through memory in sequence.
    std::vector<DictionaryEntry*> made(loaded.size());
    std::vector<DictionaryEntry*> termSequence;
    termSequence.reserve(loaded.size());
    for (uint32_t i : byTerm) {
        DictionaryEntry& entry = store.entries.emplace_back();
        entry.term = std::move(loaded[i].first);
        entry.definition = std::move(loaded[i].second);
        entry.needsRedraw = true;
        made[i] = &entry;
        termSequence.push_back(&entry);
    }
    std::vector<DictionaryEntry*> definitionSequence;
    definitionSequence.reserve(loaded.size());
    for (uint32_t i : byDefinition) definitionSequence.push_back(made[i]);
    linkInSequence(termSequence, Order::ByTerm);
    linkInSequence(definitionSequence, Order::ByDefinition);
    store.entryCount = loaded.size();
    return true;
}
