// The save at an ending signal, and the recovery file for when it fails.
#include "session_end.h"

#include "definition_file.h"
#include "dictionary.h"
#include "text_file.h"

#include "platform/dos_file.h"
#include "screen/keys.h"
#include "screen/screen.h"
#include "util/file_name.h"

#include <cstdlib>

namespace {

enum : int { EXIT_ENDED = 1 };

// The names a recovery file of the dictionary may have in `folder`
// ("" or ending in "/"): "<name>.rcv", then "<name>.r01" to "<name>.r09"
// when an earlier one is still there.
std::string recoveryCandidate(const std::string& folder, const std::string& dictionaryPath, int index) {
    char base[FILE_NAME_MAX + 1];
    build_file_name(base, FILE_NAME_BASE_ONLY, dictionaryPath.c_str());
    return folder + base + (index == 0 ? std::string(".rcv") : ".r0" + std::to_string(index));
}

enum : int { RECOVERY_NAMES = 10 };

// The home folder, ending in "/"; empty when HOME names none.
std::string homeFolder() {
    const char* home = dos_getenv("HOME");
    return home != nullptr && home[0] != '\0' ? std::string(home) + "/" : "";
}

// The folders a recovery file goes to: the dictionary's own, then home.
std::vector<std::string> recoveryFolders(const std::string& dictionaryPath) {
    char folder[FILE_NAME_MAX + 1];
    build_file_name(folder, FILE_NAME_DIRECTORY_ONLY, dictionaryPath.c_str());
    std::vector<std::string> folders{folder};
    if (const std::string home = homeFolder(); !home.empty()) folders.push_back(home);
    return folders;
}

bool exists(const std::string& name) {
    DosFileId id;
    return dos_file_id(name.c_str(), &id) == 0;
}

// The entries as a definition file under a name no file has yet.
bool writeRecoveryFile(const std::string& dictionaryPath) {
    for (const std::string& folder : recoveryFolders(dictionaryPath)) {
        for (int i = 0; i < RECOVERY_NAMES; ++i) {
            const std::string name = recoveryCandidate(folder, dictionaryPath, i);
            if (exists(name)) continue;
            TextWriter file;
            if (file.open(name.c_str()) && writeEntries(file)) return true;
            break; // this folder cannot take it: the next one
        }
    }
    return false;
}

[[noreturn]] void endOnSignal(int) {
    saveAtSessionEnd();
    scr_clear();
    scr_close();
    releaseDictionary();
    std::exit(EXIT_ENDED);
}

} // namespace

bool saveAtSessionEnd() {
    if (deleteWhenEmpty()) return true;
    DictionaryStore& store = dictionaryStore();
    closeDictionaryTable();
    dos_hold_ending_signals();
    const bool saved = writeDictionary(store.dictionaryPath).failure.empty();
    dos_release_ending_signals();
    return saved || writeRecoveryFile(store.dictionaryPath);
}

void saveOnEndingSignals() {
    dos_defer_ending_signals();
    kbd_set_ending_handler(endOnSignal);
}

std::string recoveryFileLeft(const std::string& dictionaryPath) {
    const std::vector<std::string> folders = recoveryFolders(dictionaryPath);
    for (size_t f = 0; f < folders.size(); ++f)
        for (int i = 0; i < RECOVERY_NAMES; ++i)
            if (const std::string name = recoveryCandidate(folders[f], dictionaryPath, i); exists(name))
                return f == 0 ? name : "~/" + name.substr(folders[f].size());
    return "";
}
