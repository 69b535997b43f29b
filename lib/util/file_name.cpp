// build_file_name, file_name_directory_limit, the parts of a name and
// temporary_name.
#include "util/file_name.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Splits a name into directory, base and extension, settles each by a two-bit action from the
// mode, and joins the results within fixed lengths. The work is done on string copies, and only
// the finished text goes to the caller's buffer or a static one. The directory limit and the
// static buffers are shared state, so changing the limit affects every later build, including the
// check whether a name is kept whole.
enum : int { BASE_MAX = 8, EXTENSION_MAX = 3 };
enum : int { KEEP = 0, DROP = 1, REPLACE = 2, DEFAULT = 3 };

struct FileNameState {
    int directoryLimit = FILE_NAME_MAX;
    char nameBuffer[FILE_NAME_MAX + 1] = {};
    char tempBuffer[FILE_NAME_MAX + 1] = {};
};
// The two buffers are separate, so a default temporary name survives a later build_file_name call
// with a null `out`.
FileNameState state;

bool isSeparator(char c) { return c == '/' || c == '\\' || c == ':'; }

struct NameParts {
    std::string directory, base, extension; // empty = absent
};

NameParts splitName(const char* name) {
    std::string s = name != nullptr ? name : "";
    if (s.size() > FILE_NAME_MAX) s.resize(FILE_NAME_MAX);
    NameParts parts;
    parts.directory = file_name_folder(s);
    const std::string rest = s.substr(parts.directory.size());
    // The first dot splits: "a.b.c" gives "a" and "b.c". "name." and "name" both give an empty
    // extension, so the final dot is lost on rebuilding.
    size_t dot = rest.find('.');
    parts.base = rest.substr(0, dot);
    if (dot != std::string::npos) parts.extension = rest.substr(dot + 1);
    return parts;
}

// The arguments in the order the fields consume them.
class Arguments {
public:
    Arguments(const char* a1, const char* a2, const char* a3) : args_{a1, a2, a3} {}
    std::string next() {
        if (used_ >= 3) return "";
        const char* a = args_[used_++];
        return a != nullptr ? a : "";
    }

private:
    const char* args_[3];
    int used_ = 0;
};

std::string applyAction(int action, const std::string& own, Arguments& args) {
    switch (action) {
    case KEEP: return own;
    case DROP: return "";
    case REPLACE: return args.next();
    default: {
        // Taken before the test, or an unused default would slip to the next field.
        std::string arg = args.next();
        return own.empty() ? arg : own;
    }
    }
}

char* copyOut(char* out, const std::string& s) {
    size_t n = std::min<size_t>(s.size(), FILE_NAME_MAX);
    std::memcpy(out, s.data(), n);
    out[n] = '\0';
    return out;
}

} // namespace

char* build_file_name(char* out, int mode, const char* name, const char* arg1, const char* arg2, const char* arg3) {
    if (out == nullptr) out = state.nameBuffer;
    NameParts parts = splitName(name);
    Arguments args(arg1, arg2, arg3);
    // Mode 0x84 gives directory 0, base 2, extension 1: the first argument becomes the base.
    int dirAction = (mode >> 4) & 3;
    int baseAction = (mode >> 6) & 3;
    int extAction = (mode >> 2) & 3;
    // These three calls share one argument cursor, so their order decides which argument each
    // field gets.
    std::string directory = applyAction(dirAction, parts.directory, args);
    std::string base = applyAction(baseAction, parts.base, args);
    std::string extension = applyAction(extAction, parts.extension, args);

    if (directory.size() > static_cast<size_t>(state.directoryLimit)) directory.resize(state.directoryLimit);
    std::string result = directory;
    // A cut directory can lose its separator and gain this one: with limit 66, 66 + 1 + 8 + 4 is
    // exactly 79.
    if (!directory.empty() && !isSeparator(directory.back())) result += '\\';
    result += base.substr(0, BASE_MAX);
    if (!extension.empty()) {
        if (!(dirAction == DROP && baseAction == DROP)) result += '.';
        result += extension.substr(0, EXTENSION_MAX);
    }
    // Written last, so `out` may be the same buffer as `name` or an argument.
    return copyOut(out, result);
}

int file_name_directory_limit(int limit) {
    int previous = state.directoryLimit;
    if (limit > 0) state.directoryLimit = limit < FILE_NAME_MAX ? limit : FILE_NAME_MAX;
    return previous;
}

bool file_name_kept_whole(const char* name) {
    if (name == nullptr || std::strlen(name) > FILE_NAME_MAX) return false;
    char built[FILE_NAME_MAX + 1];
    build_file_name(built, FILE_NAME_AS_IS, name);
    return std::strcmp(built, name) == 0;
}

std::string file_name_folder(std::string_view name) {
    const size_t cut = name.find_last_of("/\\:");
    return std::string(cut == std::string_view::npos ? std::string_view() : name.substr(0, cut + 1));
}

std::string file_name_last_part(std::string_view name) {
    return std::string(name.substr(file_name_folder(name).size()));
}

char* temporary_name(char* out, const char* prefix) {
    if (out == nullptr) out = state.tempBuffer;
    std::string p = prefix != nullptr ? prefix : "";
    // At most 4 + 8 = 12 characters, which keeps to 8.3.
    return copyOut(out, p.substr(0, 4) + "_tmp.$$$");
}
