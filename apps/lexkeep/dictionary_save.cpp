// The save at Quit.  The new dictionary is written completely under a
// temporary name in the dictionary's folder and put on the disk before it
// takes the dictionary's name, and the previous file then becomes the
// backup; so at every moment the dictionary's name holds either the
// previous or the new dictionary, whole.  Every step is checked: a failure
// is shown in plain words, the previous dictionary stays, the temporary
// file goes, and the entries stay in memory for another try.
#include "dictionary.h"
#include "screen_areas.h"

#include "platform/dos_file.h"
#include "util/file_name.h"
#include "util/file_ops.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char TEMPORARY_PREFIX[] = "lexk";

const char UNWRITABLE_FILE_FAILURE[] = "Dictionary not saved: its file cannot be written";

// The reason a step of the save failed, in plain words where the system
// says what it was: a full disk, a folder that cannot be written, a backup
// name taken by a folder.  Otherwise the step's own line.
std::string failureText(int hostErrno, const char* stepLine) {
    switch (hostErrno) {
    case ENOSPC:
    case EFBIG:
    case EDQUOT: return "Dictionary not saved: the disk is full";
    case EACCES:
    case EPERM:
    case EROFS: return "Dictionary not saved: its folder cannot be written";
    default: return stepLine;
    }
}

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
    size_t termLength = entry.termLength;
    size_t definitionLength = entry.definitionLength();
    record[0] = 0;
    record[RECORD_TAG_OFFSET] = '1';
    record[RECORD_TERM_LENGTH_OFFSET] = static_cast<uint8_t>(termLength);
    uint8_t* text = record + RECORD_TEXT_OFFSET;
    std::memset(text, 0, RECORD_TEXT_SIZE);
    std::memcpy(text, entry.term(), termLength);
    std::memcpy(text + termLength, entry.definition(), definitionLength);
}

// A copy of the template, written through the handle of a new temporary
// file in the dictionary's folder.  Empty when it is made, else the
// message of the step that failed, with no file left.
std::string copyTemplate(const std::string& dictionaryPath, std::string& temp, int& tempHold) {
    const char* templ = findDictionaryTemplate();
    int source = templ != nullptr ? dos_open(templ, DOS_READ) : -1;
    if (source < 0) return DICTIONARY_OPEN_FAILED;
    int handle = create_temporary_file(dictionaryPath.c_str(), TEMPORARY_PREFIX, &temp);
    if (handle < 0) {
        const int err = dos_last_errno();
        dos_close(source);
        return failureText(err, DICTIONARY_OPEN_FAILED);
    }
    // Held while it is written, so that a program starting meanwhile does
    // not take it for the leftover of a killed save.
    tempHold = dos_hold_file(temp.c_str());
    bool copied = copy_bytes(source, handle);
    int err = copied ? 0 : dos_last_errno();
    if (dos_close(handle) != 0 && copied) {
        copied = false;
        err = dos_last_errno();
    }
    dos_close(source);
    if (copied) return "";
    dos_delete(temp.c_str());
    return failureText(err, engineMessage(TE_WRITE));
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
    for (const DictionaryEntry* e = nextIn(head, Order::ByTerm); e != head; e = nextIn(e, Order::ByTerm)) {
        if (e->deleted) continue;
        fillRecord(store.entryRecordBuffer, *e);
        if (table_append(table, store.entryRecordBuffer) != 0) return false;
    }
    return true;
}

// Puts the records and the header of the new dictionary on the disk and
// closes it; false when either failed.
bool finishTable(TableHandle table, int* err) {
    bool written = table_commit(table) == 0;
    if (!written) *err = dos_last_errno();
    if (table_close(table) != 0 && written) {
        written = false;
        *err = dos_last_errno();
    }
    return written;
}

// Writes the whole new dictionary into `temp`, a copy of the template.
// Empty when it is complete and on the disk, else the message of the step
// that failed.
std::string writeNewDictionary(const std::string& temp) {
    TableHandle table = table_open(TABLE_KIND_DICTIONARY, temp.c_str(), TABLE_READWRITE, 1);
    if (table == nullptr) return DICTIONARY_OPEN_FAILED;
    if (!hasEntryRecords(table)) {
        table_close(table);
        return DICTIONARY_OPEN_FAILED;
    }
    if (!appendEntries(table)) {
        const int err = dos_last_errno();
        const char* message = engineMessage(table_error(0));
        table_discard(table); // frees the handle and closes the file
        return failureText(err, message);
    }
    int err = 0;
    if (!finishTable(table, &err)) return failureText(err, engineMessage(table_error(0)));
    return "";
}

