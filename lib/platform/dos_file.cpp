// File handles: open, create, read, write, seek, close, delete, rename.
// A DOS handle is the host file descriptor.  The system calls go through
// the DosOps table so that tests can make them fail.
#include "platform/dos_file.h"
#include "platform/dos_internal.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

long realRead(int fd, void* buf, size_t count) { return ::read(fd, buf, count); }
long realWrite(int fd, const void* buf, size_t count) { return ::write(fd, buf, count); }
int realClose(int fd) { return ::close(fd); }
int realUnlink(const char* path) { return ::unlink(path); }
int realRename(const char* from, const char* to) { return ::rename(from, to); }
int realFsync(int fd) { return ::fsync(fd); }
int realOpen(const char* path, int flags, int mode) { return ::open(path, flags, mode); }
int realLink(const char* existing, const char* name) { return ::link(existing, name); }
int realHoldLock(int fd, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0; // the whole file, however long it grows
    return ::fcntl(fd, F_OFD_SETLK, &lock);
}

DosOps realOps() {
    return DosOps{realRead, realWrite, realClose, realUnlink, realRename, realFsync, realOpen, realLink, realHoldLock};
}

// A file-size limit is a write error like a full disk, reported by the
// write that meets it, not a signal that ends the program with its changes
// unsaved.  Set before main, in every program that uses these services.
const bool sizeLimitIsAWriteError = [] {
    std::signal(SIGXFSZ, SIG_IGN);
    return true;
}();

// The host path of `name`: 0, or -1 with the reason (ENOTUNIQ when the
// name does not say which of several files differing only in case it
// means: such a name is never taken for one of them).
int hostPath(const char* name, std::string* path) {
    if (name == nullptr) return dos_fail(EINVAL);
    if (!dos_resolve(name, path)) return dos_fail(ENOTUNIQ);
    if (path->empty()) return dos_fail(ENOENT);
    return 0;
}

