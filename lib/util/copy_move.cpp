// copy_file and move_file.
#include "platform/dos_file.h"
#include "util/file_name.h"
#include "util/file_ops.h"

#include <cstring>
#include <string>

namespace {

enum : int { COPY_BLOCK = 1024, MODE_NEW_BASE_NO_EXTENSION = 0x84 };

// Copies every byte of `from` to `to`: true when all were written.
bool copyBytes(int from, int to) {
    char block[COPY_BLOCK];
    for (;;) {
        long n = dos_read(from, block, sizeof block);
        if (n < 0) return false;
        if (n == 0) return true;
        if (dos_write(to, block, static_cast<size_t>(n)) != n) return false;
    }
}

// Length of the folder part of a name: up to its last "/", "\" or ":".
size_t folderLength(const std::string& name) {
    size_t cut = name.find_last_of("/\\:");
    return cut == std::string::npos ? 0 : cut + 1;
}

// True when `temp` lies in the folder of `name`, as written.
bool inFolderOf(const std::string& temp, const std::string& name) {
    size_t folder = folderLength(temp);
    return folder == folderLength(name) && temp.compare(0, folder, name, 0, folder) == 0;
}

}  // namespace

// The copy is complete and on the disk before it takes the destination's
// name, and the rename replaces the old destination in one step, so a
// failure at any point leaves either the old or the new file there.
int copy_file(const char* source, const char* destination) {
    if (source == nullptr || destination == nullptr) return -1;
    int in = dos_open(source, DOS_READ);
    if (in < 0) return -1;

    char temp[FILE_NAME_MAX + 1];
    build_file_name(temp, MODE_NEW_BASE_NO_EXTENSION, destination, "fcpyXXXX");
    if (!inFolderOf(temp, destination)) {
        // The destination's folder name was too long to keep: the copy
        // would be made somewhere else.
        dos_close(in);
        return -1;
    }
    unique_temp_name(temp);  // on failure the template name itself is used

    int out = dos_create(temp);
    if (out < 0) {
        dos_close(in);
        return -1;
    }
    dos_copy_permissions(in, out);
    bool copied = copyBytes(in, out) && dos_commit(out) == 0;
    dos_close(in);
    if (dos_close(out) != 0) copied = false;
    if (!copied) {
        dos_delete(temp);
        return -1;
    }
    return dos_rename(temp, destination);
}

int move_file(const char* source, const char* destination) {
    if (source == nullptr || destination == nullptr) return -1;
    if (std::strcmp(source, destination) == 0) return 0;
    // Two spellings of one file: copying it onto itself and deleting the
    // "source" would lose it.
    if (dos_same_file(source, destination)) return 0;
    if (dos_rename(source, destination) == 0) return 0;
    if (copy_file(source, destination) != 0) return -1;
    dos_delete(source);
    return 0;
}
