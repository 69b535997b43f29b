// ptoz: converts files of the older generation into the current one, in
// place, keeping backups.  Every argument may hold DOS wildcards; each file
// found is recognised by its first byte and handed to the conversion of its
// kind.  All output goes to standard error.
#include "convicf.h"
#include "convitb.h"
#include "older/file_kinds.h"
#include "ptoz.h"
#include "ptoz_state.h"

#include "platform/dos_file.h"
#include "table/table.h"
#include "util/file_name.h"
#include "util/program_options.h"

#include <cstdio>
#include <new>
#include <string>
#include <vector>

namespace {

enum : int {
    CONVERTER_DIRECTORY_LIMIT = 66,
    ENTRY_NAME_MAX = 79,
};

struct Entry {
    std::string name;
    int kind;
    DosFileId file; // the file itself, whatever name reached it
};

// The entry of the file when it is listed already: a file named twice
// (two arguments, overlapping wildcards, two spellings or links of one
// file) is converted once, as a second conversion would take the
// converted file for the older one.
const Entry* listed(const std::vector<Entry>& list, const DosFileId& file) {
    for (const Entry& entry : list)
        if (entry.file == file) return &entry;
    return nullptr;
}

void usage() {
    std::fputs("Usage: ptoz filelist\n"
               "\tAcceptable file types are:\n"
               "\t\tContext file\t\t(.ICF)\n"
               "\t\tReport Template file\t(.TPL)\n"
               "\t\tData file\t\t(.ITB)\n"
               "\t\tPassword file\t\t(.IGU)\n"
               "\n"
               "\tfilelist may contain DOS wildcard characters\n"
               "\n",
               stderr);
}

const char* const HELP = "Usage: ptoz filelist\n"
                         "Converts files of the older generation into the current one, in place: context\n"
                         "files (.ICF), report templates (.TPL), data tables (.ITB) and the password file\n"
                         "(.IGU).  Each file is recognised by its first byte; the original is kept as\n"
                         "name.bak.  A converted PPASS.IGU becomes ZPASS.IGU (an earlier one is kept as\n"
                         "ZPASS.BAK).  Names may hold the DOS wildcards * and ?: quote them so that the\n"
                         "shell leaves them alone.  A name without them reaches the file it spells, else\n"
                         "the one file it matches in other letter case.  Progress and errors go to\n"
                         "standard error.\n"
                         "\n"
                         "Exit status: 0 when every file found was converted; a name that matches no\n"
                         "file is reported (\"can't find file\") and leaves the status 0.  1 when a file\n"
                         "found could not be opened or converted, or was of no convertible type, when a\n"
                         "name matched several files and spelled none, and after an interrupt.\n"
                         "\n"
                         "  --help     show this help and exit\n"
                         "  --version  show the version and exit\n";

bool isOldTable(int kind) { return kind == OLD_KIND_TABLE || kind == OLD_KIND_PASSWORD; }

bool convertible(int kind) { return isOldTable(kind) || kind == OLD_KIND_CONTEXT || kind == OLD_KIND_TEMPLATE; }

// Everything up to and including the last "/", "\" or ":".
std::string directoryPart(const char* argument) {
    const char* end = argument;
    for (const char* p = argument; *p != '\0'; ++p)
        if (*p == '/' || *p == '\\' || *p == ':') end = p + 1;
    return std::string(argument, end);
}

// Whether every name the conversions build from `name` names the file
// found: the name builder cuts names to 79 characters, directories to 66
// and the rest to 8.3, and a host name cut so would stand for another file
// ("customers.itb" for "customer.itb").
bool keptWhole(const std::string& name) { return name.size() <= ENTRY_NAME_MAX && file_name_kept_whole(name.c_str()); }

// Looks at the first byte of a file found and lists it when convertible.
void examine(const std::string& name, std::vector<Entry>* list) {
    if (!keptWhole(name)) {
        std::fprintf(stderr, "ptoz: cannot open %s\n", shown_name(name).c_str());
        ptoz_count_error();
        return;
    }
    int handle = dos_open(name.c_str(), DOS_READ);
    if (handle < 0) {
        std::fprintf(stderr, "ptoz: cannot open %s\n", shown_name(name).c_str());
        ptoz_count_error();
        return;
    }
    DosFileId file;
    if (dos_handle_id(handle, &file) == 0) {
        if (const Entry* first = listed(*list, file)) {
            // Another name of a file listed already (a second link): said,
            // so that the user knows why it is not converted on its own.
            if (first->name != name)
                std::fprintf(stderr, "ptoz: %s is the same file as %s: converted once\n", shown_name(name).c_str(),
                             shown_name(first->name).c_str());
            dos_close(handle);
            return;
        }
    }
    uint8_t kindByte = 0;
    bool haveByte = dos_read(handle, &kindByte, 1) == 1;
    int kind = kindByte & FILE_KIND_MASK;
    if (haveByte && convertible(kind)) {
        try {
            list->push_back(Entry{name, kind, file});
        } catch (const std::bad_alloc&) {
            std::fputs("ptoz: no room left in memory\n", stderr);
            ptoz_count_error();
        }
    } else {
        // An empty file has no kind byte: it is no file of any kind.
        std::fprintf(stderr, "ptoz: invalid file type - %s\n", shown_name(name).c_str());
        ptoz_count_error();
    }
    dos_close(handle);
}

bool hasWildcards(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

// Of the files an argument without wildcards matches (the file it names
// and its case twins, each as directory + found name), the one it
// reaches: the file it spells exactly, else the only one.  Several, none
// spelled exactly, leave it unsaid which one is meant: the argument is
// refused (counted) and none of them is touched.
std::vector<std::string> spelled(const std::string& argument, const std::vector<std::string>& matches) {
    for (const std::string& match : matches)
        if (match == argument) return {match};
    if (matches.size() <= 1) return matches;
    std::string twins;
    for (const std::string& match : matches) twins += (twins.empty() ? "" : ", ") + match;
    std::fprintf(stderr, "ptoz: %s is ambiguous: it names %s, which differ only in letter case\n",
                 shown_name(argument).c_str(), shown_name(twins).c_str());
    ptoz_count_error();
    return {};
}

// Expands one argument; its matches are examined in the reverse of the
// order in which they are found.  An argument with wildcards matches every
// file it fits, case twins each under its own spelling; one without
// reaches one file (spelled).
void expand(const char* argument, std::vector<Entry>* list) {
    DosFind find;
    if (dos_find_first(argument, 0, &find) != 0) {
        std::fprintf(stderr, "ptoz: can't find file %s\n", shown_name(argument).c_str());
        return;
    }
    const std::string directory = directoryPart(argument);
    const bool oneFile = !hasWildcards(argument + directory.size());
    std::vector<std::string> found;
    try {
        do {
            found.push_back(directory + find.name);
        } while (dos_find_next(&find) == 0);
        if (oneFile) found = spelled(argument, found);
    } catch (const std::bad_alloc&) {
        // Out of memory for the copies: the search stops here, and a name
        // without wildcards, not yet told from its twins, reaches none.
        if (oneFile) found.clear();
    }
    for (auto it = found.rbegin(); it != found.rend(); ++it) examine(*it, list);
}

void convertEntry(const Entry& entry) {
    std::fprintf(stderr, "ptoz: converting file %s - ", shown_name(entry.name).c_str());
    int result =
        isOldTable(entry.kind) ? convitb(entry.name.c_str(), entry.kind) : convicf(entry.name.c_str(), entry.kind);
    if (result != 0) {
        std::fprintf(stderr, "ptoz: unable to convert file - %s\n", shown_name(entry.name).c_str());
        ptoz_count_error();
    } else {
        std::fputs("conversion complete\n", stderr);
    }
}

int run(int argc, char** argv) {
    ptoz_install_interrupt_handler();
    if (argc < 2) {
        usage();
        return 0;
    }
    file_name_directory_limit(CONVERTER_DIRECTORY_LIMIT);
    std::vector<Entry> list;
    for (int i = 1; i < argc; ++i) expand(argv[i], &list);
    for (const Entry& entry : list) convertEntry(entry);
    return ptoz_error_count() != 0 ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    int answered = answer_program_option(argc, argv, "ptoz", HELP);
    if (answered >= 0) return answered;
    try {
        return finish_output("ptoz", run(argc, argv));
    } catch (const std::bad_alloc&) {
        ptoz_fatal(TE_NO_MEMORY);
    }
}
