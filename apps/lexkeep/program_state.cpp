// The one state of the program and the accessors of its parts.
#include "program_state.h"

namespace {

// Made on first use and never destroyed, so that on every way out of the
// program what it holds (an open table, the held dictionary) is still
// there, reachable, to the end of the process.
ProgramState*& theState() {
    static ProgramState* state = new ProgramState;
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
    delete theState();
    theState() = new ProgramState;
    table_reset_engine_state();
}