int openHost(const char* name, int flags, mode_t mode = 0666) {
    std::string path;
    if (hostPath(name, &path) != 0) return -1;
    int fd;
    // Opened without waiting, so that a pipe nobody writes is refused
    // below instead of blocking the open.
    do {
        fd = dos_state().ops.open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return dos_fail(errno);
    // DOS opens files only: a directory is no file, nor is a pipe or a
    // device (reading one could wait or go on for ever).
    struct stat st;
    int refused = 0;
    if (::fstat(fd, &st) != 0)
        refused = errno;
    else if (S_ISDIR(st.st_mode))
        refused = EISDIR;
    else if (!S_ISREG(st.st_mode))
        refused = EACCES;
    if (refused != 0) {
        ::close(fd);
        return dos_fail(refused);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace

DosFileState& dos_state() {
    static DosFileState state{realOps(), 0};
    return state;
}

void dos_hold_ending_signals() {
    DosFileState& state = dos_state();
    if (state.signalHolds++ > 0) return;
    sigset_t ending;
    sigemptyset(&ending);
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaddset(&ending, sig);
    sigprocmask(SIG_BLOCK, &ending, &state.heldMask);
}

void dos_release_ending_signals() {
    DosFileState& state = dos_state();
    if (state.signalHolds == 0 || --state.signalHolds > 0) return;
    sigprocmask(SIG_SETMASK, &state.heldMask, nullptr);
}

namespace {

volatile sig_atomic_t endingSignal = 0;

void noteEndingSignal(int sig) {
    if (endingSignal == 0) endingSignal = sig;
}

} // namespace

void dos_defer_ending_signals() {
    endingSignal = 0;
    struct sigaction note {};
    note.sa_handler = noteEndingSignal;
    sigemptyset(&note.sa_mask);
    note.sa_flags = 0; // a wait for input returns (EINTR) and looks again
    for (int sig : {SIGTERM, SIGHUP, SIGQUIT}) sigaction(sig, &note, nullptr);
}

int dos_ending_signal() { return endingSignal; }

int dos_fail(int err) {
    dos_state().lastErrno = err;
    return -1;
}

DosOps* dos_ops() { return &dos_state().ops; }
void dos_reset_ops() { dos_state().ops = realOps(); }
int dos_last_errno() { return dos_state().lastErrno; }

int dos_open(const char* name, int mode) {
    int flags;
    switch (mode) {
    case DOS_READ: flags = O_RDONLY; break;
    case DOS_WRITE: flags = O_WRONLY; break;
    case DOS_READWRITE: flags = O_RDWR; break;
    default: return dos_fail(EINVAL);
    }
    return openHost(name, flags);
}

int dos_create(const char* name) { return openHost(name, O_RDWR | O_CREAT | O_TRUNC); }

// Never through a link: O_EXCL refuses any existing name, a link included.
int dos_create_new(const char* name) { return openHost(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW); }

int dos_create_new_private(const char* name) {
    return openHost(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, S_IRUSR | S_IWUSR);
}

// Reads until `count` bytes, the end of the file or an error: a short
// transfer is not the end.  Bytes already read are returned even when a
// later read fails.
long dos_read(int handle, void* buf, size_t count) {
    char* p = static_cast<char*>(buf);
    size_t done = 0;
    while (done < count) {
        long n = dos_state().ops.read(handle, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            if (done > 0) {
                dos_state().lastErrno = err;
                break;
            }
            return dos_fail(err);
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<long>(done);
}

// Writes all `count` bytes or fails: a write that stops short is retried
// for the rest, and one that makes no progress is a full disk.
long dos_write(int handle, const void* buf, size_t count) {
    const char* p = static_cast<const char*>(buf);
    size_t done = 0;
    while (done < count) {
        long n = dos_state().ops.write(handle, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return dos_fail(errno);
        }
        if (n == 0) return dos_fail(ENOSPC);
        done += static_cast<size_t>(n);
    }
    return static_cast<long>(done);
}

long dos_seek(int handle, long offset, int origin) {
    int whence;
    switch (origin) {
    case DOS_SEEK_SET: whence = SEEK_SET; break;
    case DOS_SEEK_CUR: whence = SEEK_CUR; break;
    case DOS_SEEK_END: whence = SEEK_END; break;
    default: return dos_fail(EINVAL);
    }
    off_t pos = ::lseek(handle, static_cast<off_t>(offset), whence);
    if (pos < 0) return dos_fail(errno);
    return static_cast<long>(pos);
}

// The descriptor is gone after close even when it reports an error, so
// EINTR is not retried (that could close a descriptor opened meanwhile).
int dos_close(int handle) {
    if (dos_state().ops.close(handle) != 0) return dos_fail(errno);
    return 0;
}

void dos_start_writeback(int handle) {
#if defined(__linux__)
    (void)sync_file_range(handle, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
    (void)handle;
#endif
}

int dos_commit(int handle) {
    int rc;
    do {
        rc = dos_state().ops.fsync(handle);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // Pipes and some special files cannot be flushed; that is no failure.
        if (errno == EINVAL || errno == EROFS) return 0;
        return dos_fail(errno);
    }
    return 0;
}

int dos_copy_permissions(int from, int to) {
    struct stat st;
    if (::fstat(from, &st) != 0) return dos_fail(errno);
    // A copy is made to be worked on: its owner may always write it, and
    // set-id bits are not passed on.
    if (::fchmod(to, (st.st_mode & 0777) | S_IWUSR) != 0) return dos_fail(errno);
    return 0;
}

int dos_make_private(int handle) {
    if (::fchmod(handle, S_IRUSR | S_IWUSR) != 0) return dos_fail(errno);
    return 0;
}

int dos_handle_is_terminal(int handle) { return ::isatty(handle) == 1 ? 1 : 0; }

int dos_delete(const char* name) {
    std::string path;
    if (hostPath(name, &path) != 0) return -1;
    if (dos_state().ops.unlink(path.c_str()) != 0) return dos_fail(errno);
    return 0;
}

int dos_rename(const char* from, const char* to) {
    std::string source, target;
    if (hostPath(from, &source) != 0 || hostPath(to, &target) != 0) return -1;
    if (dos_state().ops.rename(source.c_str(), target.c_str()) != 0) return dos_fail(errno);
    return 0;
}

int dos_rename_as_spelled(const char* from, const char* to) {
    if (to == nullptr) return dos_fail(EINVAL);
    std::string given = to;
    const size_t cut = given.find_last_of("/\\");
    const std::string last = given.substr(cut == std::string::npos ? 0 : cut + 1);
    given.resize(given.size() - last.size());
    std::string source, folder;
    if (hostPath(from, &source) != 0) return -1;
    if (last.empty() || !dos_resolve(given.c_str(), &folder)) return dos_fail(last.empty() ? ENOENT : ENOTUNIQ);
    if (dos_state().ops.rename(source.c_str(), (folder + last).c_str()) != 0) return dos_fail(errno);
    return 0;
}

int dos_same_file(const char* a, const char* b) {
    DosFileId first, second;
    if (dos_file_id(a, &first) != 0 || dos_file_id(b, &second) != 0) return 0;
    return first == second ? 1 : 0;
}

int dos_link(const char* existing, const char* name) {
    std::string source, target;
    if (hostPath(existing, &source) != 0 || hostPath(name, &target) != 0) return -1;
    if (dos_state().ops.link(source.c_str(), target.c_str()) != 0) return dos_fail(errno);
    return 0;
}

namespace {

DosFileId idOf(const struct stat& st) {
    return DosFileId{static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
}

int setLock(int handle, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0; // the whole file, however long it grows
    int rc;
    do {
        rc = ::fcntl(handle, F_OFD_SETLKW, &lock);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0 && errno != ENOLCK) return dos_fail(errno);
    return 0;
}

// The status of the file a name reaches: 0, or -1 with the error kept.
int statOf(const char* name, struct stat* st) {
    std::string path;
    if (hostPath(name, &path) != 0) return -1;
    return ::stat(path.c_str(), st) == 0 ? 0 : dos_fail(errno);
}

} // namespace

int dos_file_id(const char* name, DosFileId* id) {
    if (id == nullptr) return dos_fail(EINVAL);
    struct stat st;
    if (statOf(name, &st) != 0) return -1;
    *id = idOf(st);
    return 0;
}

int dos_handle_id(int handle, DosFileId* id) {
    if (id == nullptr) return dos_fail(EINVAL);
    struct stat st;
    if (::fstat(handle, &st) != 0) return dos_fail(errno);
    *id = idOf(st);
    return 0;
}

int dos_handle_has_name(int handle, const char* name) {
    DosFileId byHandle, byName;
    if (dos_handle_id(handle, &byHandle) != 0 || dos_file_id(name, &byName) != 0) return 0;
    return byHandle == byName ? 1 : 0;
}

int dos_file_access(const char* name, DosFileAccess* access) {
    if (access == nullptr) return dos_fail(EINVAL);
    struct stat st;
    if (statOf(name, &st) != 0) return -1;
    access->mode = st.st_mode & 07777;
    access->owner = st.st_uid;
    access->group = st.st_gid;
    access->links = static_cast<unsigned>(st.st_nlink);
    return 0;
}

int dos_give_access(const char* name, const DosFileAccess& access, bool* ownerKept, bool* groupKept) {
    std::string path;
    if (hostPath(name, &path) != 0) return -1;
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return dos_fail(errno);
    struct stat st;
    int rc = ::fstat(fd, &st);
    // Owner and group together where the system allows it, else the group
    // alone (a member of the file's group may give it that group).
    if (rc == 0 && (st.st_uid != access.owner || st.st_gid != access.group) &&
        ::fchown(fd, access.owner, access.group) != 0)
        (void)::fchown(fd, static_cast<uid_t>(-1), access.group);
    if (rc == 0) rc = ::fstat(fd, &st);
    const bool owner = rc == 0 && st.st_uid == access.owner;
    const bool group = rc == 0 && st.st_gid == access.group;
    if (ownerKept != nullptr) *ownerKept = owner;
    if (groupKept != nullptr) *groupKept = group;
    const unsigned mode = owner && group ? access.mode : access.mode & 0777;
    if (rc == 0) rc = ::fchmod(fd, static_cast<mode_t>(mode));
    int err = errno;
    ::close(fd);
    return rc == 0 ? 0 : dos_fail(err);
}

std::string dos_final_name(const char* name) {
    std::string path;
    if (hostPath(name, &path) != 0) return name != nullptr ? name : "";
    bool followed = false;
    // As the system does, a chain of more links than it follows ends.
    for (int depth = 0; depth < 40; ++depth, followed = true) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<size_t>(n) >= target.size()) break;
        target.resize(static_cast<size_t>(n));
        size_t slash = path.rfind('/');
        path = target[0] == '/' || slash == std::string::npos ? target : path.substr(0, slash + 1) + target;
    }
    return followed ? path : std::string(name);
}

int dos_lock(int handle) { return setLock(handle, F_WRLCK); }
int dos_unlock(int handle) { return setLock(handle, F_UNLCK); }

namespace {

// A hold through a handle of the mode, with a lock of the type.
int holdFile(const char* name, int mode, short type) {
    int hold = dos_open(name, mode);
    if (hold < 0) return -1;
    int rc;
    do {
        rc = dos_state().ops.holdLock(hold, type);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0 || errno == ENOLCK) return hold;
    // Another holder: EAGAIN or EACCES, as the system reports it.
    int err = errno == EACCES ? EAGAIN : errno;
    ::close(hold);
    return dos_fail(err);
}

} // namespace

int dos_hold_file(const char* name) { return holdFile(name, DOS_READWRITE, F_WRLCK); }
int dos_hold_file_to_read(const char* name) { return holdFile(name, DOS_READ, F_RDLCK); }

void dos_release_file(int hold) {
    if (hold >= 0) ::close(hold);
}

int dos_commit_folder(const char* name) {
    std::string path;
    if (hostPath(name, &path) != 0) return -1;
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return dos_fail(errno);
    int rc = dos_commit(fd);
    ::close(fd);
    return rc;
}
