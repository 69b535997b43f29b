// The engine's private view: the table control block, the process-wide
// engine state and the helpers the operation files share.
#ifndef KOVA_TABLE_TABLE_INTERNAL_H
#define KOVA_TABLE_TABLE_INTERNAL_H

#include "table/table.h"
#include "table/table_format.h"

#include "table/security.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Records of an exclusive table pass through a window of consecutive
// records held as stored on disk (scrambled): reads fill it ahead, writes
// land in it and reach the file when the window moves on or the table is
// released, flushed or closed.  Shared tables bypass it.  This is the one
// description of the window: the short way of table_goto reads it too.
struct RecordStore {
    // capacity * recordLength bytes, not cleared: only the `count` valid
    // slots are ever read.
    std::unique_ptr<uint8_t[]> data;
    int32_t capacity = 0;   // records; 0: no window (shared mode)
    int32_t first = 0;      // record number of the first slot
    int32_t count = 0;      // valid slots: as read from the file or written since
    int32_t span = 0;       // slots in use from `first` (window_span)
    int64_t dirtyFirst = 0; // dirty records [dirtyFirst, dirtyEnd), wide
    int64_t dirtyEnd = 0;   // enough to end after record 2^31 - 1
};

// Whether the window holds record n.
inline bool window_holds(const RecordStore& s, int32_t n) {
    return s.count > 0 && n >= s.first && n - s.first < s.count;
}

// table_read's copy plan for one set of read codes: runs of bytes that go
// from the record to the caller's structure unchanged.
struct CopyRun {
    uint32_t recordPos;
    uint32_t structPos;
    uint32_t length;
};
struct ReadPlan {
    bool built = false;
    uint16_t codes = 0;
    std::vector<CopyRun> runs;
    int fields = 0;       // fields copied
    bool badType = false; // a stored field of a type outside 1-4
    // One run, the whole record to the whole structure, every type known:
    // table_read then copies the record as it is.
    bool wholeRecord = false;
};
// The same for table_append's structure: the fields the user may write
// (all other record bytes are zero).
using WritePlan = ReadPlan;

// The current user's codes start as 'A'.
struct EngineState {
    int error = 0;
    uint16_t readCodes = 1;
    uint16_t writeCodes = 1;
    uint16_t securityValue = 0;
    std::vector<Table*> listed;
    const char* packNotKept = nullptr; // table_pack_not_kept
};
extern EngineState engineState;
inline EngineState& engine() { return engineState; }

struct Table {
    int32_t currentRecord = 0;
    // The current record still lies only in the record window (which does
    // not move while it does): it is copied out when something needs it,
    // so a plain table_read copies it once.
    bool loadPending = false;
    // The current record has something to write: a goto then takes the
    // engine's way, which writes it.
    bool recordModified = false;
    bool recordDirty = false;
    bool appendPending = false;
    uint8_t effectiveKey = 0; // 0: stored in plain
    uint8_t kindByte = 0;
    bool sharedMode = false;
    uint8_t openMode = 0; // bit 1: exclusive
    std::string fileName;
    // The file's name as the host spells it, resolved once at open: the
    // pack and the lock reach the file by it, never a file whose name
    // differs from it only in case.
    std::string hostName;
    std::vector<uint8_t> recordBuffer;    // current record, unscrambled
    std::vector<uint8_t> descriptors;     // area unscrambled, offsets as stored
    std::vector<TableField> fields;       // descriptors with references resolved
    std::vector<int32_t> descriptionAt;   // per field: slot offset in the area, -1 none
    uint8_t* currentRecordData = nullptr; // recordBuffer's data, null with no current record
    size_t fieldCursor = 0;
    int fileHandle = -1;
    bool tableChanged = false;
    bool headerDirty = false;
    char tableName[9] = {};
    uint8_t header[HEADER_SIZE] = {};
    uint8_t headerAsRead[HEADER_SIZE] = {}; // for the undated close
    bool listed = false;
    RecordStore store;
    int32_t recordsOnDisk = 0; // records known to be in the file
    // The records wholly in the file when the open found fewer than the
    // count (a table cut short), -1 otherwise.  An exclusive table's file
    // stays so: nothing is appended to it.
    int32_t recordsInFile = -1;
    ReadPlan readPlan;
    WritePlan writePlan;
    int lockDepth = 0; // table_lock calls not yet undone
    // A record made current in a file that another program's pack has
    // since replaced: its number stands for another record now, so a
    // change to it is not written (error 10).
    int32_t staleRecord = 0;
};

// Control block members besides the variable parts, counted against the
// 64 KB limit of a block.
enum : size_t { CONTROL_BLOCK_FIXED = 256, CONTROL_BLOCK_LIMIT = 65536 };
enum : int32_t { RECORD_COUNT_MAX = 0x7FFFFFFF };

