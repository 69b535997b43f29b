// lexkeep: the dictionary manager.  Keeps a glossary of terms and one-line
// definitions in a dictionary table, edited in memory on a full screen and
// written back when the user quits.
//
//   lexkeep [dictionary]     (default "wordlst.dic"; "-cNAME" names NAME.dic)
#include "startup.h"

#include "util/program_options.h"

namespace {

const char HELP[] = "Usage: lexkeep [[-c]dictionary]\n"
                    "Full-screen editor of a dictionary of terms and one-line definitions, on a\n"
                    "terminal of 80x24 or larger.  The dictionary (default wordlst.dic; the\n"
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

} // namespace

int main(int argc, char** argv) {
    int answered = answer_program_option(argc, argv, "lexkeep", HELP);
    if (answered >= 0) return answered;
    return runLexkeep(argc, argv);
}
