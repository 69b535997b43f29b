// Temporary files made with create-new, and the replacement of a file by
// a new one that keeps the old one as its backup.
#include "platform/dos_file.h"
#include "util/ascii_case.h"
#include "util/file_name.h"
#include "util/file_ops.h"

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

enum : int { TEMPORARY_NAMES = 0x1000 };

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

// Whether the backup of `target` is named as spelled: beside case twins
// (T.ITB and t.itb) T.bak is T.ITB's backup, a file of its own, never the
// twin's t.bak that the name would reach otherwise.
bool backupAsSpelled(const char* target) { return dos_case_twins(target) >= 2; }

int keepCopy(const char* target, const char* backup, std::string* copy, ReplaceResult* r);

// Gives `target` a second name `backup` (an older backup replaced in one
// step): a link under a free temporary name renamed onto the backup's, or,
// where the file system has no links, a copy.
int keepBackup(const char* target, const char* backup, ReplaceResult* r) {
    const std::string folder = file_name_folder(backup);
    for (int i = 0; i < TEMPORARY_NAMES; ++i) {
        const std::string link = temporaryCandidate(folder, "ztmp", i);
        if (dos_link(target, link.c_str()) != 0) {
            if (dos_last_errno() == EEXIST) continue;
            break; // no links here: copy
        }
        const int renamed =
            backupAsSpelled(target) ? dos_rename_as_spelled(link.c_str(), backup) : dos_rename(link.c_str(), backup);
        if (renamed == 0) return 0;
        r->hostErrno = dos_last_errno();
        dos_delete(link.c_str());
        return -1;
    }
    std::string copy;
    return keepCopy(target, backup, &copy, r);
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

// A name up to its first ".", A-Z lowered (names match without regard to
// letter case).
std::string stemOf(const std::string& name) {
    std::string stem = name.substr(0, name.find('.'));
    for (char& c : stem) c = static_cast<char>(ascii_lower(static_cast<unsigned char>(c)));
    return stem;
}

// The backup of a target reached through a symbolic link lies beside the
// file the link leads to; a backup named for the link ("words.dbk" for
// the link "words.dic") is named for that file ("notes.dbk" for
// "notes.dic").
std::string backupBeside(const char* target, const std::string& real, const char* backup) {
    std::string name = file_name_last_part(backup);
    const std::string realName = file_name_last_part(real);
    if (stemOf(name) == stemOf(file_name_last_part(target))) {
        const size_t dot = name.find('.');
        name = realName.substr(0, realName.find('.')) + (dot == std::string::npos ? "" : name.substr(dot));
    }
    return file_name_folder(real) + name;
}

// Whether a replacement owned by another user or group than the target
// would lock out someone who can read the target: its owner or its
// group's members, where others may not read it.
bool locksOut(const DosFileAccess& access, const ReplaceResult& r) {
    if (access.mode & 04) return false;
    return (r.ownerNotKept && (access.mode & 0400)) || (r.groupNotKept && (access.mode & 040));
}

bool writableInPlace(const char* name) {
    int handle = dos_open(name, DOS_WRITE);
    if (handle < 0) return false;
    dos_close(handle);
    return true;
}

// Rewrites `target` in place (the same file, its links, owner and group)
// with the bytes of `source`, synced: 0 or -1.
int rewriteInPlace(const char* target, const char* source) {
    int from = dos_open(source, DOS_READ);
    if (from < 0) return -1;
    int to = dos_create(target);
    if (to < 0) {
        dos_close(from);
        return -1;
    }
    bool written = copy_bytes(from, to) && dos_commit(to) == 0;
    if (dos_close(to) != 0) written = false;
    dos_close(from);
    return written ? 0 : -1;
}

// A synced copy of the target under a new temporary name in its folder
// (`copy` names it): 0, or -1 with no copy left.
int copyToTemporary(const char* target, std::string* copy, ReplaceResult* r) {
    int handle = create_temporary_file(target, "ztmp", copy);
    int from = handle >= 0 ? dos_open(target, DOS_READ) : -1;
    bool copied = from >= 0 && copy_bytes(from, handle) && dos_commit(handle) == 0;
    if (!copied) r->hostErrno = dos_last_errno();
    if (from >= 0) dos_close(from);
    if (handle >= 0 && dos_close(handle) != 0 && copied) {
        copied = false;
        r->hostErrno = dos_last_errno();
    }
    if (copied) return 0;
    if (handle >= 0) dos_delete(copy->c_str());
    return -1;
}

// A synced copy of the target that no later step overwrites: the backup,
// or without one a temporary file in the target's folder (`copy` names it).
// Beside case twins the copy is made under a temporary name and then takes
// the backup's name as spelled.
int keepCopy(const char* target, const char* backup, std::string* copy, ReplaceResult* r) {
    r->backupCopied = true;
    if (backup != nullptr && !backupAsSpelled(target)) {
        *copy = backup;
        if (copy_file(target, backup) == 0 && dos_commit_folder(backup) == 0) return 0;
        r->hostErrno = dos_last_errno();
        return -1;
    }
    if (copyToTemporary(target, copy, r) != 0) return -1;
    if (backup == nullptr) return 0;
    if (dos_rename_as_spelled(copy->c_str(), backup) != 0) {
        r->hostErrno = dos_last_errno();
        dos_delete(copy->c_str());
        return -1;
    }
    *copy = backup;
    if (dos_commit_folder(backup) == 0) return 0;
    r->hostErrno = dos_last_errno();
    return -1;
}

// The in-place way: the synced copy first, then the target rewritten; a
// failed rewrite puts the copy's bytes back.
int replaceInPlace(const char* target, const char* replacement, const char* backup, ReplaceResult* r) {
    std::string copy;
    if (keepCopy(target, backup, &copy, r) != 0) return failed(r, REPLACE_BACKUP);
    if (rewriteInPlace(target, replacement) != 0) {
        r->hostErrno = dos_last_errno();
        const bool restored = rewriteInPlace(target, copy.c_str()) == 0;
        if (backup == nullptr && restored) dos_delete(copy.c_str());
        if (restored) return failed(r, REPLACE_RENAME);
        r->original = backup;
        return failed(r, REPLACE_IN_PLACE);
    }
    dos_delete(replacement);
    if (backup == nullptr) dos_delete(copy.c_str());
    return 0;
}

// The replacement by rename, the previous file kept as the backup by a
// second link.
int replaceByRename(const char* target, const char* replacement, const char* backup, ReplaceResult* r) {
    if (backup != nullptr) {
        if (dos_same_file(target, backup)) {
            // The backup name reaches the target itself: keeping it there
            // and renaming onto it would leave no original.  A second name
            // that already is a link to the target (a replacement stopped
            // after this step) is the backup as it stands.
            if (dos_host_path(target) == dos_host_path(backup)) return failed(r, REPLACE_REFUSED);
        } else if (keepBackup(target, backup, r) != 0) {
            return failed(r, REPLACE_BACKUP);
        }
    }
    if (dos_rename(replacement, target) != 0) return failed(r, REPLACE_RENAME);
    dos_commit_folder(target);
    return 0;
}

// The first free temporary name made with `create` (a create-new), in the
// folder of the file `near` leads to.
int createTemporary(const char* near, const char* prefix, std::string* name, int (*create)(const char*)) {
    const std::string real = near != nullptr ? dos_final_name(near) : "";
    const std::string folder = file_name_folder(real);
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
    // A symbolic link stays: the file it leads to is replaced.
    const std::string real = dos_final_name(target);
    const bool linked = real != target;
    if (linked && backup != nullptr) {
        r->beside = backupBeside(target, real, backup);
        backup = r->beside.c_str();
    }
    const char* file = real.c_str();
    DosFileAccess access;
    const bool present = dos_file_access(file, &access) == 0;
    if (present) r->original = target;
    if (present && dos_same_file(file, replacement)) return failed(r, REPLACE_REFUSED);

    if (present) {
        // The target's mode, but no access for its group or others that the
        // replacement was not given (a password file made private stays so
        // under the name of a wider earlier one).
        DosFileAccess made;
        if (dos_file_access(replacement, &made) == 0) access.mode &= made.mode | ~0077u;
        bool ownerKept = true, groupKept = true;
        if (dos_give_access(replacement, access, &ownerKept, &groupKept) != 0) return failed(r, REPLACE_REFUSED);
        r->ownerNotKept = !ownerKept;
        r->groupNotKept = !groupKept;
        // A second link under the backup name is the backup step of a
        // replacement stopped before its rename, no other name of the
        // user's: the replacement goes on by a rename, as a rewrite in place
        // cut short would leave the name half written.
        const bool ownBackupLink = access.links == 2 && backup != nullptr && dos_same_file(file, backup);
        const bool shared = access.links > 1 && !ownBackupLink;
        r->inPlace = (shared || !ownerKept || !groupKept) && writableInPlace(file);
        if (r->inPlace) {
            r->ownerNotKept = r->groupNotKept = false;
        } else if (shared || locksOut(access, *r)) {
            if (r->hostErrno == 0) r->hostErrno = shared ? dos_last_errno() : EPERM;
            return failed(r, REPLACE_NOT_KEPT);
        }
    }
    const char* kept = present ? backup : nullptr;
    const int rc =
        r->inPlace ? replaceInPlace(file, replacement, kept, r) : replaceByRename(file, replacement, kept, r);
    if (rc != 0) return rc;
    r->newData = target;
    r->original = present ? backup : nullptr;
    return 0;
}

const char* replace_file_not_kept(const ReplaceResult& result) {
    if (result.ownerNotKept && result.groupNotKept) return "owner and group";
    if (result.ownerNotKept) return "owner";
    if (result.groupNotKept) return "group";
    return nullptr;
}

void keep_permissions_of(const char* previous, int handle) {
    int from = dos_open(previous, DOS_READ);
    if (from < 0) return;
    dos_copy_permissions(from, handle);
    dos_close(from);
}