// Sets the engine error code and returns -1.
int fail(int code);
// Handle kinds the dispatch knows besides the tables' (no program of the
// system makes them): an operation on them fails without setting the error.
enum : int { HANDLE_KIND_RESERVED_4 = 4, HANDLE_KIND_RESERVED_25 = 25 };

// Kind dispatch: true for a table kind; otherwise false, with error 48
// except for the two reserved kinds, which leave the code alone.
bool table_kind_check(const Table* table);
inline bool is_table_kind(const Table* table) {
    if (table == nullptr) return false;
    int kind = table->kindByte & TABLE_KIND_MASK;
    return kind == TABLE_KIND_GENERAL || kind == TABLE_KIND_PASSWORD || kind == TABLE_KIND_DICTIONARY;
}
inline bool table_kind_ok(const Table* table) { return is_table_kind(table) || table_kind_check(table); }

// Header fields of the in-memory copy.
inline int32_t record_count(const Table* t) { return static_cast<int32_t>(get4(t->header + HDR_RECORD_COUNT)); }
inline void set_record_count(Table* t, int32_t n) { put4(t->header + HDR_RECORD_COUNT, static_cast<uint32_t>(n)); }
inline unsigned record_length(const Table* t) { return get2(t->header + HDR_RECORD_LENGTH); }
inline unsigned descriptor_length(const Table* t) { return get2(t->header + HDR_DESCRIPTOR_LENGTH); }
inline uint16_t table_read_codes(const Table* t) { return static_cast<uint16_t>(get2(t->header + HDR_READ_CODES)); }
inline uint16_t table_write_codes(const Table* t) { return static_cast<uint16_t>(get2(t->header + HDR_WRITE_CODES)); }
inline bool is_exclusive(const Table* t) { return (t->openMode & 2) != 0; }
// Counted records: the header's count and a pending new record.  Another
// program may have filled a shared table meanwhile; the count then stays at
// the limit (the pending record is refused with error 27 when written).
inline int32_t counted_records(const Table* t) {
    const int32_t count = record_count(t);
    return count + (t->appendPending && count < RECORD_COUNT_MAX ? 1 : 0);
}
// Data offset = headerBlocks x blockSize (0 counting as 128), modulo 65536.
inline unsigned data_offset(const Table* t) {
    unsigned block = get2(t->header + HDR_BLOCK_SIZE);
    if (block == 0) block = DEFAULT_BLOCK_SIZE;
    return (get2(t->header + HDR_HEADER_BLOCKS) * block) & 0xFFFFu;
}
inline int64_t record_offset(const Table* t, int32_t n) {
    return static_cast<int64_t>(data_offset(t)) + static_cast<int64_t>(n - 1) * record_length(t);
}

// Positions the file (dos_read and dos_write make whole transfers).
bool seek_to(int handle, int64_t offset);

// The counted records that lie wholly in the file `handle` (0 when its
// size cannot be had); it leaves the file positioned at its end.
int32_t whole_records(const Table* t, int handle);
// The counted records that can be read: all of them, or those in the file
// of a table cut short.  A shared table's file is measured, as another
// program may have changed it; an exclusive one's file lags behind the
// record window, so the open's finding stands.
// Inline: every append asks it.
inline int32_t records_in_file(const Table* t) {
    if (t->sharedMode) return whole_records(t, t->fileHandle);
    return t->recordsInFile >= 0 ? t->recordsInFile : record_count(t);
}
inline bool is_cut_short(const Table* t) { return records_in_file(t) < record_count(t); }

// The advisory lock on the table's file (table_lock.cpp), held by shared-
// mode appends and counted header writes and by the pack; calls nest.  A
// shared table whose name another program's pack has given to a new file
// is first opened again under that name (`reopened` then true, so a
// record position taken from the old file is no longer valid).  0 or -1
// (error 10).
int table_lock(Table* t, bool* reopened = nullptr);
void table_unlock(Table* t);
// Holds the lock of a shared table for a scope (an exclusive table's
// writes take none: its program has the file to itself).
struct TableLock {
    Table* table;
    bool reopened = false;
    int result;
    explicit TableLock(Table* t) : table(t), result(t->sharedMode ? table_lock(t, &reopened) : 0) {}
    ~TableLock() {
        if (result == 0 && table->sharedMode) table_unlock(table);
    }
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;
};

// Today's date as a file stores it: MM/DD/YY, NUL-padded to 10 bytes.
void today_date(uint8_t out[DATE_SIZE]);

// Descriptor area: check and resolve (0 or an error code), and the stored
// form for writing (references back to offsets, scrambled, security bytes).
int resolve_descriptors(Table* t);
std::vector<uint8_t> stored_descriptors(const Table* t);