// The line of a replacement that failed: a backup name taken by a folder
// is named, the other reasons as for the writes.
std::string replaceFailureText(const ReplaceResult& result, const std::string& backup) {
    if (result.step == REPLACE_BACKUP && (result.hostErrno == EISDIR || result.hostErrno == ENOTEMPTY)) {
        return "Dictionary not saved: " + file_name_last_part(backup) + " is a folder";
    }
    if (result.step == REPLACE_NOT_KEPT) return "Dictionary not saved: its links or owner cannot be kept";
    return failureText(result.hostErrno, engineMessage(TE_WRITE));
}

// writeDictionary, the temporary file held from its making (`tempHold`).
SaveOutcome writeDictionaryHeld(const std::string& dictionaryPath, int& tempHold) {
    SaveOutcome outcome;
    std::string temp;
    outcome.failure = copyTemplate(dictionaryPath, temp, tempHold);
    if (!outcome.failure.empty()) return outcome;
    outcome.failure = writeNewDictionary(temp);
    if (outcome.failure.empty()) {
        keepPermissions(dictionaryPath, temp);
        std::string backup = backupPathOf(dictionaryPath);
        ReplaceResult result;
        if (replace_file(dictionaryPath.c_str(), temp.c_str(), backup.c_str(), &result) == 0) {
            if (const char* lost = replace_file_not_kept(result)) outcome.notKept = lost;
            return outcome;
        }
        outcome.failure = replaceFailureText(result, result.beside.empty() ? backup : result.beside);
    }
    dos_delete(temp.c_str());
    return outcome;
}

} // namespace

SaveOutcome writeDictionary(const std::string& dictionaryPath) {
    // A file the user may not write is never replaced: a rename in its
    // folder could do it, but would override the file's own protection.
    if (dictionaryStore().readOnly) return SaveOutcome{UNWRITABLE_FILE_FAILURE, ""};
    int tempHold = -1;
    SaveOutcome outcome = writeDictionaryHeld(dictionaryPath, tempHold);
    dos_release_file(tempHold);
    return outcome;
}

void removeLeftTemporaries(const std::string& dictionaryPath) {
    char folder[FILE_NAME_MAX + 1];
    build_file_name(folder, FILE_NAME_DIRECTORY_ONLY, dictionaryPath.c_str());
    const std::string pattern = std::string(folder) + TEMPORARY_PREFIX + "_???.$$$";
    DosFind find;
    std::vector<std::string> names;
    for (int found = dos_find_first(pattern.c_str(), 0, &find); found == 0; found = dos_find_next(&find))
        names.push_back(std::string(folder) + find.name);
    for (const std::string& name : names) {
        const int hold = dos_hold_file(name.c_str());
        if (hold < 0) continue; // being written by another program
        dos_delete(name.c_str());
        dos_release_file(hold);
    }
}

std::string saveWarning(const std::string& dictionaryPath) {
    if (dictionaryStore().readOnly) return "Warning: the file cannot be written; Quit cannot save";
    std::string temp;
    int handle = create_temporary_file(dictionaryPath.c_str(), TEMPORARY_PREFIX, &temp);
    if (handle >= 0) {
        dos_close(handle);
        dos_delete(temp.c_str());
        return "";
    }
    switch (dos_last_errno()) {
    case ENOSPC:
    case EDQUOT: return "Warning: the disk is full; Quit cannot save the dictionary";
    case EACCES:
    case EPERM:
    case EROFS: return "Warning: the folder cannot be written; Quit cannot save";
    default: return "Warning: Quit cannot save the dictionary in its folder";
    }
}

bool deleteWhenEmpty() {
    DictionaryStore& store = dictionaryStore();
    if (store.entryCount != 0 || store.readOnly) return false;
    closeDictionaryTable();
    dos_delete(store.dictionaryPath.c_str());
    return true;
}

bool saveDictionary() {
    DictionaryStore& store = dictionaryStore();
    closeDictionaryTable();
    // A hang-up or SIGTERM during the save ends the program once it is
    // done: the name then holds the new dictionary and no temporary file
    // is left.
    dos_hold_ending_signals();
    const SaveOutcome outcome = writeDictionary(store.dictionaryPath);
    dos_release_ending_signals();
    if (outcome.failure.empty()) {
        store.notKept = outcome.notKept;
        return true;
    }
    showMessage(outcome.failure.c_str());
    return false;
}
