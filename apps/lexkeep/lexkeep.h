// Program-wide state of the dictionary program: the input buffers, the
// help context that follows the user through the dialogue, and what the
// left-hand boxes show.  One instance, made at start-up, lives until exit.
#ifndef KOVA_LEXKEEP_LEXKEEP_H
#define KOVA_LEXKEEP_LEXKEEP_H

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

// Help contexts: where the user is.  Values above 11 are also the numbers
// of the help topics of the inputs.
enum : uint8_t {
    HELP_MAIN_MENU = 1,
    HELP_VIEW_MENU = 7,
    HELP_FILES_MENU = 11,
    HELP_TERM = 14,
    HELP_DEFINITION = 15,
    HELP_PATTERN_TERM = 16,
    HELP_PATTERN_DEFINITION = 17,
    HELP_READ_FILE = 18,
    HELP_WRITE_FILE = 19,
    HELP_TABLE_NAME = 20,
    HELP_FIELD_LIST = 21,
};

struct Lexkeep {
    char termBuffer[TERM_BUFFER_SIZE] = {};
    char definitionBuffer[DEFINITION_BUFFER_SIZE] = {};
    char fileNameBuffer[FILE_NAME_BUFFER_SIZE] = {};
    char patternBuffer[PATTERN_BUFFER_SIZE] = {};
    char tableNameBuffer[TABLE_NAME_BUFFER_SIZE] = {};
    uint8_t helpContext = HELP_MAIN_MENU;
    uint8_t currentSelection = 0; // item number of the last menu
    bool tableListShown = false;  // the table list box shows a table's fields
};

Lexkeep& lexkeep();
void lexkeep_reset(); // every value as at start-up; for tests

// FHELP in an input field (a FieldHelp of the field editor): the topic of
// the help context for the inputs (contexts above 11), nothing otherwise.
void helpForInput(void* context);

#endif