// A record's bytes copied in 16-byte pieces, 64 bytes at a time, the last
// piece ending at the record's end (it may overlap the one before): the
// caller reads its fields right after, and a load inside a 16-byte store is
// served from it at once, where the library copy's wider stores can hold
// such a load up.
inline void copy_record(uint8_t* out, const uint8_t* in, size_t length) {
    if (length >= 64) {
        for (size_t i = 0; i + 64 < length; i += 64) std::memcpy(out + i, in + i, 64);
        std::memcpy(out + length - 64, in + length - 64, 64);
    } else if (length >= 16) {
        for (size_t i = 0; i + 16 < length; i += 16) std::memcpy(out + i, in + i, 16);
        std::memcpy(out + length - 16, in + length - 16, 16);
    } else {
        std::memcpy(out, in, length);
    }
}

// A record's stored bytes, unscrambled with effective key `key` (0: stored
// in plain), to `out`.
inline void copy_stored(uint8_t* out, const uint8_t* stored, size_t length, uint8_t key) {
    if (key != 0)
        unscramble_copy(out, stored, length, key);
    else
        copy_record(out, stored, length);
}

// Record store (table_store.cpp).
void store_setup(Table* t);
// The window's stored bytes of record n (it must hold it).
inline uint8_t* store_slot(const Table* t, int32_t n) {
    return t->store.data.get() + static_cast<size_t>(n - t->store.first) * record_length(t);
}
// store_read: bytes of record n read into `plain` (unscrambled when whole);
// -2 when written-behind records could not be written first (error 10).
long store_read(Table* t, int32_t n, uint8_t* plain);
// The window's copy of record n, when it holds it.
inline bool store_read_held(const Table* t, int32_t n, uint8_t* plain) {
    if (!window_holds(t->store, n)) return false;
    copy_stored(plain, store_slot(t, n), record_length(t), t->effectiveKey);
    return true;
}
// Whether a write of record n lands in the window as it stands: a record
// it holds, or the one after its last, within its span.
inline bool window_takes(const RecordStore& s, int32_t n) {
    return s.count > 0 && n >= s.first && n - s.first <= s.count && n - s.first < s.span;
}
// Records [first, end) of the window written since it was filled.
inline void mark_dirty(RecordStore& s, int32_t first, int64_t end) {
    if (s.dirtyFirst == s.dirtyEnd) {
        s.dirtyFirst = first;
        s.dirtyEnd = end;
    } else {
        s.dirtyFirst = std::min<int64_t>(s.dirtyFirst, first);
        s.dirtyEnd = std::max(s.dirtyEnd, end);
    }
}
// recordBuffer into the window's slot of record n, which it takes.
inline void store_put(Table* t, int32_t n) {
    RecordStore& s = t->store;
    const unsigned length = record_length(t);
    uint8_t* target = store_slot(t, n);
    if (t->effectiveKey != 0)
        scramble_copy(target, t->recordBuffer.data(), length, t->effectiveKey);
    else
        copy_record(target, t->recordBuffer.data(), length);
    if (n - s.first == s.count) ++s.count;
    mark_dirty(s, n, static_cast<int64_t>(n) + 1);
}
// A write the window does not take as it stands: a shared table's, written
// to the file, or one that moves the window on.
int store_write_elsewhere(Table* t, int32_t n);
// Writes recordBuffer as record n: 0 or -1 (error 10).
inline int store_write(Table* t, int32_t n) {
    if (!window_takes(t->store, n)) return store_write_elsewhere(t, n);
    store_put(t, n);
    return 0;
}
// Up to `count` plain records from `plain` into the window as records n
// on (n the record after the last), moving the window on first when it
// does not take record n: the number of records put, or -1 (error 10)
// when the records written behind could not be written.
int32_t store_put_run(Table* t, int32_t n, const uint8_t* plain, int32_t count);
int store_flush(Table* t); // 0 or -1 (error 10)
void store_drop(Table* t);

// Brings a current record that is still only in the window into
// recordBuffer.  Every use of recordBuffer's current record goes after it.
void load_held_record(Table* t);
inline uint8_t* current_bytes(Table* t) {
    if (t->loadPending) load_held_record(t);
    return t->recordBuffer.data();
}

// Records (table_record.cpp).  The record write does nothing unless the
// current record changed.
int record_write_changed(Table* t);
inline int record_write(Table* t) { return (t->recordModified || t->recordDirty) ? record_write_changed(t) : 0; }
int record_load(Table* t, int32_t n);
void drop_current(Table* t);
// The release: the current record written and dropped, written-behind
// records flushed, then the header by `writeHeader` when it changed.
int release_with(Table* t, int (*writeHeader)(Table*));

// Header (table_header.cpp).  The refresh reads the file in shared mode
// only.
int header_refresh_shared(Table* t);
inline int header_refresh(Table* t) { return t->sharedMode ? header_refresh_shared(t) : 0; }
int header_write(Table* t);
int header_and_descriptor_write(Table* t);
int header_write_undated(Table* t);

// Frees a block: closes the file (false when that failed) and deletes it.
bool close_and_free(Table* t);
// The closing operations: `finish` (skipped for a handle of a kind that is
// not a table, which is only freed, result -1), then the block freed; a
// failed close of the file is error 10.
int close_with(Table* t, int (*finish)(Table*));

#endif
