// lexkeep: the dictionary manager.  Keeps a glossary of terms and one-line
// definitions in a dictionary table, edited in memory on a full screen and
// written back when the user quits.
//
//   lexkeep [dictionary]     (default "wordlst.dic"; "-cNAME" names NAME.dic)
#include "dictionary.h"
#include "lexkeep.h"
#include "list_pane.h"
#include "menus.h"
#include "screen_areas.h"

#include "platform/dos_file.h"
#include "screen/field_edit.h"
#include "screen/keys.h"
#include "screen/screen.h"
#include "util/file_name.h"
#include "util/file_ops.h"
#include "util/program_options.h"

#include <cstdio>
#include <string>

namespace {

enum : int { EXIT_OK = 0, EXIT_FAILED = 1 };

const char DEFAULT_DICTIONARY[] = "wordlst.dic";
const char TEMPLATE_NAME[] = "lexkeep.edf";

const char HELP[] = "Usage: lexkeep [[-c]dictionary]\n"
                    "Full-screen editor of a dictionary of terms and one-line definitions, on a\n"
                    "terminal of 80 by 25 characters.  The dictionary (default wordlst.dic; the\n"
                    "extension .dic is added, a leading -c is dropped) is made from the template\n"
                    "lexkeep.edf when it does not exist, edited in memory and saved at Quit, the\n"
                    "previous file becoming name.dbk.  Menus: Create, Delete, Modify, View (all\n"
                    "entries, by pattern, sort order), Files (read or write a definition file .idf,\n"
                    "list a data table's fields), Quit.  F1 or Ctrl-L shows help.  The template and\n"
                    "the help file lexkeep.hlp are looked for in the current directory, along PATH,\n"
                    "in the installed share/kova folder and beside the program.\n"
                    "\n"
                    "  --help     show this help and exit\n"
                    "  --version  show the version and exit\n";

// A keyboard break does nothing: it can never end the program or skip the
// save.
void ignoreBreak(int) {}

int fail(const char* message) {
    std::printf("%s", message);
    std::fflush(stdout);
    return EXIT_FAILED;
}

// The name without a "-c" prefix must be one the 8.3 cut keeps whole: a
// longer name, cut, would open (and at Quit overwrite) another file.
bool nameKeptWhole(const std::string& name) {
    const char* proper = name.c_str();
    if (proper[0] == '-' && (proper[1] == 'c' || proper[1] == 'C')) proper += 2;
    return file_name_kept_whole(proper);
}

// F1 opens help too, as terminal users expect; Ctrl-L stays.
void bindHelpKey() { key_define("\xff\x3b", FHELP); }

} // namespace

int main(int argc, char** argv) {
    int answered = answer_program_option(argc, argv, "lexkeep", HELP);
    if (answered >= 0) return answered;
    std::string name = argc > 1 ? argv[1] : DEFAULT_DICTIONARY;
    if (find_on_path(TEMPLATE_NAME, dos_getenv("PATH")) == nullptr)
        return fail("Can't find lexkeep.edf on the search path\n");
    if (!nameKeptWhole(name)) {
        std::printf("Invalid file name: %s\n", name.c_str());
        return fail("Can't open or create dictionary\n");
    }
    DictionaryStore& store = dictionaryStore();
    store.table = openDictionary(name.c_str());
    if (store.table == nullptr) return fail("Can't open or create dictionary\n");
    lexkeep_reset();
    loadDictionary();
    kbd_set_break_handler(ignoreBreak);
    if (scr_open() != 0) return fail("Screen Error\n\n");
    bindHelpKey();
    fld_set_fill(' ');
    fld_set_auto_exit(0);
    Attr startAttribute = scr_set_attr(-1);
    list_reset();
    addInterruptKeys(FSUP, FSDOWN);
    drawScreen();
    removeInterruptKeys(FSUP, FSDOWN);
    return mainLoop(startAttribute);
}
