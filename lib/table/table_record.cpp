// Record access: positioning, the record write and load, reading and
// appending records, field values, flushing.
#include "table/table_internal.h"
#include "table/table_walk.h"

#include "platform/dos_file.h"

#include <algorithm>
#include <cstring>

namespace {

bool is_table_type(int type) { return type >= FIELD_NUMBER && type <= FIELD_STRING; }
bool aligned_type(int type) { return type == FIELD_NUMBER || type == FIELD_NUMBER2; }

void set_current(Table* t, int32_t n) {
    t->loadPending = false;
    t->staleRecord = 0;
    t->currentRecord = n;
    t->currentRecordData = t->recordBuffer.data();
}

} // namespace

void load_held_record(Table* t) {
    t->loadPending = false;
    uint8_t* buffer = t->recordBuffer.data();
    if (store_read_held(t, t->currentRecord, buffer)) return;
    // The window moved on (it does not while the record is current): read
    // the record again.
    if (store_read(t, t->currentRecord, buffer) != static_cast<long>(record_length(t)))
        std::memset(buffer, 0, record_length(t));
}

void drop_current(Table* t) {
    t->loadPending = false;
    t->currentRecord = 0;
    t->currentRecordData = nullptr;
}

// Writes the current record when it changed.  A new record is counted only
// once it has been written, so a failed write never leaves the header
// counting a record that is not in the file.
int record_write_changed(Table* t) {
    current_bytes(t);
    if (t->recordModified) {
        t->recordModified = false;
        t->recordDirty = true;
        t->tableChanged = true;
    }
    if (!t->recordDirty) return 0;
    t->recordDirty = false;
    if (!t->appendPending) return store_write(t, t->currentRecord);

    t->appendPending = false;
    // A shared table's new record goes after the last one another program
    // wrote: the count is read, the record and the count written, under
    // the lock.
    TableLock lock(t);
    if (lock.result != 0) return -1;
    if (header_refresh(t) != 0) return -1;
    const int32_t count = record_count(t);
    if (count == RECORD_COUNT_MAX) return fail(TE_TABLE_FULL);
    if (is_cut_short(t)) return fail(TE_READ); // the record would leave a gap
    set_current(t, count + 1);
    if (store_write(t, count + 1) != 0) return -1;
    set_record_count(t, count + 1);
    t->headerDirty = true;
    if (t->sharedMode) return header_write(t);
    return 0;
}

int record_load(Table* t, int32_t n) {
    t->loadPending = false;
    if (header_refresh(t) != 0) return -1;
    if (n < 1 || static_cast<int64_t>(n) > static_cast<int64_t>(record_count(t)) + 1) {
        drop_current(t);
        return n == 0 ? 0 : fail(TE_READ);
    }
    set_current(t, n);
    if (window_holds(t->store, n)) {
        t->loadPending = true;
        return 0;
    }
    const unsigned length = record_length(t);
    long got = store_read(t, n, t->recordBuffer.data());
    if (got == -2) {
        drop_current(t);
        return -1;
    }
    if (got != static_cast<long>(length)) {
        if (header_refresh(t) != 0) {
            drop_current(t);
            return -1;
        }
        if (n > record_count(t)) { // the slot of a new record
            std::memset(t->recordBuffer.data(), 0, length);
            return 0;
        }
        drop_current(t);
        return fail(TE_READ);
    }
    return 0;
}

// The engine's way: the current record written when it changed, the target
// loaded.  Apart from the short way, which then needs no registers saved.
[[gnu::noinline]] static int goto_any(TableHandle t, int32_t n, int mode) {
    if (!table_kind_ok(t)) return -1;
    if (header_refresh(t) != 0) return -1;
    const int32_t c = counted_records(t);
    const int32_t k = t->currentRecord;
    if (n < 0) return 1;
    int32_t target;
    switch (mode) {
    case GOTO_FORWARD:
        if (n > c - k) return 1;
        target = k + n;
        break;
    case GOTO_FROM_END:
        if (n > c) return 1;
        target = c - n;
        break;
    case GOTO_BACK:
        if (n > k) return 1;
        target = k - n;
        break;
    default:
        if (n > c) return 1;
        target = n;
        break;
    }
    if (target == k) return 0;
    int written = record_write(t);
    int loaded = record_load(t, target);
    return (written != 0 || loaded != 0) ? -1 : 0;
}

