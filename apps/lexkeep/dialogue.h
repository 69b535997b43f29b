// The dialogue with the user: what was typed into each input, where the
// user is (the help context, the last menu item chosen), and whether the
// table list box shows a table's fields.
#ifndef KOVA_LEXKEEP_DIALOGUE_H
#define KOVA_LEXKEEP_DIALOGUE_H

#include "help.h"

#include <cstdint>

// Sizes of the input buffers (characters and the terminator).
enum : int {
    TERM_BUFFER_SIZE = 81,
    DEFINITION_BUFFER_SIZE = 81,
    FILE_NAME_BUFFER_SIZE = 33,
    PATTERN_BUFFER_SIZE = 21,
    TABLE_NAME_BUFFER_SIZE = 33,
};

// The longest term.
enum : int { TERM_MAX = 32 };

// Help contexts: where the user is.  In a menu, FHELP shows the topic of
// the item; in an input (and the field list) the context is the input's
// topic.
enum : uint8_t {
    HELP_MAIN_MENU = 1,
    HELP_VIEW_MENU = 7,
    HELP_FILES_MENU = 11,
    HELP_TERM = TOPIC_TERM_LINE,
    HELP_DEFINITION = TOPIC_DEFINITION_LINE,
    HELP_PATTERN_TERM = TOPIC_PATTERN_BY_TERM,
    HELP_PATTERN_DEFINITION = TOPIC_PATTERN_BY_DEFINITION,
    HELP_READ_FILE = TOPIC_READ_FILE_NAME,
    HELP_WRITE_FILE = TOPIC_WRITE_FILE_NAME,
    HELP_TABLE_NAME = TOPIC_TABLE_NAME,
    HELP_FIELD_LIST = TOPIC_FIELD_LIST,
};

struct DialogueState {
    char termBuffer[TERM_BUFFER_SIZE] = {};
    char definitionBuffer[DEFINITION_BUFFER_SIZE] = {};
    char fileNameBuffer[FILE_NAME_BUFFER_SIZE] = {};
    char patternBuffer[PATTERN_BUFFER_SIZE] = {};
    char tableNameBuffer[TABLE_NAME_BUFFER_SIZE] = {};
    uint8_t helpContext = HELP_MAIN_MENU;
    uint8_t currentSelection = 0; // item number of the last menu
    bool tableListShown = false;  // the table list box shows a table's fields
};

DialogueState& dialogue();
void dialogue_reset(); // every value as at start-up; for tests

// FHELP in an input field (a FieldHelp of the field editor): the topic of
// the input (its help context is that topic), nothing in a menu.
void helpForInput(void* context);

#endif
