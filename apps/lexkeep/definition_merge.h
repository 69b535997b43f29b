// The merge of a definition file's entries into the dictionary by Read:
// the entries of the whole file are read first, their terms sorted once,
// and the new ones merged into both orders in one walk of each; only the
// questions of the merge (an entry without colon, a differing definition)
// stop it, in file order, with the list showing every entry merged before.
#ifndef KOVA_LEXKEEP_DEFINITION_MERGE_H
#define KOVA_LEXKEEP_DEFINITION_MERGE_H

#include "dictionary.h"

#include <cstdint>
#include <string_view>
#include <vector>

struct ReadEntries {
    EntryArena entries;            // in file order, term and definition cut as Read keeps them
    std::vector<uint32_t> invalid; // per line without colon: the number of entries before it
};

// Adds one entry of the file.
void addReadEntry(ReadEntries& read, std::string_view term, std::string_view definition);

// What one-by-one merging of the entries would do, asking the same
// questions in the same order: a new term becomes an entry; a term that a
// live entry has leaves it as it is when the definitions compare equal,
// else the user is asked whether to replace its definition; an entry
// without colon asks whether to go on.  Stops at FABORT.  The entries are
// then laid out in term order.  The memory it needs is taken before the
// dictionary changes: std::bad_alloc leaves the dictionary as it was.
// False when the memory ran out later, during a question: the entries of
// the file before it are merged (each wholly, in both orders), the rest
// not.
bool mergeReadEntries(ReadEntries& read);

#endif
