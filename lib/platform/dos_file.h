// Host file services: the DOS file, directory, clock and environment
// functions the libraries above are written against.
//
// Names given to these functions are DOS-style: "\" and "/" both separate
// directories, letter case does not matter when an existing file is looked
// up (a component that does not exist exactly is matched case-insensitively
// in its directory), and there are no drive letters.  New files are created
// with the name as given.  A name reaches only the file it spells exactly,
// or else the one file it equals but for case: where several files equal
// it but for case and none exactly, the name does not say which one it
// means, and every operation on it (open, create, delete, rename, link)
// fails with ENOTUNIQ, so no operation reaches a file the user did not
// mean.  Results are DOS-like: a handle >= 0 or -1, a count
// or -1, 0 or -1.  The host errno of the last failure is kept for messages.
#ifndef KOVA_PLATFORM_DOS_FILE_H
#define KOVA_PLATFORM_DOS_FILE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Open modes of dos_open (DOS function 3Dh access codes).  Files are always
// untranslated (binary).
enum : int { DOS_READ = 0, DOS_WRITE = 1, DOS_READWRITE = 2 };

// Seek origins of dos_seek (DOS function 42h).
enum : int { DOS_SEEK_SET = 0, DOS_SEEK_CUR = 1, DOS_SEEK_END = 2 };

int dos_open(const char* name, int mode); // existing file (not a directory, pipe or device) -> handle or -1
int dos_create(const char* name);         // create or truncate, read-write
int dos_create_new(const char* name);     // fails (EEXIST) when the name exists in any case, or is a link
// As dos_create_new, the file readable and writable by its owner only (mode
// 0600 whatever the umask) from its first moment: for files that hold
// secrets, which no other user may open even while they are written.
int dos_create_new_private(const char* name);
// Transfers go on over short counts and interruptions: a read returns fewer
// than `count` bytes only at the end of the file (or when an error follows
// bytes already read; the next read reports it), a write all of them or -1.
long dos_read(int handle, void* buf, size_t count);        // bytes read, 0 at end, -1
long dos_write(int handle, const void* buf, size_t count); // `count`, or -1
long dos_seek(int handle, long offset, int origin);        // new position or -1
int dos_close(int handle);
int dos_delete(const char* name);
// Renames within one file system.  Unlike DOS, an existing `to` is
// replaced (atomically); across file systems the call fails (EXDEV), and
// move_file copies instead.
int dos_rename(const char* from, const char* to);
// dos_rename with the last component of `to` taken as written, even where
// its folder holds a file that differs from it only in case: beside case
// twins (T.ITB and t.itb) the backup T.bak is a file of its own, never
// t.bak.  The folder part is found as for any name.
int dos_rename_as_spelled(const char* from, const char* to);
// A second name for an existing file (a hard link); `name` must not exist
// (EEXIST).  File systems without links fail (EPERM, ENOTSUP...).  0 or -1.
int dos_link(const char* existing, const char* name);
int dos_commit(int handle); // flush to the disk (DOS 68h): 0 or -1
// Asks the system to start writing the file's changed data to the disk now,
// without waiting for it, so that a later dos_commit has less to wait for.
// A hint: nothing is reported, and it does nothing where the system has no
// such request.
void dos_start_writeback(int handle);
// Give the file behind `to` the permission bits of the file behind `from`
// (the file attributes a copy keeps), writable by its owner: 0 or -1.
int dos_copy_permissions(int from, int to);
// Makes the file behind `handle` readable and writable by its owner only
// (mode 0600): 0 or -1.
int dos_make_private(int handle);
// 1 when the handle (1 and 2 for standard output and standard error) is a
// terminal, the device DOS calls the console; else 0.
int dos_handle_is_terminal(int handle);
int dos_last_errno(); // host errno of the last failure
// 1 when both names stand for one existing file (the same inode, whatever
// the spelling), else 0.
int dos_same_file(const char* a, const char* b);

// The identity of a file, whatever name or handle reaches it.
struct DosFileId {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    bool operator==(const DosFileId&) const = default;
};
int dos_file_id(const char* name, DosFileId* id); // 0 or -1
int dos_handle_id(int handle, DosFileId* id);     // 0 or -1
// 1 when the handle's file still has the name (no other program renamed
// another file onto it), else 0.
int dos_handle_has_name(int handle, const char* name);

// Who may use a file: its permission bits, owner and group, and how many
// names (hard links) it has.
struct DosFileAccess {
    unsigned mode = 0; // the permission bits (07777)
    unsigned owner = 0;
    unsigned group = 0;
    unsigned links = 0;
};
int dos_file_access(const char* name, DosFileAccess* access); // 0 or -1
// Gives the file `name` the owner and group of `access` as far as the
// system lets this program, then its permission bits (without set-id bits
// when the owner or group could not be kept).  *ownerKept and *groupKept
// tell what was kept; 0, or -1 when the permission bits could not be set.
int dos_give_access(const char* name, const DosFileAccess& access, bool* ownerKept, bool* groupKept);
// The file a name finally stands for: where its last component is a
// symbolic link (or a chain of them), the name the last link points at,
// a relative link taken from the folder of the link; else the name
// itself.  A link that points nowhere gives the name it points at.
std::string dos_final_name(const char* name);

// The signals that end a program (SIGTERM, SIGHUP, SIGINT, SIGQUIT) held
// back while a file is replaced through a temporary one: a signal that
// arrives meanwhile takes effect at the release, once the replacement is
// whole and its temporary file gone, never halfway with the temporary
// file left in the user's folder.  Holds nest; the last release lets
// them through.
void dos_hold_ending_signals();
void dos_release_ending_signals();

