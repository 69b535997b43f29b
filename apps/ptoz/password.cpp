// The older password file "ppass.igu", once converted, becomes the current
// password file "zpass.igu" of its directory; an earlier "zpass.igu" is kept
// as "zpass.bak".  A "zpass.igu" made where there was none is readable and
// writable by its owner only, as it holds every password; one that takes
// the place of an earlier file keeps that file's mode, owner and group
// (replace_file).
#include "convitb.h"
#include "ptoz.h"
#include "ptoz_state.h"

#include "platform/dos_file.h"
#include "util/ascii_case.h"
#include "util/file_name.h"
#include "util/file_ops.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Equal without regard to letter case and to blanks or control characters
// at the end of either name.
bool sameName(const char* a, const char* b) {
    while (*a != '\0' && *b != '\0' &&
           ascii_lower(static_cast<unsigned char>(*a)) == ascii_lower(static_cast<unsigned char>(*b))) {
        ++a;
        ++b;
    }
    for (; *a != '\0'; ++a)
        if (static_cast<unsigned char>(*a) > ' ') return false;
    for (; *b != '\0'; ++b)
        if (static_cast<unsigned char>(*b) > ' ') return false;
    return true;
}

// The earlier current file kept as its backup, then the converted file
// given the current name (replace_file); a failed step stops there with a
// counted diagnostic that says where the files are.
void movePasswordFiles(const char* source, const char* current, const char* backup) {
    ReplaceResult r;
    if (replace_file(current, source, backup, &r) == 0) return;
    if (r.step == REPLACE_AMBIGUOUS)
        std::fprintf(stderr,
                     "ptoz: %s or %s also names another file but for letter case; the converted password file "
                     "is %s\n",
                     shown_name(current).c_str(), shown_name(backup).c_str(), shown_name(source).c_str());
    else if (r.step == REPLACE_BACKUP)
        std::fprintf(stderr, "ptoz: cannot %s %s to %s; the converted password file is %s\n",
                     r.backupCopied ? "copy" : "rename", shown_name(current).c_str(), shown_name(backup).c_str(),
                     shown_name(source).c_str());
    else
        std::fprintf(stderr, "ptoz: cannot rename %s to %s; the converted password file is %s%s%s\n",
                     shown_name(source).c_str(), shown_name(current).c_str(), shown_name(source).c_str(),
                     r.original != nullptr ? " and the earlier one is " : "",
                     r.original != nullptr ? shown_name(current).c_str() : "");
    ptoz_count_error();
}

// Makes the converted file private before it becomes a new password file;
// where the system refuses (a file system without permissions), says so.
void makePrivate(const char* source) {
    int handle = dos_open(source, DOS_READ);
    bool made = handle >= 0 && dos_make_private(handle) == 0;
    int reason = dos_last_errno();
    if (handle >= 0) dos_close(handle);
    if (!made)
        std::fprintf(stderr, "ptoz: %s could not be made readable by its owner only (%s)\n", shown_name(source).c_str(),
                     std::strerror(reason));
}

bool isPresent(const char* name) {
    DosFileId id;
    return dos_file_id(name, &id) == 0 || dos_last_errno() != ENOENT;
}

} // namespace

void rename_password_file(const char* source) {
    char base[FILE_NAME_MAX + 1];
    build_file_name(base, FILE_NAME_NO_DIRECTORY, source);
    if (!sameName(base, "ppass.igu")) return;
    std::fputs(" writing ZPASS.IGU - ", stderr);

    char directory[FILE_NAME_MAX + 1];
    char current[FILE_NAME_MAX + 1];
    char backup[FILE_NAME_MAX + 1];
    build_file_name(directory, FILE_NAME_DIRECTORY_ONLY, source);
    build_file_name(current, FILE_NAME_REPLACE_DIRECTORY, "zpass.igu", directory);
    build_file_name(backup, FILE_NAME_REPLACE_EXTENSION, current, "bak");
    // An interrupt waits until the password file is in place.
    ptoz_begin_replacement();
    if (!isPresent(current)) makePrivate(source);
    movePasswordFiles(source, current, backup);
    ptoz_end_replacement();
}
