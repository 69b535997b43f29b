// find-first / find-next: DOS wildcard search of one directory, in
// ascending name order (letter case ignored) so that runs are reproducible.
#include "platform/dos_file.h"
#include "platform/dos_internal.h"
#include "util/ascii_case.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace {

// Glob match of one part: "*" any run, "?" one character or, at the end of
// the name, none.  Backtracks only to the last "*", so it stays linear in
// practice however many stars a pattern holds.  Each turn of the loop is a
// step, added to `steps`.
bool matchPart(const std::string& pat, const std::string& name, size_t& steps) {
    size_t p = 0, n = 0, starP = std::string::npos, starN = 0;
    while (n < name.size()) {
        ++steps;
        if (p < pat.size() && pat[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pat.size() && (pat[p] == '?' || ascii_lower(pat[p]) == ascii_lower(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    for (; p < pat.size() && (pat[p] == '*' || pat[p] == '?'); ++p) ++steps;
    return p == pat.size();
}

void splitAtLastDot(const std::string& s, std::string& base, std::string& ext) {
    size_t dot = s.rfind('.');
    if (dot == std::string::npos) {
        base = s;
        ext.clear();
    } else {
        base = s.substr(0, dot);
        ext = s.substr(dot + 1);
    }
}

std::string joinDir(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// Fills the public fields from the next match that still exists.
int stepFind(DosFind* find) {
    while (find->next < find->matches.size()) {
        const std::string& name = find->matches[find->next++];
        struct stat st;
        if (::stat(joinDir(find->dir, name).c_str(), &st) != 0) continue;
        find->name = name;
        find->directory = S_ISDIR(st.st_mode);
        find->size = st.st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<uint32_t>(st.st_size);
        return 0;
    }
    return dos_fail(ENOENT);
}

} // namespace

bool dos_match_name_counted(const char* pattern, const char* name, size_t* steps) {
    if (pattern == nullptr || name == nullptr) return false;
    std::string pat = pattern, nm = name;
    if (pat == "*") return true;
    std::string patBase, patExt, base, ext;
    splitAtLastDot(pat, patBase, patExt);
    splitAtLastDot(nm, base, ext);
    return matchPart(patBase, base, *steps) && matchPart(patExt, ext, *steps);
}

bool dos_match_name(const char* pattern, const char* name) {
    size_t steps = 0;
    return dos_match_name_counted(pattern, name, &steps);
}

namespace {

// Whether an entry is one the search attribute asks for: regular files
// always, directories for any attribute but 0, dot-files (never "." and
// "..") only with the hidden bit.
bool wanted(const std::string& dir, const char* name, int attributes) {
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    if (name[0] == '.' && (attributes & DOS_ATTR_HIDDEN) == 0) return false;
    struct stat st;
    if (::stat(joinDir(dir, name).c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) ? attributes != 0 : S_ISREG(st.st_mode);
}

} // namespace

int dos_find_first(const char* pattern, int attributes, DosFind* find) {
    if (pattern == nullptr || find == nullptr) return dos_fail(EINVAL);
    std::string pat = pattern;
    size_t cut = pat.find_last_of("/\\");
    std::string dirPart = cut == std::string::npos ? "" : pat.substr(0, cut + 1);
    std::string namePart = cut == std::string::npos ? pat : pat.substr(cut + 1);

    *find = DosFind{};
    if (namePart.empty()) return dos_fail(ENOENT);
    find->dir = dirPart.empty() ? "" : dos_host_path(dirPart.c_str());

    DIR* d = ::opendir(find->dir.empty() ? "." : find->dir.c_str());
    if (d == nullptr) return dos_fail(errno);
    while (struct dirent* e = ::readdir(d))
        if (dos_match_name(namePart.c_str(), e->d_name) && wanted(find->dir, e->d_name, attributes))
            find->matches.push_back(e->d_name);
    ::closedir(d);
    std::sort(find->matches.begin(), find->matches.end(), dos_name_before);
    return stepFind(find);
}

int dos_find_next(DosFind* find) {
    if (find == nullptr) return dos_fail(EINVAL);
    return stepFind(find);
}
