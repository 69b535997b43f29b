// unique_temp_name: "fcpyXXXX" -> "fcpy" plus a counter in hex, the name of
// a new empty file.
#include "platform/dos_file.h"
#include "util/file_name.h"
#include "util/file_ops.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

enum : int { PLACEHOLDERS = 4, BASE_MAX = 8 };

struct TempNameState {
    bool started = false;
    uint16_t counter = 0;
};
TempNameState state;

uint16_t stepCounter() {
    if (!state.started) {
        state.started = true;
        state.counter = dos_startup_clock();
        return state.counter;
    }
    return --state.counter;
}

std::string hex4(uint16_t value) {
    char digits[5];
    std::snprintf(digits, sizeof digits, "%04x", static_cast<unsigned>(value));
    return digits;
}

bool exists(const std::string& name) {
    DosFind find;
    return dos_find_first(name.c_str(), DOS_ATTR_ALL, &find) == 0;
}

} // namespace

char* unique_temp_name(char* templ) {
    if (templ == nullptr) return nullptr;
    std::string name = templ;
    const std::string directory = file_name_folder(name);
    std::string base = name.substr(directory.size());
    base = base.substr(0, base.find('.')).substr(0, BASE_MAX);
    std::string stem = base.size() > PLACEHOLDERS ? base.substr(0, base.size() - PLACEHOLDERS) : "";
    if (directory.size() + stem.size() + PLACEHOLDERS > FILE_NAME_MAX) return nullptr;

    // Every counter value is tried at most once.  Creating with "create
    // new" also settles a race with another program taking the same name.
    for (long tries = 0; tries <= 0xFFFF; ++tries) {
        std::string candidate = directory + stem + hex4(stepCounter());
        if (exists(candidate)) continue;
        int handle = dos_create_new(candidate.c_str());
        if (handle < 0) {
            if (dos_last_errno() == EEXIST) continue;
            return nullptr;
        }
        dos_close(handle);
        std::memcpy(templ, candidate.c_str(), candidate.size() + 1);
        return templ;
    }
    return nullptr;
}

void unique_temp_name_reset(unsigned start) {
    state.started = true;
    // The next call steps first, so start one above.
    state.counter = static_cast<uint16_t>(start + 1);
}
