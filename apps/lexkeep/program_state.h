// Everything the dictionary program holds while it runs, in one place: the
// dictionary, the dialogue with the user, the list pane, the pattern, the
// menus, the screen areas, the tables whose fields were listed, and the
// help viewer.  Each module reaches its part through its own accessor
// (dictionaryStore(), listState() ...); resetProgram makes a new state.
#ifndef KOVA_LEXKEEP_PROGRAM_STATE_H
#define KOVA_LEXKEEP_PROGRAM_STATE_H

#include "dialogue.h"
#include "dictionary.h"
#include "help.h"
#include "list_pane.h"
#include "menus.h"
#include "pattern.h"
#include "screen_areas.h"
#include "table_fields.h"

struct ProgramState {
    ProgramState(); // the list at the list head
    ProgramState(const ProgramState&) = delete;
    ProgramState& operator=(const ProgramState&) = delete;

    DictionaryStore store;
    DialogueState dialogue;
    ListState list;
    PatternState pattern;
    MenuState menus;
    AreaState areas;
    TableFieldsState tableFields;
    HelpState help;
};

ProgramState& programState();

// A new state, as at start-up (what the old one held open closed), and
// the engine's process-wide state reset; for tests that run the program
// more than once in one process.
void resetProgram();

#endif