int table_goto(TableHandle t, int32_t n, int mode) { return walk_goto(t, n, mode) ? 0 : goto_any(t, n, mode); }

int release_with(Table* t, int (*writeHeader)(Table*)) {
    int result = record_write(t);
    if (table_goto(t, 0, GOTO_RECORD) < 0) result = -1;
    if (store_flush(t) != 0) result = -1;
    if ((t->headerDirty || t->tableChanged) && writeHeader(t) != 0) result = -1;
    return result;
}

int table_release(TableHandle t) {
    if (!table_kind_ok(t)) return -1;
    return release_with(t, header_and_descriptor_write);
}

// The walk of table_read and table_append, done once per set of codes:
// stored fields in descriptor order, types 1 and 3 at even structure
// offsets, the fields the codes may read (or write) copied, adjacent copies
// merged.
static void build_plan(Table* t, ReadPlan& plan, uint16_t codes, bool writing) {
    plan.runs.clear();
    plan.fields = 0;
    plan.badType = false;
    size_t p = 0, e = 0;
    for (const TableField& f : t->fields) {
        if (f.typeByte & FIELD_VIRTUAL) continue;
        const int type = f.typeByte & FIELD_TYPE_MASK;
        if (aligned_type(type)) e = (e + 1) & ~static_cast<size_t>(1);
        if (!is_table_type(type)) {
            plan.badType = true;
        } else if (codes & (writing ? f.writeCodes : f.readCodes)) {
            ++plan.fields;
            CopyRun* last = plan.runs.empty() ? nullptr : &plan.runs.back();
            if (last != nullptr && last->recordPos + last->length == p && last->structPos + last->length == e)
                last->length += f.width;
            else
                plan.runs.push_back({static_cast<uint32_t>(p), static_cast<uint32_t>(e), f.width});
        }
        p += f.width;
        e += f.width;
    }
    plan.codes = codes;
    plan.built = true;
    plan.wholeRecord = !plan.badType && plan.runs.size() == 1 && plan.runs[0].recordPos == 0 &&
                       plan.runs[0].structPos == 0 && plan.runs[0].length == record_length(t);
}

// The engine's way of table_read: the record through the read plan of the
// current codes, built when they change.  A pending record read into a
// structure that is the whole record goes straight from the window, and the
// short way takes it from then on.  Apart from the short way, which then
// needs no registers saved.
[[gnu::noinline]] static int read_through_plan(TableHandle t, uint8_t* out) {
    if (!table_kind_ok(t)) return -1;
    if (t->currentRecordData == nullptr) return fail(TE_NO_CURRENT);
    const uint16_t codes = engine().readCodes;
    if (!t->readPlan.built || t->readPlan.codes != codes) build_plan(t, t->readPlan, codes, false);
    const ReadPlan& plan = t->readPlan;
    if (t->loadPending && plan.wholeRecord) {
        copy_pending(t, out);
    } else {
        const uint8_t* bytes = current_bytes(t);
        for (const CopyRun& run : plan.runs) std::memcpy(out + run.structPos, bytes + run.recordPos, run.length);
    }
    if (plan.fields == 0) return fail(TE_ACCESS_DENIED);
    if (plan.badType) return fail(TE_UNRECOGNIZED_TYPE);
    return 0;
}

int table_read(TableHandle t, void* record) {
    return walk_read(t, record) ? 0 : read_through_plan(t, static_cast<uint8_t*>(record));
}

