// The save at Quit.  The new dictionary is written completely under a
// temporary name in the dictionary's folder and put on the disk before it
// takes the dictionary's name, and the previous file then becomes the
// backup; so at every moment the dictionary's name holds either the
// previous or the new dictionary, whole.  Every step is checked: a failure
// is shown, the previous dictionary stays, and the temporary file goes.
#include "dictionary.h"
#include "screen_areas.h"

#include "platform/dos_file.h"
#include "util/file_ops.h"

#include <algorithm>
#include <cstring>

namespace {

const char TEMPORARY_PREFIX[] = "lexk";

// The engine's message for the step that failed ("Disk write error" when
// it left no error code of its own).
const char* engineMessage(int code) {
    const char* text = table_error_text(code);
    return text[0] != '\0' ? text : table_error_text(TE_WRITE);
}

// Fills the record buffer with one entry: the live mark, the tag '1', the
// term's length, the term and right after it the definition, then NUL
// bytes up to the end of the record (none when the text fills it).
void fillRecord(uint8_t* record, const DictionaryEntry& entry) {
    size_t termLength = std::min<size_t>(entry.term.size(), RECORD_TEXT_SIZE);
    size_t definitionLength = std::min(entry.definition.size(), definitionRoom(termLength));
    record[0] = 0;
    record[RECORD_TAG_OFFSET] = '1';
    record[RECORD_TERM_LENGTH_OFFSET] = static_cast<uint8_t>(termLength);
    uint8_t* text = record + RECORD_TEXT_OFFSET;
    std::memset(text, 0, RECORD_TEXT_SIZE);
    std::memcpy(text, entry.term.data(), termLength);
    std::memcpy(text + termLength, entry.definition.data(), definitionLength);
}

// A copy of the template, written through the handle of a new temporary
// file in the dictionary's folder.  Null when it is made, else the message
// of the step that failed, with no file left.
const char* copyTemplate(const std::string& dictionaryPath, std::string& temp) {
    const char* templ = findDictionaryTemplate();
    int source = templ != nullptr ? dos_open(templ, DOS_READ) : -1;
    if (source < 0) return DICTIONARY_OPEN_FAILED;
    int handle = create_temporary_file(dictionaryPath.c_str(), TEMPORARY_PREFIX, &temp);
    if (handle < 0) {
        dos_close(source);
        return DICTIONARY_OPEN_FAILED;
    }
    bool copied = copy_bytes(source, handle);
    if (dos_close(handle) != 0) copied = false;
    dos_close(source);
    if (copied) return nullptr;
    dos_delete(temp.c_str());
    return engineMessage(TE_WRITE);
}

// The new dictionary keeps the permission bits of the previous one.
void keepPermissions(const std::string& dictionaryPath, const std::string& temp) {
    int made = dos_open(temp.c_str(), DOS_READ);
    if (made < 0) return;
    keep_permissions_of(dictionaryPath.c_str(), made);
    dos_close(made);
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

// Puts the records and the header of the new dictionary on the disk and
// closes it; false when either failed.
bool finishTable(TableHandle table) {
    bool written = table_commit(table) == 0;
    if (table_close(table) != 0) written = false;
    return written;
}

// Writes the whole new dictionary into `temp`, a copy of the template.
// Null when it is complete and on the disk, else the message of the step
// that failed.
const char* writeNewDictionary(const std::string& temp) {
    TableHandle table = table_open(TABLE_KIND_DICTIONARY, temp.c_str(), TABLE_READWRITE, 1);
    if (table == nullptr) return DICTIONARY_OPEN_FAILED;
    if (!hasEntryRecords(table)) {
        table_close(table);
        return DICTIONARY_OPEN_FAILED;
    }
    if (!appendEntries(table)) {
        const char* message = engineMessage(table_error(0));
        table_discard(table); // frees the handle and closes the file
        return message;
    }
    if (!finishTable(table)) return engineMessage(table_error(0));
    return nullptr;
}

// Every step of the save that touches a file: the copy of the template,
// the records, and the replacement that keeps the previous file as the
// backup.  Null when the new dictionary holds the name, else the message of
// the step that failed, with the temporary file removed.
const char* writeDictionary(const std::string& dictionaryPath) {
    std::string temp;
    if (const char* message = copyTemplate(dictionaryPath, temp)) return message;
    const char* message = writeNewDictionary(temp);
    if (message == nullptr) {
        keepPermissions(dictionaryPath, temp);
        std::string backup = backupPathOf(dictionaryPath);
        ReplaceResult result;
        if (replace_file(dictionaryPath.c_str(), temp.c_str(), backup.c_str(), &result) == 0) return nullptr;
        message = engineMessage(TE_WRITE);
    }
    dos_delete(temp.c_str());
    return message;
}

} // namespace

bool saveDictionary() {
    DictionaryStore& store = dictionaryStore();
    if (store.table != nullptr) table_close(store.table);
    store.table = nullptr;
    // A hang-up or SIGTERM during the save ends the program once it is
    // done: the name then holds the new dictionary and no temporary file
    // is left.  The key wait after a failure is outside the hold.
    dos_hold_ending_signals();
    const char* message = writeDictionary(store.dictionaryPath);
    dos_release_ending_signals();
    if (message == nullptr) return true;
    showMessage(message);
    readKeyWithoutEcho();
    return false;
}
