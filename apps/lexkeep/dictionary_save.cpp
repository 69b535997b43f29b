// The save at Quit.  The new dictionary is written completely under a
// temporary name in the dictionary's folder and put on the disk before it
// takes the dictionary's name, and the previous file then becomes the
// backup; so at every moment the dictionary's name holds either the
// previous or the new dictionary, whole.  Every step is checked: a failure
// is shown, the previous dictionary stays, and the temporary file goes.
#include "dictionary.h"
#include "screen_areas.h"

#include "platform/dos_file.h"
#include "util/file_name.h"
#include "util/file_ops.h"

#include <algorithm>
#include <cstring>

namespace {

const char TEMPLATE_NAME[] = "lexkeep.edf";
const char OPEN_FAILED[] = "Can't open or create dictionary";

// The texts of the engine's error codes that a save can meet.
const char* engineMessage(int code) {
    switch (code) {
    case TE_READ: return "Disk read error";
    case TE_TABLE_FULL: return "Table is full";
    case TE_NO_MEMORY: return "Insufficient room in memory";
    case TE_CANNOT_OPEN: return "Cannot open file";
    case TE_FILE_TYPE: return "Incorrect file type";
    case TE_ACCESS_DENIED: return "Access denied";
    default: return "Disk write error";
    }
}

// Fills the record buffer with one entry: the live mark, the tag '1', the
// term's length, the term and right after it the definition, then NUL
// bytes up to the end of the record (none when the text fills it).
void fillRecord(uint8_t* record, const DictionaryEntry& entry) {
    size_t termLength = std::min<size_t>(entry.term.size(), RECORD_TEXT_SIZE);
    size_t definitionLength = std::min<size_t>(entry.definition.size(), RECORD_TEXT_SIZE - termLength);
    record[0] = 0;
    record[RECORD_TAG_OFFSET] = '1';
    record[RECORD_TERM_LENGTH_OFFSET] = static_cast<uint8_t>(termLength);
    uint8_t* text = record + RECORD_TEXT_OFFSET;
    std::memset(text, 0, RECORD_TEXT_SIZE);
    std::memcpy(text, entry.term.data(), termLength);
    std::memcpy(text + termLength, entry.definition.data(), definitionLength);
}

// A new, empty file under a temporary name in the dictionary's folder
// (with an extension, so that the engine takes it as given); empty when
// none could be made.
std::string makeTemporaryFile(const std::string& dictionaryPath) {
    char folder[FILE_NAME_MAX + 1];
    build_file_name(folder, FILE_NAME_DIRECTORY_ONLY, dictionaryPath.c_str());
    char base[FILE_NAME_MAX + 1];
    std::string temp = std::string(folder) + temporary_name(base, "lexk");
    int handle = dos_create_new(temp.c_str());
    if (handle < 0) return "";
    dos_close(handle);
    return temp;
}

// Appends every live entry in term order; false at the first failure.
bool appendEntries(TableHandle table) {
    DictionaryStore& store = dictionaryStore();
    const DictionaryEntry* head = &store.listHead;
    for (const DictionaryEntry* e = head->nextByTerm; e != head; e = e->nextByTerm) {
        if (e->deleted) continue;
        fillRecord(store.entryRecordBuffer, *e);
        if (table_append(table, store.entryRecordBuffer) != 0) return false;
    }
    return true;
}

// Writes the records and the header of the new dictionary and closes it;
// false when either failed.
bool finishTable(TableHandle table) {
    bool written = table_release(table) == 0;
    if (table_close(table) != 0) written = false;
    return written;
}

// Writes the whole new dictionary into `temp`.  Null when it is complete,
// else the message of the step that failed.
const char* writeNewDictionary(const std::string& temp) {
    const char* templ = find_on_path(TEMPLATE_NAME, dos_getenv("PATH"));
    if (templ == nullptr || copy_file(templ, temp.c_str()) != 0) return OPEN_FAILED;
    TableHandle table = table_open(TABLE_KIND_DICTIONARY, temp.c_str(), TABLE_READWRITE, 1);
    if (table == nullptr) return OPEN_FAILED;
    if (!appendEntries(table)) {
        const char* message = engineMessage(table_error(0));
        table_discard(table);
        table_close(table);
        return message;
    }
    if (!finishTable(table)) return engineMessage(table_error(0));
    return nullptr;
}

bool fileExists(const std::string& path) {
    int handle = dos_open(path.c_str(), DOS_READ);
    if (handle < 0) return false;
    dos_close(handle);
    return true;
}

// Gives the complete new dictionary the dictionary's name, the previous
// file becoming the backup.  The backup is a complete copy before the
// rename replaces the dictionary in one step.
bool swapInSavedDictionary(const std::string& temp, const std::string& dictionaryPath, const std::string& backupPath) {
    if (fileExists(dictionaryPath) && copy_file(dictionaryPath.c_str(), backupPath.c_str()) != 0) return false;
    return dos_rename(temp.c_str(), dictionaryPath.c_str()) == 0;
}

bool failSave(const std::string& temp, const char* message) {
    if (!temp.empty()) dos_delete(temp.c_str());
    showMessage(message);
    readKeyWithoutEcho();
    return false;
}

} // namespace

bool saveDictionary() {
    DictionaryStore& store = dictionaryStore();
    if (store.table != nullptr) table_close(store.table);
    store.table = nullptr;
    std::string temp = makeTemporaryFile(store.dictionaryPath);
    if (temp.empty()) return failSave(temp, OPEN_FAILED);
    if (const char* message = writeNewDictionary(temp)) return failSave(temp, message);
    if (!swapInSavedDictionary(temp, store.dictionaryPath, backupPathOf(store.dictionaryPath)))
        return failSave(temp, engineMessage(TE_WRITE));
    return true;
}