// The start of an append: the current record written, the slot of a new
// record made current and pending.  The access test is left out only for a
// table its writer made itself.  A table cut short takes no new record: it
// would go after the last one counted, leaving a gap in the file.
static int begin_append(Table* t, bool testAccess) {
    if (t->recordModified && record_write(t) != 0) return -1;
    if (header_refresh(t) != 0) return -1;
    if (testAccess && !(engine().writeCodes & table_write_codes(t))) return fail(TE_ACCESS_DENIED);
    if (counted_records(t) == RECORD_COUNT_MAX) return fail(TE_TABLE_FULL);
    if (is_cut_short(t)) return fail(TE_READ);
    if (record_write(t) != 0) return -1;
    set_current(t, record_count(t) + 1);
    t->appendPending = true;
    return 0;
}

int table_append_copy(TableHandle t, const uint8_t* bytes) {
    if (!table_kind_ok(t)) return -1;
    if (begin_append(t, false) != 0) return -1;
    // A table without stored fields has records of no bytes, which the
    // caller may hand over as a null pointer.
    if (record_length(t) > 0) std::memcpy(t->recordBuffer.data(), bytes, record_length(t));
    t->recordModified = true;
    return 0;
}

// A table without a window (a shared one) takes the records one by one the
// engine's way.  An exclusive one's current record is written, then each
// run of records the window takes goes into it at once, after the checks
// of an append (the record limit, a table cut short); the current record
// is taken out of the window before a run moves it on.
int table_append_records(TableHandle t, const uint8_t* records, int32_t count) {
    if (!table_kind_ok(t)) return -1;
    if (count <= 0) return 0;
    const size_t length = record_length(t);
    if (t->store.capacity == 0) {
        for (int32_t i = 0; i < count; ++i)
            if (table_append_copy(t, records + i * length) != 0 || record_write(t) != 0) return -1;
        return 0;
    }
    if (record_write(t) != 0) return -1;
    while (count > 0) {
        current_bytes(t);
        const int32_t held = record_count(t);
        if (held == RECORD_COUNT_MAX) return fail(TE_TABLE_FULL);
        if (is_cut_short(t)) return fail(TE_READ);
        const int32_t put = store_put_run(t, held + 1, records, std::min(count, RECORD_COUNT_MAX - held));
        if (put < 0) return -1;
        set_record_count(t, held + put);
        t->headerDirty = true;
        t->tableChanged = true;
        records += put * length;
        count -= put;
        // The last record appended is current, still only in the window.
        set_current(t, held + put);
        t->loadPending = true;
    }
    return 0;
}

// The short way of an append that follows an append to an exclusive table
// with a structure that is the whole record: the pending new record goes
// into the window, which takes it as it stands, and the structure becomes
// the next one.  It is taken only where the engine's way would do just
// that: neither record reaches the record limit and the write plan is the
// whole record under the user's codes, the ones the append before it was
// let through with (a pending record stands for an append that was; the
// table was not cut short then and its codes do not change).  A shared
// table has no window that takes a record.  False: the engine's way must go.
static bool append_after_append(Table* t, const void* record) {
    const int32_t count = record_count(t);
    const bool whole = t->writePlan.wholeRecord & (t->writePlan.codes == engine().writeCodes) & (record != nullptr);
    if (!(t->appendPending & whole & (count < RECORD_COUNT_MAX - 1) & is_table_kind(t)) ||
        !window_takes(t->store, count + 1))
        return false;
    t->recordModified = false;
    t->appendPending = false;
    t->tableChanged = true;
    store_put(t, count + 1);
    set_record_count(t, count + 1);
    t->headerDirty = true;
    set_current(t, count + 2);
    t->appendPending = true;
    copy_record(t->recordBuffer.data(), static_cast<const uint8_t*>(record), record_length(t));
    t->recordModified = true;
    return true;
}

