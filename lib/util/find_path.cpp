// find_on_path: the current directory, the search path, the installed data
// folder and the program's own folder, in that order.
#include "platform/dos_file.h"
#include "util/file_name.h"
#include "util/file_ops.h"

#include <cstring>
#include <string>
#include <vector>

#ifndef KOVA_DATA_DIR
#define KOVA_DATA_DIR ""
#endif
#ifndef KOVA_DATA_FROM_PROGRAM
#define KOVA_DATA_FROM_PROGRAM ""
#endif

namespace {

struct FindPathState {
    std::string dataDir = KOVA_DATA_DIR;
    char result[FILE_NAME_MAX + 1] = {};
};
FindPathState state;

bool endsInSeparator(const std::string& s) {
    char c = s.back();
    return c == '/' || c == '\\' || c == ':';
}

bool exists(const char* name) {
    DosFind find;
    return dos_find_first(name, DOS_ATTR_ALL, &find) == 0;
}

// The data folder where the installation was put: KOVA_DATA_FROM_PROGRAM
// ("../share/kova") taken from the program's folder, so that a tree
// installed under another prefix, or from a package, finds its files.
std::string dataDirBesideProgram(const std::string& programDir) {
    const char* rel = KOVA_DATA_FROM_PROGRAM;
    if (programDir.empty() || *rel == '\0') return "";
    std::string dir = programDir;
    for (; std::strncmp(rel, "../", 3) == 0; rel += 3) {
        size_t cut = dir.find_last_of('/');
        if (cut == std::string::npos || cut == 0) return "";
        dir.erase(cut);
    }
    return *rel != '\0' ? dir + '/' + rel : dir;
}

// The places to look, in order.  Empty PATH elements stand for the current
// directory on the host, which comes first anyway.  When the current
// directory with the name after it would not fit a DOS name, the current
// directory is the place "" and the name is looked for as it is, relative.
std::vector<std::string> places(const char* name, const char* pathList) {
    std::vector<std::string> list;
    std::string cwd = dos_current_directory();
    if (!cwd.empty()) list.push_back(cwd.size() + 1 + std::strlen(name) <= FILE_NAME_MAX ? cwd : "");
    if (pathList != nullptr) {
        std::string all = pathList;
        size_t start = 0;
        while (start <= all.size()) {
            size_t colon = all.find(':', start);
            if (colon == std::string::npos) colon = all.size();
            if (colon > start) list.push_back(all.substr(start, colon - start));
            start = colon + 1;
        }
    }
    if (!state.dataDir.empty()) list.push_back(state.dataDir);
    std::string programDir = dos_program_directory();
    std::string besideProgram = dataDirBesideProgram(programDir);
    if (!besideProgram.empty() && besideProgram != state.dataDir) list.push_back(besideProgram);
    if (!programDir.empty()) list.push_back(programDir);
    return list;
}

std::string candidateIn(const std::string& place, const char* name) {
    if (place.empty()) return name;
    return endsInSeparator(place) ? place + name : place + '/' + name;
}

} // namespace

// A candidate that does not fit the result buffer is passed over rather
// than cut: a cut name could find some other file.
const char* find_on_path(const char* name, const char* pathList) {
    if (name == nullptr || name[0] == '\0') return nullptr;
    if (name[0] == '/' || name[0] == '\\' || std::strchr(name, ':') != nullptr) return exists(name) ? name : nullptr;
    for (const std::string& place : places(name, pathList)) {
        std::string candidate = candidateIn(place, name);
        if (candidate.size() > FILE_NAME_MAX) continue;
        if (exists(candidate.c_str())) {
            std::memcpy(state.result, candidate.c_str(), candidate.size() + 1);
            return state.result;
        }
    }
    return nullptr;
}

void find_on_path_set_data_dir(const char* dir) { state.dataDir = dir != nullptr ? dir : KOVA_DATA_DIR; }
