// Reading and writing definition files.
#include "definition_file.h"

#include "definition_merge.h"
#include "dialogue.h"
#include "dictionary.h"
#include "list_pane.h"
#include "screen_areas.h"
#include "table_fields.h"

#include "platform/dos_file.h"
#include "util/file_name.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace {

// Turns a definition file into dictionary entries and the dictionary back into text. Both
// directions first obtain an open file through a shared prompt loop. Reading then strips comments
// piece by piece, splits the text at its first colon and collects the results in file order, and
// the dictionary stays untouched until one merge at the end. When memory runs short, the merge is
// retried with fewer entries. Writing walks the term order of the store and ends with a commit.
enum : int { WRITTEN_TERM_WIDTH = 32 };

const char ALLOWED_PUNCTUATION[] = "$#&@!%()-{'`~^_}";

bool allowedCharacter(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    // strchr also finds the terminator of the string it searches, so without the first test a zero
    // byte would count as allowed.
    return c != '\0' && std::strchr(ALLOWED_PUNCTUATION, c) != nullptr;
}

bool allAllowed(const std::string& part) {
    for (char c : part)
        if (!allowedCharacter(static_cast<unsigned char>(c))) return false;
    return true;
}

void trimBothEnds(std::string& s) {
    size_t first = 0;
    while (first < s.size() && isWhiteSpace(static_cast<unsigned char>(s[first]))) ++first;
    // The bound is first, not 0: a string of nothing but white space has first at its end already
    // and comes out empty.
    size_t last = s.size();
    while (last > first && isWhiteSpace(static_cast<unsigned char>(s[last - 1]))) --last;
    s = s.substr(first, last - first);
}

// Asks for a file name until one can be opened; false after FABORT.
template <typename Open>
bool promptForFile(Open open) {
    DialogueState& dlg = dialogue();
    eraseFieldList();
    drawArea(FileNameBox, AREA_BOXED);
    for (;;) {
        if (promptField(dlg.fileNameBuffer, FileNameBox, FILE_NAME_BUFFER_SIZE - 1, "File Name") == FABORT)
            return false;
        // A rejected name, like a file that does not open, leads back to the prompt; FABORT there
        // is the way out without a file.
        if (!checkFileName(dlg.fileNameBuffer)) continue;
        char path[FILE_NAME_MAX + 1];
        build_file_name(path, FILE_NAME_DEFAULT_EXTENSION, dlg.fileNameBuffer, "idf");
        if (open(path)) {
            clearMessage(); // the file is open: an earlier message no longer applies
            return true;
        }
    }
}

// How many characters of a UTF-8 file code page 437 lacks ("?" in their
// place).
std::string unrepresentableMessage(size_t count) {
    return std::to_string(count) + (count == 1 ? " character" : " characters") + " not in code page 437 read as \"?\"";
}

} // namespace

bool checkFileName(const char* name) {
    if (name[0] == '\0') return true;
    const std::string rest = file_name_last_part(name);
    // The split is at the first dot. For "a.b.c" the extension is "b.c", and since a dot is not an
    // allowed character the name is refused as "Invalid extension".
    size_t dot = rest.find('.');
    std::string base = rest.substr(0, dot);
    std::string extension = dot == std::string::npos ? "" : rest.substr(dot + 1);
    if (base.empty() || !allAllowed(base)) {
        showMessage("Invalid file name");
        return false;
    }
    if (!allAllowed(extension)) {
        showMessage("Invalid extension");
        return false;
    }
    if (!file_name_kept_whole(name)) {
        showMessage("Invalid file name");
        return false;
    }
    return true;
}

bool stripComments(char* line, bool inside) {
    char* position = line;
    for (;;) {
        if (inside) {
            char* end = std::strstr(position, "*/");
            // The comment runs on past this piece: the text is cut where the comment began, its
            // newline included, so the entry continues on the next line.
            if (end == nullptr) {
                *position = '\0';
                return true;
            }
            std::memmove(position, end + 2, std::strlen(end + 2) + 1);
            inside = false;
        } else {
            char* start = std::strstr(position, "/*");
            if (start == nullptr) return false;
            std::memmove(start, start + 2, std::strlen(start + 2) + 1);
            position = start;
            inside = true;
        }
    }
}

int readEntryText(TextReader& file, char* buffer) {
    bool inside = false;
    bool afterWhiteSpace = true;
    int count = 0;
    char piece[LINE_PIECE_SIZE];
    while (file.readPiece(piece, sizeof piece)) {
        inside = stripComments(piece, inside);
        for (const char* p = piece; *p != '\0'; ++p) {
            unsigned char c = static_cast<unsigned char>(*p);
            // A newline ends the entry only when something is stored, so a return value of 0 can
            // be kept for the end of the file.
            if (c == '\n' && count > 0) {
                buffer[count] = '\0';
                return count;
            }
            bool white = isWhiteSpace(c);
            if (white && afterWhiteSpace) continue;
            afterWhiteSpace = white;
            buffer[count++] = static_cast<char>(c);
            if (count == ENTRY_TEXT_MAX) {
                buffer[count] = '\0';
                return count;
            }
        }
    }
    buffer[count] = '\0';
    return count;
}

