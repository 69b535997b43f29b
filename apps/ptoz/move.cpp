// The converter's move and the replacement of a source by its converted
// form.
#include "ptoz.h"
#include "ptoz_state.h"

#include "platform/dos_file.h"
#include "util/file_name.h"
#include "util/file_ops.h"

#include <cstdio>

namespace {

enum : int {
    MODE_REPLACE_EXTENSION = 0x08,
    MODE_NEW_BASE_NO_EXTENSION = 0x84,
};

// Copies `source` to `destination` through "fcpy_tmp" in the destination's
// directory.  The copy takes the destination's name in one rename, so on
// any failure the destination is left as it was.
int copyThroughTemporary(const char* source, const char* destination) {
    int in = dos_open(source, DOS_READ);
    if (in < 0) return -1;
    char prefix[FILE_NAME_MAX + 1];
    char temp[FILE_NAME_MAX + 1];
    temporary_name(prefix, "fcpy");
    build_file_name(temp, MODE_NEW_BASE_NO_EXTENSION, destination, prefix);
    bool copied = write_file_copy(in, temp) == 0; // removes its own leftovers
    dos_close(in);
    if (!copied) return -1;
    if (dos_rename(temp, destination) == 0) return 0;
    dos_delete(temp);
    return -1;
}

} // namespace

int ptoz_move_file(const char* source, const char* destination) {
    if (dos_same_file(source, destination)) return 0;
    if (dos_rename(source, destination) == 0) return 0;
    if (copyThroughTemporary(source, destination) != 0) return -1;
    dos_delete(source);
    return 0;
}

int replace_source(const char* source) {
    char backup[FILE_NAME_MAX + 1];
    build_file_name(backup, MODE_REPLACE_EXTENSION, source, "bak");
    if (dos_same_file(source, backup)) {
        // A source whose extension already is "bak" would be its own backup,
        // and the second move would overwrite the only copy of it.
        std::fprintf(stderr,
                     "ptoz: %s cannot be backed up under its own name; "
                     "the converted file is %s\n",
                     source, PTOZ_TEMPORARY);
        ptoz_count_error();
        return -1;
    }
    ptoz_begin_replacement();
    int result = 0;
    if (ptoz_move_file(source, backup) != 0) {
        std::fprintf(stderr,
                     "ptoz: cannot rename %s to %s; %s is unchanged and "
                     "the converted file is %s\n",
                     source, backup, source, PTOZ_TEMPORARY);
        ptoz_count_error();
        result = -1;
    } else if (ptoz_move_file(PTOZ_TEMPORARY, source) != 0) {
        if (ptoz_move_file(backup, source) == 0)
            std::fprintf(stderr,
                         "ptoz: cannot rename %s to %s; %s is unchanged and "
                         "the converted file is %s\n",
                         PTOZ_TEMPORARY, source, source, PTOZ_TEMPORARY);
        else
            std::fprintf(stderr,
                         "ptoz: cannot rename %s to %s; the original is %s and "
                         "the converted file is %s\n",
                         PTOZ_TEMPORARY, source, backup, PTOZ_TEMPORARY);
        ptoz_count_error();
        result = -1;
    }
    ptoz_end_replacement();
    return result;
}
