// Create, Delete and Modify.
#include "edit_commands.h"

#include "dictionary.h"
#include "lexkeep.h"
#include "list_pane.h"
#include "screen_areas.h"

#include <string>

namespace {

KeyCode promptTerm() {
    Lexkeep& lk = lexkeep();
    lk.helpContext = HELP_TERM;
    return promptField(lk.termBuffer, TermLine, TERM_MAX, "Term");
}

KeyCode promptDefinition(size_t termLength) {
    Lexkeep& lk = lexkeep();
    lk.helpContext = HELP_DEFINITION;
    return promptField(lk.definitionBuffer, DefinitionLine, static_cast<int>(definitionRoom(termLength)), "Definition");
}

// Asks for the term of an existing entry; null when the user left with
// FABORT.  Terms that no live entry has are refused with a message.
bool promptExistingTerm(DictionaryEntry** entry) {
    for (;;) {
        KeyCode key = promptTerm();
        if (key == FABORT) return false;
        if (key != FENTER) continue;
        *entry = lastLiveEntryWithTerm(lexkeep().termBuffer);
        if (*entry != nullptr) {
            clearMessage(); // a term that exists: an earlier message no longer applies
            return true;
        }
        showMessage("Entry doesn't exist");
    }
}

bool dictionaryEmpty() {
    if (dictionaryStore().entryCount != 0) return false;
    showMessage("Dictionary is empty");
    return true;
}

// Gives the entry its new definition keeping the page where it was.
void changeDefinition(DictionaryEntry* entry, const std::string& definition) {
    ListState& list = listState();
    DictionaryEntry* remembered = list.topEntry;
    if (!stepBack()) list.topEntry = &dictionaryStore().listHead;
    replaceDefinition(entry, definition);
    if (list.topEntry == entry)
        list.topEntry = remembered;
    else
        stepForward();
}

} // namespace

void createEntries() {
    Lexkeep& lk = lexkeep();
    for (;;) {
        KeyCode key = promptTerm();
        if (key == FABORT) return;
        if (key != FENTER) continue;
        std::string term = lk.termBuffer;
        InsertionPoint byTerm = insertionPoint(term.c_str(), Order::ByTerm);
        if (byTerm.duplicate) {
            showMessage("Entry already exists");
            continue;
        }
        clearMessage(); // a new term accepted: an earlier message no longer applies
        key = promptDefinition(term.size());
        if (key == FABORT) return;
        if (key != FENTER) continue;
        std::string definition = lk.definitionBuffer;
        DictionaryEntry* afterByDefinition = insertionPoint(definition.c_str(), Order::ByDefinition).after;
        DictionaryEntry* entry = insertEntry(byTerm.after, afterByDefinition, term, definition);
        if (!showEntry(entry)) showMessage("New entry has been added");
    }
}

void deleteEntries() {
    Lexkeep& lk = lexkeep();
    if (dictionaryEmpty()) return;
    DictionaryEntry* entry = nullptr;
    while (promptExistingTerm(&entry)) {
        DictionaryStore& store = dictionaryStore();
        --store.entryCount;
        entry->deleted = true;
        entry->filterState = FILTER_HIDDEN;
        showEntry(entry);
        showMessage("Entry has been deleted");
        if (store.entryCount == 0) {
            lk.termBuffer[0] = '\0';
            lk.definitionBuffer[0] = '\0';
        }
    }
}

void modifyEntries() {
    Lexkeep& lk = lexkeep();
    if (dictionaryEmpty()) return;
    DictionaryEntry* entry = nullptr;
    while (promptExistingTerm(&entry)) {
        lk.helpContext = HELP_DEFINITION;
        showEntry(entry);
        std::string current = std::string(entry->definition()).substr(0, DEFINITION_BUFFER_SIZE - 1);
        current.copy(lk.definitionBuffer, current.size());
        lk.definitionBuffer[current.size()] = '\0';
        KeyCode key = promptDefinition(entry->termLength);
        if (key == FABORT) return;
        if (key != FENTER) continue;
        changeDefinition(entry, lk.definitionBuffer);
        if (!showEntry(entry)) showMessage("Entry has been modified");
    }
}