KeyCode askReplace() {
    showMessage("Replace definition? (Y/N) ");
    KeyCode answer;
    for (;;) {
        KeyCode key = readKeyWithoutEcho();
        if (key == 'Y' || key == 'y') {
            answer = 'y';
            break;
        }
        if (key == 'N' || key == 'n') {
            answer = 'n';
            break;
        }
        if (key == FABORT) {
            answer = FABORT;
            break;
        }
    }
    clearMessage();
    return answer;
}

namespace {

// After the memory ran out: the merge needs room beside what was read, so
// the first entries of the file are merged, as many as the memory allows
// (half of them, then half of those ...).  The merge takes its memory
// before it changes the dictionary, so a try that cannot have it changed
// nothing.
void mergeWhatFits(ReadEntries& read) {
    // With 1000 entries the tries are 500, 250, 125 and so on; a single entry gives 0 and no try.
    // Cutting the tail is right only because a merge that throws leaves the entries in file order.
    for (size_t keep = read.entries.size() / 2; keep > 0; keep /= 2) {
        read.entries.truncate(keep);
        while (!read.invalid.empty() && read.invalid.back() > keep) read.invalid.pop_back();
        try {
            mergeReadEntries(read);
            return;
        } catch (const std::bad_alloc&) {}
    }
}

} // namespace

void readDefinitionFile() {
    TextReader file;
    bool opened = promptForFile([&file](const char* path) {
        if (file.open(path)) return true;
        showMessage("Can't open file");
        return false;
    });
    if (!opened) return;
    bool textSeen = false;
    bool outOfMemory = false;
    ReadEntries read;
    char text[ENTRY_TEXT_MAX + 1];
    // Memory that runs out ends the reading: what was read is merged.
    try {
        while (readEntryText(file, text) != 0) {
            textSeen = true;
            const char* colon = std::strchr(text, ':');
            if (colon == nullptr) {
                // Storing the count of entries so far lets the merge ask about this line between
                // its neighbours: a value of 3 puts the question just before entry 3, counted from
                // 0.
                read.invalid.push_back(static_cast<uint32_t>(read.entries.size()));
                continue;
            }
            std::string term(text, static_cast<size_t>(colon - text));
            // Only the first colon separates, so "a:b:c" gives the term "a" and the definition
            // "b:c".
            std::string definition(colon + 1);
            trimBothEnds(term);
            if (term.empty()) continue;
            trimBothEnds(definition);
            addReadEntry(read, term, definition);
        }
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    }
    file.close();
    try {
        if (!mergeReadEntries(read)) outOfMemory = true;
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
        mergeWhatFits(read);
    }
    if (outOfMemory)
        showMessage("Not enough memory: the rest of the file is not read");
    else if (!textSeen)
        showMessage("File is empty");
    else if (file.unrepresentable() != 0)
        showMessage(unrepresentableMessage(file.unrepresentable()).c_str());
    // The merge may have moved the entries to another arena, so the list is anchored at the head,
    // which belongs to the store and stays where it is.
    anchorAt(&dictionaryStore().listHead);
    repaintList();
}

void writeDefinitionFile() {
    TextWriter file;
    bool opened = promptForFile([&file](const char* path) {
        // Not the dictionary being edited, by whatever name: replaced by
        // the text, its file would hold no dictionary until Quit.
        bool theDictionary = dos_same_file(path, dictionaryStore().dictionaryPath.c_str()) == 1;
        if (!theDictionary && file.open(path)) return true;
        showMessage("Can't open dictionary file");
        return false;
    });
    if (!opened) return;
    if (!writeEntries(file)) showMessage("Disk write error");
}

bool writeEntries(TextWriter& file) {
    const DictionaryEntry* head = &dictionaryStore().listHead;
    for (const DictionaryEntry* e = nextIn(head, Order::ByTerm); e != head; e = nextIn(e, Order::ByTerm)) {
        if (e->deleted) continue;
        std::string line = e->term();
        // Only shorter terms are padded, as resize would cut a longer one. "cat" gets 29 blanks;
        // when the file is read back, the run shrinks to one blank and takes no room from the
        // entry's 128 characters.
        if (line.size() < static_cast<size_t>(WRITTEN_TERM_WIDTH)) line.resize(WRITTEN_TERM_WIDTH, ' ');
        file.write(line + " : " + e->definition() + "\n");
    }
    return file.commit();
}
