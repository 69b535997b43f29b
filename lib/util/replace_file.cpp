// Temporary files made with create-new, and the replacement of a file by
// a new one that keeps the old one as its backup.
#include "platform/dos_file.h"
#include "util/file_name.h"
#include "util/file_ops.h"

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

enum : int { TEMPORARY_NAMES = 0x1000 };

// The folder part of a name, up to its last "/", "\" or ":".
std::string folderOf(const char* name) {
    if (name == nullptr) return "";
    std::string s = name;
    size_t cut = s.find_last_of("/\\:");
    return cut == std::string::npos ? "" : s.substr(0, cut + 1);
}

// Candidate `index` of the temporary names in `folder`: 0 is the fixed
// name, the others "<prefix>_NNN.$$$" with NNN in hexadecimal.
std::string temporaryCandidate(const std::string& folder, const char* prefix, int index) {
    char base[FILE_NAME_MAX + 1];
    temporary_name(base, prefix);
    if (index != 0) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%03x", static_cast<unsigned>(index));
        std::string name = base;
        name.replace(name.find('_') + 1, 3, digits);
        return folder + name;
    }
    return folder + base;
}

// Gives `target` a second name `backup` (an older backup replaced in one
// step): a link under a free temporary name renamed onto the backup's, or,
// where the file system has no links, a copy.  `asSpelled`: the backup's
// name is taken as written (beside case twins); a copy, which could not
// keep that spelling, is then not made.
int keepBackup(const char* target, const char* backup, bool asSpelled, ReplaceResult* r) {
    const std::string folder = folderOf(backup);
    for (int i = 0; i < TEMPORARY_NAMES; ++i) {
        const std::string link = temporaryCandidate(folder, "ztmp", i);
        if (dos_link(target, link.c_str()) != 0) {
            if (dos_last_errno() == EEXIST) continue;
            break; // no links here: copy
        }
        const int renamed = asSpelled ? dos_rename_as_spelled(link.c_str(), backup) : dos_rename(link.c_str(), backup);
        if (renamed == 0) return 0;
        r->hostErrno = dos_last_errno();
        dos_delete(link.c_str());
        return -1;
    }
    r->backupCopied = true;
    if (!asSpelled && copy_file(target, backup) == 0) return 0;
    r->hostErrno = asSpelled ? ENOTUNIQ : dos_last_errno();
    return -1;
}

// Whether a name of the replacement could reach a file the caller does not
// mean: a target name that several files equal but for case, or a backup
// name that does so for a target without case twins.  (A target with case
// twins keeps its backup under the backup name as spelled: T.bak for
// T.ITB, t.bak for t.itb.)
bool ambiguous(const char* target, const char* backup) {
    if (dos_name_ambiguous(target)) return true;
    return backup != nullptr && dos_case_twins(target) < 2 && dos_name_ambiguous(backup);
}

int failed(ReplaceResult* r, ReplaceStep step) {
    r->step = step;
    if (r->hostErrno == 0) r->hostErrno = dos_last_errno();
    return -1;
}

} // namespace

namespace {

// The first free temporary name made with `create` (a create-new).
int createTemporary(const char* near, const char* prefix, std::string* name, int (*create)(const char*)) {
    const std::string folder = folderOf(near);
    for (int i = 0; i < TEMPORARY_NAMES; ++i) {
        std::string candidate = temporaryCandidate(folder, prefix, i);
        int handle = create(candidate.c_str());
        if (handle >= 0) {
            if (name != nullptr) *name = candidate;
            return handle;
        }
        if (dos_last_errno() != EEXIST) return -1;
    }
    return -1;
}

} // namespace

int create_temporary_file(const char* near, const char* prefix, std::string* name) {
    return createTemporary(near, prefix, name, dos_create_new);
}

int create_private_temporary_file(const char* near, const char* prefix, std::string* name) {
    return createTemporary(near, prefix, name, dos_create_new_private);
}

int replace_file(const char* target, const char* replacement, const char* backup, ReplaceResult* result) {
    ReplaceResult scratch;
    ReplaceResult* r = result != nullptr ? result : &scratch;
    *r = ReplaceResult{};
    r->newData = replacement;
    if (target == nullptr || replacement == nullptr) return failed(r, REPLACE_REFUSED);
    if (ambiguous(target, backup)) {
        r->hostErrno = ENOTUNIQ;
        if (!dos_name_ambiguous(target)) r->original = target;
        return failed(r, REPLACE_AMBIGUOUS);
    }
    DosFileId targetId;
    const bool present = dos_file_id(target, &targetId) == 0;
    if (present) r->original = target;
    if (present && dos_same_file(target, replacement)) return failed(r, REPLACE_REFUSED);

    if (present && backup != nullptr) {
        if (dos_same_file(target, backup)) {
            // The backup name reaches the target itself: keeping it there
            // and renaming onto it would leave no original.  A second name
            // that already is a link to the target (a replacement stopped
            // after this step) is the backup as it stands.
            if (dos_host_path(target) == dos_host_path(backup)) return failed(r, REPLACE_REFUSED);
        } else if (keepBackup(target, backup, dos_case_twins(target) >= 2, r) != 0) {
            return failed(r, REPLACE_BACKUP);
        }
    }
    if (dos_rename(replacement, target) != 0) return failed(r, REPLACE_RENAME);
    dos_commit_folder(target);
    r->newData = target;
    r->original = present ? backup : nullptr;
    return 0;
}

void keep_permissions_of(const char* previous, int handle) {
    int from = dos_open(previous, DOS_READ);
    if (from < 0) return;
    dos_copy_permissions(from, handle);
    dos_close(from);
}