int table_append(TableHandle t, const void* record) {
    if (t != nullptr && append_after_append(t, record)) return 0;
    if (!table_kind_ok(t)) return -1;
    if (begin_append(t, true) != 0) return -1;

    // The new record: zero bytes, and the writable fields from the structure
    // (a structure that is the whole record leaves nothing to clear).
    uint8_t* target = t->recordBuffer.data();
    const uint16_t codes = engine().writeCodes;
    if (!t->writePlan.built || t->writePlan.codes != codes) build_plan(t, t->writePlan, codes, true);
    if (record == nullptr || !t->writePlan.wholeRecord) std::memset(target, 0, record_length(t));
    const auto* in = static_cast<const uint8_t*>(record);
    if (record != nullptr && t->writePlan.wholeRecord) {
        copy_record(target, in, record_length(t));
    } else if (record != nullptr) {
        for (const CopyRun& run : t->writePlan.runs)
            std::memcpy(target + run.recordPos, in + run.structPos, run.length);
    }
    t->recordModified = true;
    return t->writePlan.badType ? fail(TE_UNRECOGNIZED_TYPE) : 0;
}

int table_get_field(TableHandle t, const char* name, void* dest) {
    if (!table_kind_ok(t)) return -1;
    if (t->currentRecordData == nullptr) return fail(TE_NO_CURRENT);
    const TableField* f = table_find_field(t, name);
    if (f == nullptr) return -1;
    if (!(engine().readCodes & f->readCodes)) return fail(TE_ACCESS_DENIED);
    // A virtual field has no bytes in the record (its offset is that of its
    // expression), so there is nothing to copy.
    if (f->typeByte & FIELD_VIRTUAL) return fail(TE_VIRTUAL_FIELD);
    if (!is_table_type(f->typeByte & FIELD_TYPE_MASK)) return fail(TE_UNRECOGNIZED_TYPE);
    std::memcpy(dest, current_bytes(t) + f->offset, f->width);
    return 0;
}

int table_put_field(TableHandle t, const char* name, const void* source) {
    if (!table_kind_ok(t)) return -1;
    if (t->currentRecordData == nullptr) return fail(TE_NO_CURRENT);
    const TableField* f = table_find_field(t, name);
    if (f == nullptr) return -1;
    if (f->typeByte & FIELD_VIRTUAL) return fail(TE_VIRTUAL_FIELD);
    if (!(engine().writeCodes & f->writeCodes)) return fail(TE_ACCESS_DENIED);
    uint8_t* target = current_bytes(t) + f->offset;
    const auto* in = static_cast<const uint8_t*>(source);
    switch (f->typeByte & FIELD_TYPE_MASK) {
    case FIELD_NUMBER:
    case FIELD_NUMBER2: std::memcpy(target, in, f->width); break;
    case FIELD_LOGICAL:
        if (f->width > 0) target[0] = (in[0] | in[1]) != 0 ? 1 : 0;
        break;
    case FIELD_STRING: {
        size_t n = 0;
        while (n + 1 < f->width && in[n] != 0) ++n;
        std::memcpy(target, in, n);
        std::memset(target + n, 0, f->width - n);
        break;
    }
    default: return fail(TE_UNRECOGNIZED_TYPE);
    }
    t->recordModified = true;
    return 0;
}

int table_flush(TableHandle t) {
    if (!table_kind_ok(t)) return -1;
    int result = 0;
    if ((t->recordModified || t->recordDirty) && record_write(t) != 0) result = -1;
    if (store_flush(t) != 0) result = -1;
    return result;
}

int table_commit(TableHandle t) {
    if (!table_kind_ok(t)) return -1;
    int result = 0;
    if (record_write(t) != 0) result = -1;
    if (store_flush(t) != 0) result = -1;
    if ((t->headerDirty || t->tableChanged) && header_and_descriptor_write(t) != 0) result = -1;
    if (dos_commit(t->fileHandle) != 0) result = fail(TE_WRITE);
    return result;
}

uint8_t* table_record_data(TableHandle t) {
    if (!table_kind_ok(t)) return nullptr;
    if (t->currentRecordData == nullptr) {
        fail(TE_NO_CURRENT);
        return nullptr;
    }
    return current_bytes(t);
}

int table_set_record_modified(TableHandle t) {
    if (!table_kind_ok(t)) return -1;
    if (t->currentRecordData == nullptr) return fail(TE_NO_CURRENT);
    current_bytes(t);
    t->recordModified = true;
    return 0;
}

int32_t table_current_record(TableHandle t) {
    if (!table_kind_ok(t)) return -1;
    return t->currentRecord;
}
