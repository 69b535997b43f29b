// System calls that fail, for the fault hooks of the file services
// (dos_ops()): each sets errno as the host would and reports failure.
#ifndef KOVA_TESTS_FAULT_HOOKS_H
#define KOVA_TESTS_FAULT_HOOKS_H

#include <cerrno>
#include <cstddef>
#include <unistd.h>

namespace fault {

inline long stalledWrite(int, const void*, size_t) { return 0; } // a full disk
inline long failingWrite(int, const void*, size_t) {
    errno = EIO;
    return -1;
}
inline long failingRead(int, void*, size_t) {
    errno = EIO;
    return -1;
}
inline int failingFsync(int) {
    errno = EIO;
    return -1;
}
// The descriptor is gone, as after a real failed close.
inline int failingClose(int fd) {
    ::close(fd);
    errno = EIO;
    return -1;
}
inline int failingUnlink(const char*) {
    errno = EACCES;
    return -1;
}
inline int failingRename(const char*, const char*) {
    errno = EXDEV;
    return -1;
}

} // namespace fault

#endif