// A program that holds a user's edits saves them before it ends: after
// dos_defer_ending_signals, SIGTERM, SIGHUP and SIGQUIT end nothing by
// themselves (they also wake a wait for input); dos_ending_signal tells
// the first that came (0 while none did), for the program to save and end
// at its next wait for a key.
void dos_defer_ending_signals();
int dos_ending_signal();

// Advisory lock on a whole file open for writing (fcntl): waits until no
// other program holds it.  Writers of one file serialise through it.  The
// lock belongs to the handle's open file (an open file description lock),
// so that no close of another handle of the file drops it (a replacement
// that rewrites the file in place opens and closes it).  On a file system
// without locks (ENOLCK) both calls succeed without locking.
int dos_lock(int handle);   // 0 or -1
int dos_unlock(int handle); // 0 or -1

// Holds a file for the run, as DOS's deny-all sharing did: a write lock on
// the whole file, taken without waiting on a handle of the hold's own (a
// lock of its open file description), so that no close of another handle
// of the file drops it.  While it lasts, every other hold of the file, by
// any name that reaches it and from any program (this one included), is
// refused (EAGAIN).  The hold ends with dos_release_file or with the
// program.  On a file system without locks (ENOLCK) the hold is taken
// without locking.  The file must exist and be writable.
int dos_hold_file(const char* name); // the hold, or -1
// A hold for reading alone, of a file that need not be writable: a read
// lock, taken as above.  Holds for reading share the file; a hold of
// dos_hold_file and one for reading refuse each other (EAGAIN), so that
// no program writes a file another one holds to read, and none reads one
// held by a writer.
int dos_hold_file_to_read(const char* name); // the hold, or -1
void dos_release_file(int hold);             // a hold of either kind; -1 is none

// Flushes the folder holding `name` to the disk, so that a rename in it
// survives a crash: 0 or -1.
int dos_commit_folder(const char* name);

// The host path a DOS-style name stands for: separators turned into "/",
// and each existing component resolved without regard to case (the rest
// of an ambiguous name kept as written).
std::string dos_host_path(const char* name);
// 1 when a component of the name equals several entries of its folder but
// for case and none exactly (the operations then fail with ENOTUNIQ).
int dos_name_ambiguous(const char* name);
// How many entries of the name's folder equal its last component but for
// case (the file itself included): 2 or more when it has case twins.
int dos_case_twins(const char* name);

// find-first / find-next over one directory.  The pattern's directory part
// is searched; its last component is matched with DOS wildcards ("*", "?"),
// base name and extension apart, case-insensitively.  Search attribute 0
// finds regular files only (no directories, no dot-files); any other value
// also finds directories, and dot-files are found only when the hidden bit
// (DOS_ATTR_HIDDEN) is set.  Matches come in ascending order of name, letter
// case ignored.  `name` is the matched name without its directory.
//
// Wildcards: the name and the pattern are split at their last "."; "*"
// matches any run of characters, "?" one character (or none at the end of
// a part).  A pattern without a "." matches names without an extension,
// except "*" alone, which matches every name (as "*.*" does).
enum : int { DOS_ATTR_HIDDEN = 0x02, DOS_ATTR_SYSTEM = 0x04, DOS_ATTR_DIRECTORY = 0x10, DOS_ATTR_ALL = 0x16 };
// DOS wildcard match of one name (no directory) against one pattern, as
// find-first does it.
bool dos_match_name(const char* pattern, const char* name);

struct DosFind {
    std::string name;
    uint32_t size = 0;
    bool directory = false;
    // iteration state
    std::vector<std::string> matches;
    size_t next = 0;
    std::string dir;
};
int dos_find_first(const char* pattern, int attributes, DosFind* find); // 0 or -1
int dos_find_next(DosFind* find);                                       // 0 or -1

// Current directory as the host names it ("/home/u/work"); "" on failure.
std::string dos_current_directory();

// Folder of the running program ("/usr/bin"); "" when unknown.
std::string dos_program_directory();

// Environment variable or nullptr.
const char* dos_getenv(const char* name);

struct DosDate {
    int year;
    int month;
    int day;
}; // local time
struct DosTime {
    int hour;
    int minute;
    int second;
    int hundredths;
};
DosDate dos_get_date();
DosTime dos_get_time();

// Clock value taken once at program start-up (the BIOS tick count of the
// DOS programs); seeds the temporary-name counter.
uint16_t dos_startup_clock();

// Fault injection for tests: the system calls behind the functions above go
// through this table, so a test can make a read short, a write fail, a
// rename fail and so on.  dos_reset_ops() puts the real calls back.
struct DosOps {
    long (*read)(int fd, void* buf, size_t count);
    long (*write)(int fd, const void* buf, size_t count);
    int (*close)(int fd);
    int (*unlink)(const char* path);
    int (*rename)(const char* from, const char* to);
    int (*fsync)(int fd);
    int (*open)(const char* path, int flags, int mode);
    int (*link)(const char* existing, const char* name);
    // The lock of the holds: fcntl F_OFD_SETLK with the type, F_WRLCK for
    // dos_hold_file, F_RDLCK for dos_hold_file_to_read.
    int (*holdLock)(int fd, short type);
};
DosOps* dos_ops();
void dos_reset_ops();

#endif
