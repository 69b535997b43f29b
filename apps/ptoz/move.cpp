// The conversion's temporary file and the replacement of a source by its
// converted form.
#include "ptoz.h"
#include "ptoz_state.h"

#include "util/file_name.h"
#include "util/file_ops.h"

#include <cstdio>

namespace {

// The step that failed, as the diagnostics name it: the backup is kept by
// a link (renamed onto the backup's name) or, without links, by a copy.
const char* failedStep(const ReplaceResult& r) { return r.backupCopied ? "copy" : "rename"; }

} // namespace

int ptoz_create_temporary(const char* source) {
    std::string& name = ptoz_state().temporary;
    int handle = create_temporary_file(source, "ztmp", &name);
    if (handle < 0) {
        // The name tried first, for the message.
        name = file_name_folder(source) + PTOZ_TEMPORARY;
    }
    return handle;
}

const char* ptoz_temporary() { return ptoz_state().temporary.c_str(); }

int replace_source(const char* source) {
    const char* converted = ptoz_temporary();
    char backup[FILE_NAME_MAX + 1];
    build_file_name(backup, FILE_NAME_REPLACE_EXTENSION, source, "bak");
    ptoz_begin_replacement();
    ReplaceResult r;
    const int result = replace_file(source, converted, backup, &r);
    ptoz_end_replacement();
    if (result == 0) {
        if (const char* lost = replace_file_not_kept(r))
            std::fprintf(stderr, "ptoz: %s is converted, but its %s could not be kept\n", shown_name(source).c_str(),
                         lost);
        return 0;
    }
    switch (r.step) {
    case REPLACE_NOT_KEPT:
        std::fprintf(stderr,
                     "ptoz: %s could not keep its links, owner or group; it is unchanged and the converted file is "
                     "%s\n",
                     shown_name(source).c_str(), shown_name(converted).c_str());
        break;
    case REPLACE_REFUSED:
        // A source whose extension already is "bak" would be its own backup.
        std::fprintf(stderr, "ptoz: %s cannot be backed up under its own name; the converted file is %s\n",
                     shown_name(source).c_str(), shown_name(converted).c_str());
        break;
    case REPLACE_AMBIGUOUS:
        std::fprintf(stderr,
                     "ptoz: %s or its backup name %s also names another file but for letter case; %s is "
                     "unchanged and the converted file is %s\n",
                     shown_name(source).c_str(), shown_name(backup).c_str(), shown_name(source).c_str(),
                     shown_name(converted).c_str());
        break;
    case REPLACE_BACKUP:
        std::fprintf(stderr, "ptoz: cannot %s %s to %s; %s is unchanged and the converted file is %s\n", failedStep(r),
                     shown_name(source).c_str(), shown_name(backup).c_str(), shown_name(source).c_str(),
                     shown_name(converted).c_str());
        break;
    default:
        std::fprintf(stderr, "ptoz: cannot rename %s to %s; %s is unchanged and the converted file is %s\n",
                     shown_name(converted).c_str(), shown_name(source).c_str(), shown_name(source).c_str(),
                     shown_name(converted).c_str());
        break;
    }
    ptoz_count_error();
    return -1;
}
