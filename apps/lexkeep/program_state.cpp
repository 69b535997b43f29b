// The one state of the program and the accessors of its parts.
#include "program_state.h"

#include <memory>

namespace {

std::unique_ptr<ProgramState>& theState() {
    static std::unique_ptr<ProgramState> state = std::make_unique<ProgramState>();
    return state;
}

} // namespace

ProgramState::ProgramState() { list.topEntry = list.currentEntry = &store.listHead; }

ProgramState& programState() { return *theState(); }

DictionaryStore& dictionaryStore() { return programState().store; }
DialogueState& dialogue() { return programState().dialogue; }
ListState& listState() { return programState().list; }
PatternState& patternState() { return programState().pattern; }
MenuState& menuState() { return programState().menus; }
AreaState& areaState() { return programState().areas; }
TableFieldsState& tableFieldsState() { return programState().tableFields; }
HelpState& helpState() { return programState().help; }

// What the state holds open is closed first: the dictionary table, its
// hold and the help file.
void resetProgram() {
    dictionary_reset();
    closeHelpFile();
    theState().reset();
    theState() = std::make_unique<ProgramState>();
    table_reset_engine_state();
}
