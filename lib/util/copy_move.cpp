// copy_file and move_file.
#include "platform/dos_file.h"
#include "util/file_name.h"
#include "util/file_ops.h"

#include <cstring>

namespace {

enum : int { COPY_BLOCK = 1024 };
const char COPY_TEMPLATE[] = "fcpyXXXX";

// Length of the folder part of a name: up to its last "/", "\" or ":".
size_t folderLength(const char* name) {
    const char* cut = nullptr;
    for (const char* p = name; *p != '\0'; ++p)
        if (*p == '/' || *p == '\\' || *p == ':') cut = p;
    return cut == nullptr ? 0 : static_cast<size_t>(cut - name) + 1;
}

// The template of the temporary file: "fcpyXXXX" in the destination's
// folder, made unique.  False when the whole template does not fit a
// name: cut, it would lie in some other folder or could name a file of the
// user's.  `made` tells whether a new file of that name was created.
bool copyTempName(char* temp, const char* destination, bool& made) {
    build_file_name(temp, FILE_NAME_NEW_BASE_NO_EXTENSION, destination, COPY_TEMPLATE);
    size_t folder = folderLength(destination);
    if (std::strlen(temp) != folder + std::strlen(COPY_TEMPLATE) || std::strncmp(temp, destination, folder) != 0)
        return false;
    made = unique_temp_name(temp) != nullptr; // else the template name itself is used
    return true;
}

} // namespace

bool copy_bytes(int from, int to) {
    char block[COPY_BLOCK];
    for (;;) {
        long n = dos_read(from, block, sizeof block);
        if (n < 0) return false;
        if (n == 0) return true;
        if (dos_write(to, block, static_cast<size_t>(n)) != n) return false;
    }
}

int write_file_copy(int source, const char* temp) {
    int out = dos_create_new(temp);
    if (out < 0) return -1;
    dos_copy_permissions(source, out);
    bool copied = copy_bytes(source, out) && dos_commit(out) == 0;
    if (dos_close(out) != 0) copied = false;
    if (copied) return 0;
    dos_delete(temp);
    return -1;
}

// The copy is complete and on the disk before it takes the destination's
// name, and the rename replaces the old destination in one step, so a
// failure at any point leaves either the old or the new file there.
int copy_file(const char* source, const char* destination) {
    if (source == nullptr || destination == nullptr) return -1;
    int in = dos_open(source, DOS_READ);
    if (in < 0) return -1;
    char temp[FILE_NAME_MAX + 1];
    bool made = false;
    bool named = copyTempName(temp, destination, made);
    // The empty file unique_temp_name made goes, and the copy is made anew
    // under its name with create-new: whatever another program put there
    // meanwhile (a link to a file of the user's) is never written through.
    if (named && made) dos_delete(temp);
    bool copied = named && write_file_copy(in, temp) == 0;
    dos_close(in);
    if (!copied) return -1;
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
