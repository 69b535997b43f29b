// The short ways of table_goto and table_read, inline: a walk over the
// records of an exclusive table makes each record current and copies it out
// without going through the engine's way.  The engine's two functions take
// them first; a caller whose walk over many records measured a gain from
// taking them without a call (the engine's benchmark) uses table_walk_goto
// and table_walk_read.  Engine-internal: it brings in the control block.
#ifndef KOVA_TABLE_TABLE_WALK_H
#define KOVA_TABLE_TABLE_WALK_H

#include "table/table_internal.h"

#include <cstdint>

// The pending record to the caller's structure.
inline void copy_pending(const Table* t, uint8_t* out) {
    copy_stored(out, store_slot(t, t->currentRecord), record_length(t), t->effectiveKey);
}

// Record n of the window, counted by the header, made current and pending
// when nothing is to be written, which is all the engine's way would do for
// it.  A current record is needed too: the engine has then set up its
// buffer.  The tests are combined without short cuts: each would otherwise
// be a branch of its own, and on this path the branches cost more than the
// loads.  False: the engine's way must go.
inline bool walk_goto(Table* t, int32_t n, int mode) {
    if (t == nullptr) return false;
    const RecordStore& s = t->store;
    const uint32_t slot = static_cast<uint32_t>(n) - static_cast<uint32_t>(s.first);
    const bool busy = t->recordModified | t->recordDirty | t->appendPending;
    const bool held = (slot < static_cast<uint32_t>(s.count)) & (n <= record_count(t)) & (n != t->currentRecord) &
                      (t->currentRecord != 0);
    if (!((mode == GOTO_RECORD) & held & !busy & is_table_kind(t))) return false;
    t->currentRecord = n;
    t->loadPending = true;
    return true;
}

// A pending record read into a structure that is the whole record, under
// the codes of the read plan that found it whole, is one copy from the
// window (a change of kind first loads a pending record, so no kind test).
inline bool walk_read(const Table* t, void* record) {
    if (t == nullptr || !(t->loadPending & t->readPlan.wholeRecord & (t->readPlan.codes == engine().readCodes)))
        return false;
    copy_pending(t, static_cast<uint8_t*>(record));
    return true;
}

inline int table_walk_goto(TableHandle t, int32_t n) {
    return walk_goto(t, n, GOTO_RECORD) ? 0 : table_goto(t, n, GOTO_RECORD);
}
inline int table_walk_read(TableHandle t, void* record) { return walk_read(t, record) ? 0 : table_read(t, record); }

#endif
