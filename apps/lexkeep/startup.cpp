// Start-up of the dictionary program: the checks before the screen, the
// dictionary opened and loaded, the screen drawn, then the main loop.
#include "startup.h"

#include "dialogue.h"
#include "dictionary.h"
#include "help.h"
#include "list_pane.h"
#include "menus.h"
#include "pattern.h"
#include "screen_areas.h"
#include "session_end.h"
#include "table_fields.h"

#include "platform/dos_file.h"
#include "screen/field_edit.h"
#include "screen/keys.h"
#include "screen/screen.h"
#include "util/file_name.h"

#include <cstdio>
#include <new>
#include <string>

namespace {

enum : int { EXIT_FAILED = 1 };

const char DEFAULT_DICTIONARY[] = "wordlst.dic";

// A keyboard break does nothing: it can never end the program or skip the
// save.
void ignoreBreak(int) {}

int fail(const char* message) {
    std::printf("%s", message);
    std::fflush(stdout);
    return EXIT_FAILED;
}

// The dictionary's table closed and its hold ended, when the program
// ends before its main loop; one this run made is removed again, so the
// failed start leaves the folder as it was.
void closeDictionary() {
    DictionaryStore& store = dictionaryStore();
    closeDictionaryTable();
    if (store.madeNew) dos_delete(store.dictionaryPath.c_str());
    store.madeNew = false;
    releaseDictionary();
}

// The refusal, after the line that says why when there is more to say
// than that the dictionary cannot be opened.
int failToOpen(const DictionaryStore& store) {
    if (!store.loadFailure.empty()) std::printf("%s: %s\n", store.dictionaryPath.c_str(), store.loadFailure.c_str());
    std::printf("%s\n", DICTIONARY_OPEN_FAILED);
    return fail("");
}

// The name without a "-c" prefix must be one the 8.3 cut keeps whole: a
// longer name, cut, would open (and at Quit overwrite) another file.  It
// must have a base name too: "-c" or ".dic" names no file on DOS, and here
// would make a hidden ".dic".
bool nameKeptWhole(const std::string& name) {
    const char* proper = name.c_str();
    if (proper[0] == '-' && (proper[1] == 'c' || proper[1] == 'C')) proper += 2;
    char base[FILE_NAME_MAX + 1];
    return file_name_kept_whole(proper) && build_file_name(base, FILE_NAME_BASE_ONLY, proper)[0] != '\0';
}

// F1 opens help too, as terminal users expect; Ctrl-L stays.
void bindHelpKey() { key_define("\xff\x3b", FHELP); }

// The line for the message line before any editing: the recovery file
// an earlier run left, or else a warning that Quit cannot save here.  Made
// before the screen is drawn, so that the trial file of the warning's
// check is gone once the program shows itself.
std::string startUpMessage(const std::string& dictionaryPath) {
    const std::string recovery = recoveryFileLeft(dictionaryPath);
    if (!recovery.empty()) return "Entries an earlier run could not save: " + recovery;
    return saveWarning(dictionaryPath);
}

// The main loop, whose status is returned.  Memory that runs out is never
// an abort that loses the entries: they are saved as at a hang-up, and the
// program ends with status 1.
int runMainLoop(Attr startAttribute) {
    try {
        return mainLoop(startAttribute);
    } catch (const std::bad_alloc&) {
        const bool saved = saveAtSessionEnd();
        scr_clear();
        scr_close();
        std::printf("lexkeep: not enough memory; %s\n",
                    saved ? "the entries are saved" : "the entries could not be saved");
        return EXIT_FAILED;
    }
}

} // namespace

int runLexkeep(int argc, char** argv) {
    std::string name = argc > 1 ? argv[1] : DEFAULT_DICTIONARY;
    const char* found = findDictionaryTemplate();
    if (found == nullptr) return fail("Can't find lexkeep.edf on the search path\n");
    const std::string templ = found;
    if (!templateUsable(templ.c_str())) {
        std::printf("Invalid file type: %s\n", templ.c_str());
        return fail("");
    }
    DictionaryStore& store = dictionaryStore();
    if (!nameKeptWhole(name)) {
        std::printf("Invalid file name: %s\n", name.c_str());
        return failToOpen(store);
    }
    store.table = openDictionary(name.c_str());
    if (store.table == nullptr) return failToOpen(store);
    removeLeftTemporaries(store.dictionaryPath);
    dialogue_reset();
    if (!loadDictionary()) {
        closeDictionary();
        return failToOpen(store);
    }
    const std::string warning = startUpMessage(store.dictionaryPath);
    kbd_set_break_handler(ignoreBreak);
    int opened = scr_open();
    if (opened != 0) closeDictionary();
    if (opened == SCR_TOO_SMALL) return fail(""); // the line about the size said it all
    if (opened != 0) return fail("Screen Error\n\n");
    saveOnEndingSignals();
    bindHelpKey();
    fld_set_fill(' ');
    fld_set_auto_exit(0);
    Attr startAttribute = scr_set_attr(-1);
    list_reset();
    {
        InterruptKeys paging{FSUP, FSDOWN};
        drawScreen();
    }
    if (!warning.empty()) showMessage(warning.c_str());
    const int status = runMainLoop(startAttribute);
    // Past the save at Quit: the dictionary is free for the next program.
    releaseDictionary();
    if (!store.notKept.empty())
        std::printf("lexkeep: %s is saved, but its %s could not be kept\n", store.dictionaryPath.c_str(),
                    store.notKept.c_str());
    return status;
}
