// Definition files: the dictionary as plain text, one "term : definition"
// line per entry.  Write lists every live entry; Read merges a file into
// the dictionary, asking before it replaces a differing definition.
#ifndef KOVA_LEXKEEP_DEFINITION_FILE_H
#define KOVA_LEXKEEP_DEFINITION_FILE_H

#include "screen/keys.h"
#include "text_file.h"

enum : int {
    ENTRY_TEXT_MAX = 128, // characters of one entry's text
    LINE_PIECE_SIZE = 128,
};

void readDefinitionFile();
void writeDefinitionFile();

// Every live entry, in term order, as the lines of a definition file into
// the open writer, then committed: false when a step failed.
bool writeEntries(TextWriter& file);

// Whether a typed file name is acceptable, after its message when it is
// not: the base name and the extension hold only letters, digits and the
// characters "$#&@!%()-{'`~^_}", and the name is one the 8.3 cut keeps
// whole (a longer name would stand for another file).  An empty name is
// accepted.
bool checkFileName(const char* name);

// The text of the next entry (at most 128 characters) with comments
// removed and runs of white space shrunk; 0 at the end of the file.
int readEntryText(TextReader& file, char* buffer);

// Removes "/*" ... "*/" comments from the line in place; `inside` tells
// whether the line starts inside a comment.  Returns whether it ends
// inside one.
bool stripComments(char* line, bool inside);

// "Replace definition? (Y/N) ": 'y', 'n' or FABORT.
KeyCode askReplace();

#endif
