// Record transfers between the record buffer and the file.  Exclusive
// tables go through a window of consecutive records (read ahead, written
// behind); shared tables read and write each record directly, so records
// other programs write are seen at once.
#include "table/security.h"
#include "table/table_internal.h"

#include "platform/dos_file.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

// The window's size: two of the 64 KB pieces the file system caches well,
// so that a walk pays the calls of a transfer once per 128 KB.
enum : size_t { WINDOW_BYTES = 131072 };

long read_direct(Table* t, int32_t n, uint8_t* plain) {
    const unsigned length = record_length(t);
    if (!seek_to(t->fileHandle, record_offset(t, n))) return 0;
    long got = dos_read(t->fileHandle, plain, length);
    if (got == static_cast<long>(length) && t->effectiveKey != 0) unscramble(plain, length, t->effectiveKey);
    return got;
}

// The slots of a window whose first record is `first`: all of them, or,
// when they reach past a multiple of WINDOW_BYTES in the file, those of the
// records that begin before the last such multiple.  A walk's windows then
// begin and end at those multiples (exactly when the record length divides
// them), and the file system caches a file written in such pieces in large
// pages: one written in windows that straddle them ends up in many small
// pieces, which makes every later read of it markedly slower.
int32_t window_span(const Table* t, int32_t first) {
    const RecordStore& s = t->store;
    const int64_t length = record_length(t);
    const int64_t start = record_offset(t, first);
    const int64_t end = (start + s.capacity * length) / WINDOW_BYTES * WINDOW_BYTES;
    if (end <= start) return s.capacity;
    return static_cast<int32_t>((end - start + length - 1) / length);
}

// Makes `first` the window's first record, with no valid slots.
void window_start(Table* t, int32_t first) {
    RecordStore& s = t->store;
    s.first = first;
    s.count = 0;
    s.span = window_span(t, first);
}

// Fills the window around record n: forward from n, or, when n lies just
// before the window (a backward walk), ending at n.
void fill_window(Table* t, int32_t n) {
    RecordStore& s = t->store;
    const unsigned length = record_length(t);
    if (s.count > 0 && n < s.first) {
        s.first = std::max<int32_t>(1, n - s.capacity + 1);
        s.count = 0;
        s.span = s.capacity;
    } else {
        window_start(t, n);
    }
    if (!seek_to(t->fileHandle, record_offset(t, s.first))) return;
    long got = dos_read(t->fileHandle, s.data.get(), static_cast<size_t>(s.span) * length);
    if (got > 0) s.count = static_cast<int32_t>(got / length);
}

} // namespace

void store_setup(Table* t) {
    RecordStore& s = t->store;
    s = RecordStore{};
    const unsigned length = record_length(t);
    if (!is_exclusive(t) || length == 0) return;
    int32_t capacity = static_cast<int32_t>(std::max<size_t>(1, WINDOW_BYTES / length));
    try {
        s.data = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(capacity) * length);
        s.capacity = capacity;
    } catch (const std::bad_alloc&) {
        // works without a window
    }
}

long store_read(Table* t, int32_t n, uint8_t* plain) {
    RecordStore& s = t->store;
    const unsigned length = record_length(t);
    if (s.capacity == 0) return read_direct(t, n, plain);
    if (!window_holds(s, n)) {
        if (store_flush(t) != 0) return -2;
        fill_window(t, n);
        if (!window_holds(s, n)) return read_direct(t, n, plain);
    }
    copy_stored(plain, store_slot(t, n), length, t->effectiveKey);
    return length;
}

int store_write_elsewhere(Table* t, int32_t n) {
    RecordStore& s = t->store;
    const unsigned length = record_length(t);
    uint8_t* plain = t->recordBuffer.data();
    if (s.capacity == 0) {
        TableLock lock(t);
        if (lock.result != 0) return -1;
        if (n == t->staleRecord) {
            t->staleRecord = 0;
            return fail(TE_WRITE);
        }
        if (t->effectiveKey != 0) scramble(plain, length, t->effectiveKey);
        bool written = seek_to(t->fileHandle, record_offset(t, n)) &&
                       dos_write(t->fileHandle, plain, length) == static_cast<long>(length);
        if (t->effectiveKey != 0) unscramble(plain, length, t->effectiveKey);
        if (!written) return fail(TE_WRITE);
        t->recordsOnDisk = std::max(t->recordsOnDisk, n);
        return 0;
    }
    // An empty window has nothing written behind.
    if (s.count > 0 && store_flush(t) != 0) return -1;
    window_start(t, n);
    store_put(t, n);
    return 0;
}

int32_t store_put_run(Table* t, int32_t n, const uint8_t* plain, int32_t count) {
    RecordStore& s = t->store;
    const unsigned length = record_length(t);
    if (!window_takes(s, n)) {
        if (s.count > 0 && store_flush(t) != 0) return -1;
        window_start(t, n);
    }
    const int32_t put = std::min(count, s.span - (n - s.first));
    uint8_t* target = store_slot(t, n);
    for (int32_t i = 0; i < put; ++i, target += length, plain += length) {
        if (t->effectiveKey != 0)
            scramble_copy(target, plain, length, t->effectiveKey);
        else
            copy_record(target, plain, length);
    }
    s.count = std::max(s.count, n - s.first + put);
    mark_dirty(s, n, static_cast<int64_t>(n) + put);
    return put;
}

int store_flush(Table* t) {
    RecordStore& s = t->store;
    if (s.dirtyFirst >= s.dirtyEnd) return 0;
    const int32_t first = static_cast<int32_t>(s.dirtyFirst), last = static_cast<int32_t>(s.dirtyEnd - 1);
    s.dirtyFirst = s.dirtyEnd = 0;
    const size_t bytes = (static_cast<size_t>(last - first) + 1) * record_length(t);
    bool written = seek_to(t->fileHandle, record_offset(t, first)) &&
                   dos_write(t->fileHandle, store_slot(t, first), bytes) == static_cast<long>(bytes);
    if (!written) {
        // The window no longer matches the file, and records that did not
        // reach it must not stay counted.  A current record still only in
        // the window is taken out of it first.
        if (t->loadPending) load_held_record(t);
        s.count = 0;
        int32_t kept = std::max(t->recordsOnDisk, first - 1);
        if (record_count(t) > kept) set_record_count(t, kept);
        return fail(TE_WRITE);
    }
    t->recordsOnDisk = std::max(t->recordsOnDisk, last);
    return 0;
}

void store_drop(Table* t) {
    t->store.count = 0;
    t->store.dirtyFirst = t->store.dirtyEnd = 0;
}
