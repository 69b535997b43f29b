// Create, Delete and Modify.
#include "edit_commands.h"

#include "dialogue.h"
#include "dictionary.h"
#include "list_pane.h"
#include "screen_areas.h"

#include <string>

namespace {

// Runs the interactive loops that add, remove and change dictionary entries. Each loop prompts for
// a term, looks it up in the store, applies the change and has the list pane repaint. Typed text
// passes through the shared dialogue buffers, which a repaint of the pane also fills with the
// highlighted entry. FABORT at a prompt ends the command, while any key other than FENTER leads
// back to the term prompt with nothing changed.
KeyCode promptTerm() {
    DialogueState& dlg = dialogue();
    dlg.helpContext = HELP_TERM;
    return promptField(dlg.termBuffer, TermLine, TERM_MAX, "Term");
}

KeyCode promptDefinition(size_t termLength) {
    DialogueState& dlg = dialogue();
    dlg.helpContext = HELP_DEFINITION;
    return promptField(dlg.definitionBuffer, DefinitionLine, static_cast<int>(definitionRoom(termLength)),
                       "Definition");
}

// Asks for the term of an existing entry; null when the user left with
// FABORT.  Terms that no live entry has are refused with a message.
bool promptExistingTerm(DictionaryEntry** entry) {
    for (;;) {
        KeyCode key = promptTerm();
        if (key == FABORT) return false;
        if (key != FENTER) continue;
        *entry = lastLiveEntryWithTerm(dialogue().termBuffer);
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
    // The page is held by the visible entry just above it, since the changed entry may itself be
    // the top one and move elsewhere in definition order. The list head stands in when nothing
    // visible precedes the page.
    if (!stepBack()) list.topEntry = &dictionaryStore().listHead;
    replaceDefinition(entry, definition);
    // The changed entry was the one above the page and may now be anywhere, so the old top is put
    // back directly.
    if (list.topEntry == entry)
        list.topEntry = remembered;
    else
        stepForward();
}

} // namespace

void createEntries() {
    DialogueState& dlg = dialogue();
    for (;;) {
        KeyCode key = promptTerm();
        if (key == FABORT) return;
        if (key != FENTER) continue;
        // A copy, because a repaint during the definition prompt would put the highlighted entry's
        // term into termBuffer.
        std::string term = dlg.termBuffer;
        InsertionPoint byTerm = insertionPoint(term.c_str(), Order::ByTerm);
        if (byTerm.duplicate) {
            showMessage("Entry already exists");
            continue;
        }
        clearMessage(); // a new term accepted: an earlier message no longer applies
        key = promptDefinition(term.size());
        if (key == FABORT) return;
        if (key != FENTER) continue;
        std::string definition = dlg.definitionBuffer;
        DictionaryEntry* afterByDefinition = insertionPoint(definition.c_str(), Order::ByDefinition).after;
        DictionaryEntry* entry = insertEntry(byTerm.after, afterByDefinition, term, definition);
        // False means the view filter hides the new entry, so a message has to confirm the
        // addition.
        if (!showEntry(entry)) showMessage("New entry has been added");
    }
}

void deleteEntries() {
    DialogueState& dlg = dialogue();
    if (dictionaryEmpty()) return;
    DictionaryEntry* entry = nullptr;
    while (promptExistingTerm(&entry)) {
        DictionaryStore& store = dictionaryStore();
        --store.entryCount;
        entry->deleted = true;
        // isVisible trusts a stored filter state, so without this an entry already found visible
        // would stay in the list although it is marked deleted.
        entry->filterState = FILTER_HIDDEN;
        showEntry(entry);
        showMessage("Entry has been deleted");
        // With no entry left to highlight, the repaint leaves the inputs alone, and they would
        // still show the deleted text.
        if (store.entryCount == 0) {
            dlg.termBuffer[0] = '\0';
            dlg.definitionBuffer[0] = '\0';
        }
    }
}

void modifyEntries() {
    DialogueState& dlg = dialogue();
    if (dictionaryEmpty()) return;
    DictionaryEntry* entry = nullptr;
    while (promptExistingTerm(&entry)) {
        dlg.helpContext = HELP_DEFINITION;
        showEntry(entry);
        // showEntry fills the input only from the highlighted line, which is another entry when a
        // pattern keeps this one off the page. At most 80 characters fit before the terminator.
        std::string current = std::string(entry->definition()).substr(0, DEFINITION_BUFFER_SIZE - 1);
        current.copy(dlg.definitionBuffer, current.size());
        dlg.definitionBuffer[current.size()] = '\0';
        KeyCode key = promptDefinition(entry->termLength);
        if (key == FABORT) return;
        if (key != FENTER) continue;
        changeDefinition(entry, dlg.definitionBuffer);
        if (!showEntry(entry)) showMessage("Entry has been modified");
    }
}
