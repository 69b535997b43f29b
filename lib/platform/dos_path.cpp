// DOS-style names on the host: separators, case-insensitive lookup of
// existing components, the current directory, the program's folder and
// the environment.
#include "platform/dos_file.h"
#include "platform/dos_internal.h"
#include "util/ascii_case.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

bool dos_same_name(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
}

bool dos_name_before(const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(ascii_lower(a[i]));
        unsigned char y = static_cast<unsigned char>(ascii_lower(b[i]));
        if (x != y) return x < y;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

namespace {

bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The entries of `dir` whose names equal `component` but for case.
std::vector<std::string> findFolded(const std::string& dir, const std::string& component) {
    std::vector<std::string> found;
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr) return found;
    while (struct dirent* e = ::readdir(d)) {
        std::string entry = e->d_name;
        if (dos_same_name(entry, component)) found.push_back(entry);
    }
    ::closedir(d);
    return found;
}

// `component` as it stands in the folder `path` ("" or ending in "/"): as
// written when it exists so (and "." and ".." always), else the one entry
// that differs from it only in case.  When there is none, `resolving`
// ends: the rest of the name is kept as written (a file about to be
// created).  When there are several, the name does not say which file it
// means: `ambiguous` is set and the rest is kept as written.
std::string resolveComponent(const std::string& path, const std::string& component, bool& resolving, bool& ambiguous) {
    if (component == "." || component == ".." || exists(path + component)) return component;
    std::vector<std::string> match = findFolded(path, component);
    if (match.size() == 1) return match.front();
    if (match.size() > 1) ambiguous = true;
    resolving = false;
    return component;
}

} // namespace

// Walks the name component by component; empty components (doubled
// separators) are dropped, a trailing separator is kept.
bool dos_resolve(const char* name, std::string* path) {
    path->clear();
    if (name == nullptr) return false;
    std::string given = name;
    std::replace(given.begin(), given.end(), '\\', '/');
    std::string& out = *path;
    out = !given.empty() && given[0] == '/' ? "/" : "";
    bool resolving = true, ambiguous = false;
    for (size_t pos = out.size(); pos < given.size();) {
        size_t slash = std::min(given.find('/', pos), given.size());
        std::string component = given.substr(pos, slash - pos);
        if (!component.empty()) {
            out += resolving ? resolveComponent(out, component, resolving, ambiguous) : component;
            if (slash < given.size()) out += '/';
        }
        pos = slash + 1;
    }
    return !ambiguous;
}

std::string dos_host_path(const char* name) {
    std::string path;
    dos_resolve(name, &path);
    return path;
}

int dos_name_ambiguous(const char* name) {
    std::string path;
    return name != nullptr && !dos_resolve(name, &path) ? 1 : 0;
}

int dos_case_twins(const char* name) {
    std::string path;
    if (name == nullptr || !dos_resolve(name, &path)) return 0;
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    return static_cast<int>(findFolded(folder, last).size());
}

std::string dos_current_directory() {
    std::vector<char> buf(PATH_MAX + 1);
    if (::getcwd(buf.data(), buf.size()) == nullptr) {
        dos_fail(errno);
        return "";
    }
    return buf.data();
}

std::string dos_program_directory() {
    std::vector<char> buf(PATH_MAX + 1);
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) {
        dos_fail(n < 0 ? errno : ENOENT);
        return "";
    }
    std::string exe(buf.data(), static_cast<size_t>(n));
    size_t slash = exe.rfind('/');
    if (slash == std::string::npos) return "";
    return slash == 0 ? "/" : exe.substr(0, slash);
}

const char* dos_getenv(const char* name) { return name == nullptr ? nullptr : std::getenv(name); }
