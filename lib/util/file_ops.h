// Search path, unique temporary files, file copy and file move, and the
// safe replacement of a file by a new one.
#ifndef KOVA_UTIL_FILE_OPS_H
#define KOVA_UTIL_FILE_OPS_H

#include <string>

// Finds a companion file.  A name that begins with "/" or "\" or holds a
// ":" is only tested as given (and returned itself when it exists).  Any
// other name is looked for, in this order, in the current directory, in
// each element of `pathList` (separated by ":", as the host's PATH), in the
// installed data folder (the one the build was configured for, then the one
// beside the running program: <its folder>/../share/kova) and in the folder
// of the running program.  Returns
// the caller's name, a static buffer overwritten by the next call, or null.
// Found names are full names, except in a current directory too deep for a
// DOS name with the name after it: there the name itself is returned.
const char* find_on_path(const char* name, const char* pathList);

// Test hook: the installed data folder find_on_path looks in; null puts
// the built-in folder back.
void find_on_path_set_data_dir(const char* dir);

// Turns a name whose base name ends in four placeholder characters
// ("fcpyXXXX") into the name of a new, empty file that did not exist
// before: the placeholders become a 16-bit counter in four lower-case hex
// digits (started from the start-up clock, counting down).  The result is
// written back into `templ` (a buffer of FILE_NAME_MAX + 1) and returned;
// null when no file could be created.
char* unique_temp_name(char* templ);

// Test hook: forget the counter, so the next call starts from `start`.
void unique_temp_name_reset(unsigned start);

// Replaces `destination` by a byte-for-byte copy of `source`, written under
// a temporary name in the destination's folder and then renamed into place.
// 0, or -1 with the destination untouched.
int copy_file(const char* source, const char* destination);

// Writes every byte from the open file `from`, from where it stands, to the
// open file `to`: true when all were read and written.
bool copy_bytes(int from, int to);

// Writes every byte of the open file `source` into the new file `temp`
// (made with create-new, so never an existing file or a link, and given
// the source's permission bits), flushed to the disk and closed: the step
// of a copy before it takes its final name.  0, or -1 with `temp` removed
// when this call created it.
int write_file_copy(int source, const char* temp);

// Gives the file the destination name: a rename, or where that cannot be
// done (another file system) a copy and the deletion of the source.  0 or -1.
int move_file(const char* source, const char* destination);

// Safe replacement of a file.  Every program that rewrites a file (the
// dictionary's save and Write, the table engine's pack, the converter)
// does it in the same steps, which give these guarantees:
//
// - The new contents are written to a temporary file made by
//   create_temporary_file in the target's own folder (the folder of the
//   file a symbolic link leads to): created new (never an existing file,
//   never through a link), so programs working in one folder at once never
//   share a temporary file.  The caller writes it completely and syncs it
//   (dos_commit) before it calls replace_file.
// - replace_file keeps the target's present contents under the backup name
//   by a second link to them (or, where the file system has no links, a
//   synced copy), replacing an older backup in one step; then one rename
//   puts the replacement onto the target's name, and the folder is synced.
//   So at every instant the target's name holds a complete file, the old
//   one or the new one, and the original is never only in a file that a
//   later step could overwrite.
// - What the user set up stays: a target that is a symbolic link is
//   followed, the file it leads to is replaced and its backup lies beside
//   it (the link stays a link).  The replacement gets the target's mode
//   always, and its owner and group where the system allows.  A target
//   with several hard links, or whose owner or group the replacement could
//   not be given, is rewritten in place instead, after a synced copy of it
//   (the backup, or a temporary copy removed afterwards) is on the disk:
//   the links stay shared and the file keeps its owner and group.  Where
//   neither can be done, a replacement that would lock out a user who could
//   read the target (its owner or group members, when others may not read
//   it) is refused; else the result says what was not kept.
// - Nothing is copied across file systems: the replacement lies in the
//   target's folder, so the rename cannot fail for that reason.
// - On failure the result says which step failed and where the original
//   and the new data are; no file has been lost.  The messages are the
//   caller's.

// Creates a new, empty temporary file in the folder of `near` (the folder
// of the file it leads to when it is a symbolic link; the current folder
// when `near` is null or names no folder): "<prefix>_tmp.$$$" (from
// temporary_name) when that name is free, otherwise the first free name of
// the same pattern, "<prefix>_001.$$$" to "<prefix>_fff.$$$".  The file is
// made with create-new, so an existing file or link of that name, in any
// letter case, is never reused.  The name used is stored in `name` (it
// names the file in every message).  Returns the open handle (read-write),
// or -1 when the folder cannot be written or no name is free.
int create_temporary_file(const char* near, const char* prefix, std::string* name);
// The same, the file readable and writable by its owner only (mode 0600)
// from the start: for a file of secrets such as a new password file.
int create_private_temporary_file(const char* near, const char* prefix, std::string* name);

// Which step of replace_file failed.
enum ReplaceStep : int {
    REPLACE_DONE = 0,  // replaced
    REPLACE_REFUSED,   // the backup or the replacement is the target itself: nothing done
    REPLACE_BACKUP,    // the backup could not be made: nothing done
    REPLACE_RENAME,    // the replacement could not be renamed onto the target (the backup holds the original too)
    REPLACE_AMBIGUOUS, // a name could reach a file not meant (see replace_file): nothing done
    REPLACE_NOT_KEPT,  // the target's hard links could not be kept, or its owner or group would be locked out: nothing
                       // done
    REPLACE_IN_PLACE, // the rewrite in place failed and the target could not be put back: the backup holds the original
};

// Where each file is after replace_file.  The names are the caller's own
// arguments, or `beside` where the target is a symbolic link.
struct ReplaceResult {
    ReplaceStep step = REPLACE_DONE;
    bool backupCopied = false;      // the backup was (to be) made by a copy
    bool inPlace = false;           // the target was (to be) rewritten in place
    bool ownerNotKept = false;      // the replaced file has another owner than the target had
    bool groupNotKept = false;      // the same for its group
    const char* original = nullptr; // holds the original data; null: there was no target, or no backup kept
    const char* newData = nullptr;  // holds the new data: the target once replaced, else the replacement
    int hostErrno = 0;              // of the failed step
    std::string beside;             // the backup beside the file a linked target leads to
};

// Replaces `target` by `replacement` (a complete, synced file in the
// target's folder), keeping the target's present contents as `backup`
// (null: no backup).  A target that does not exist is simply created.
// 0, or -1 with `result` saying what failed; on failure the target is
// unchanged and the replacement is still under its own name.  Names that
// differ only in case never reach another file: the target keeps the
// spelling it has, and a target or backup name that several files equal
// but for case, or a backup name that for a target with a case twin
// (T.ITB beside t.itb) would be the other's backup (t.bak for T.bak), is
// refused (REPLACE_AMBIGUOUS).
int replace_file(const char* target, const char* replacement, const char* backup, ReplaceResult* result);

// What a replacement did not keep, in words for the programs' messages
// ("owner", "group", "owner and group"); null when it kept everything.
const char* replace_file_not_kept(const ReplaceResult& result);

// Gives the open file `handle`, a replacement being made for `previous`,
// the permission bits of `previous` when that file exists, so a replaced
// file keeps who may read and write it.
void keep_permissions_of(const char* previous, int handle);

#endif
