// The help viewer: a window over the right part of the screen that shows one
// topic of the help file "lexkeep.hlp" (layout in help_format.h) until a key
// is pressed, then gives back what it covered.
//
// Topics 1 to 21 are those of the help contexts: 1-6 the main menu's items,
// 7-10 the View menu's, 11-13 the Files menu's, 14-21 the inputs (the topic
// is the help context).  The help file is looked for with find_on_path:
// the current directory, PATH, the installed data folder, the program's own
// folder.
#ifndef KOVA_LEXKEEP_HELP_H
#define KOVA_LEXKEEP_HELP_H

#include "helpfile/help_format.h"

#include <cstdint>

inline constexpr const char* HELP_FILE_NAME = "lexkeep.hlp";

// The topics of the help file: the items of the main, View and Files
// menus, then the inputs and the field list.
enum HelpTopic : int {
    TOPIC_CREATE = 1,
    TOPIC_DELETE,
    TOPIC_MODIFY,
    TOPIC_VIEW,
    TOPIC_FILES,
    TOPIC_QUIT,
    TOPIC_ALL,
    TOPIC_TERM_PATTERN,
    TOPIC_DEFINITION_PATTERN,
    TOPIC_SORT,
    TOPIC_READ,
    TOPIC_WRITE,
    TOPIC_TABLE,
    TOPIC_TERM_LINE,
    TOPIC_DEFINITION_LINE,
    TOPIC_PATTERN_BY_TERM,
    TOPIC_PATTERN_BY_DEFINITION,
    TOPIC_READ_FILE_NAME,
    TOPIC_WRITE_FILE_NAME,
    TOPIC_TABLE_NAME,
    TOPIC_FIELD_LIST,
};

// The help window: a single-line box from (3, 39) to (23, 80); text lines
// of 40 cells (a blank, 38 characters, a blank) at column 40, rows 4 to 20.
enum : int {
    HELP_WINDOW_TOP = 3,
    HELP_WINDOW_LEFT = 39,
    HELP_WINDOW_BOTTOM = 23,
    HELP_WINDOW_RIGHT = 80,
    HELP_FIRST_ROW = 4,
    HELP_LAST_ROW = 20,
    HELP_TEXT_COLUMN = 40,
};

// The line the formatter is filling.
struct HelpLine {
    char chars[HELP_LINE_WIDTH]; // characters in place: chars[0 .. fill)
    int fill = 0;
    int row = HELP_FIRST_ROW; // screen row the line goes to
};

struct HelpState {
    int file = -1;      // the open help file (at most one), -1 none
    int topicCount = 0; // highest topic number in it
    HelpLine line;      // the formatter's line
};
HelpState& helpState();
void resetHelpState(); // closes the file

// The whole viewer: window, text (or the notice "Help text" / "is not
// accessible" when the file is missing, unreadable or damaged), a key,
// the covered rectangle back.  Attribute, output position, cursor shape,
// echo and mouse mask are as before on return.  A topic the file does not
// have shows an empty window.
void showHelp(int topic);

// Finds and opens the help file (a file still open is closed first) and
// reads topicCount.  False when it is not found, cannot be read, or is too
// short to hold its own index.
bool openHelpFile(const char* name);
void closeHelpFile();

// Called by readHelpTopic once for every byte of a topic text.
using HelpByteRoutine = void (*)(uint8_t byte, void* context);

enum : int {
    HELP_TOPIC_READ = 0,
    HELP_NO_TOPIC = -1, // topic 0, negative, above topicCount, or no file open
    HELP_DAMAGED = -2,  // the topic's index entry or text cannot be read whole
};
// Passes the topic's text to the routine, byte by byte, once the whole text
// has been read; nothing is passed when the result is not HELP_TOPIC_READ.
int readHelpTopic(int topic, HelpByteRoutine routine, void* context);

// The formatter, a HelpByteRoutine over a HelpLine: byte 0 resets it (the
// line goes to the output position's row, empty); 10 writes the line,
// padded with blanks, at (row, 40) in the colours on the screen and moves to
// the next row (nothing below row 20); 160-211 append a token's text; any
// other byte appends itself.  Characters beyond 38 are dropped.
void formatHelpByte(uint8_t byte, void* context);

#endif
