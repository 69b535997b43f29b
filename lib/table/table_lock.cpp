// The advisory lock writers of a shared table take, so that two programs
// appending to one file, or one packing it while another writes, are
// serialised.
#include "table/table_internal.h"

#include "platform/dos_file.h"

namespace {

// Another program's pack may have put a new file under the table's name
// since this one was opened: a writer that waited for the lock of the old
// file must write into the file the name now holds.
enum : int { REOPEN_TRIES = 16 };

// The file under the table's name, opened in place of the present handle
// (whose lock goes with it).  A shared table holds no window, so nothing
// written is dropped.
bool reopen_current_file(Table* t) {
    int fresh = dos_open(t->hostName.c_str(), DOS_READWRITE);
    if (fresh < 0) return false;
    dos_close(t->fileHandle);
    t->fileHandle = fresh;
    store_drop(t);
    t->staleRecord = t->appendPending ? 0 : t->currentRecord;
    return true;
}

} // namespace

int table_lock(Table* t, bool* reopened) {
    if (reopened != nullptr) *reopened = false;
    if (t->lockDepth > 0) {
        ++t->lockDepth;
        return 0;
    }
    for (int tries = 0; tries < REOPEN_TRIES; ++tries) {
        if (dos_lock(t->fileHandle) != 0) return fail(TE_WRITE);
        if (!t->sharedMode || dos_handle_has_name(t->fileHandle, t->hostName.c_str())) {
            t->lockDepth = 1;
            return 0;
        }
        dos_unlock(t->fileHandle);
        if (!reopen_current_file(t)) return fail(TE_WRITE);
        if (reopened != nullptr) *reopened = true;
    }
    return fail(TE_WRITE);
}

void table_unlock(Table* t) {
    if (t->lockDepth == 0) return;
    if (--t->lockDepth == 0) dos_unlock(t->fileHandle);
}
