// The header: refresh from the file in shared mode, the header write after
// a new record in shared mode, and the header and descriptor write.
#include "table/table_internal.h"

#include "platform/dos_file.h"

#include <cstring>
#include <vector>

namespace {

void raise_update_count(Table* t) {
    put2(t->header + HDR_UPDATE_COUNT, (get2(t->header + HDR_UPDATE_COUNT) + 1) & 0xFFFFu);
}

int write_at_start(Table* t, const uint8_t* bytes, size_t count) {
    if (!seek_to(t->fileHandle, 0) || dos_write(t->fileHandle, bytes, count) != static_cast<long>(count))
        return fail(TE_WRITE);
    return 0;
}

// Header bytes followed by the stored descriptor area, written as one block.
int write_header_block(Table* t, const uint8_t* header) {
    std::vector<uint8_t> block(header, header + HEADER_SIZE);
    std::vector<uint8_t> area = stored_descriptors(t);
    block.insert(block.end(), area.begin(), area.end());
    return write_at_start(t, block.data(), block.size());
}

// Common start of both header and descriptor writes: written-behind records
// go first (so the header never counts a record not in the file), then the
// shared-mode refresh and the update count.
int prepare_header_write(Table* t, bool* flushed) {
    *flushed = store_flush(t) == 0;
    if (header_refresh(t) != 0) return -1;
    if (t->tableChanged) {
        t->tableChanged = false;
        raise_update_count(t);
    }
    t->headerDirty = false;
    t->header[HDR_KIND] = t->kindByte;
    return 0;
}

} // namespace

int header_refresh_shared(Table* t) {
    uint8_t scratch[HEADER_SIZE];
    if (!seek_to(t->fileHandle, 0) || dos_read(t->fileHandle, scratch, HEADER_SIZE) != static_cast<long>(HEADER_SIZE))
        return fail(TE_READ);
    std::memcpy(t->header + HDR_RECORD_COUNT, scratch + HDR_RECORD_COUNT, 4);
    std::memcpy(t->header + HDR_UPDATE_COUNT, scratch + HDR_UPDATE_COUNT, 2);
    std::memcpy(t->header + HDR_UPDATE_DATE, scratch + HDR_UPDATE_DATE, DATE_SIZE);
    return 0;
}

int header_write(Table* t) {
    if (!t->headerDirty || is_exclusive(t)) return 0;
    t->headerDirty = false;
    raise_update_count(t);
    today_date(t->header + HDR_UPDATE_DATE);
    t->header[HDR_KIND] = t->kindByte;
    return write_at_start(t, t->header, HEADER_SIZE);
}

int header_and_descriptor_write(Table* t) {
    TableLock lock(t);
    if (lock.result != 0) return -1;
    bool flushed;
    if (prepare_header_write(t, &flushed) != 0) return -1;
    today_date(t->header + HDR_UPDATE_DATE);
    if (write_header_block(t, t->header) != 0) return -1;
    return flushed ? 0 : -1;
}

// The header as the file held it at open (block size and reserved bytes
// included), carrying the final record count, update count, update date
// and kind byte; no date is stamped.
int header_write_undated(Table* t) {
    TableLock lock(t);
    if (lock.result != 0) return -1;
    bool flushed;
    if (prepare_header_write(t, &flushed) != 0) return -1;
    uint8_t header[HEADER_SIZE];
    std::memcpy(header, t->headerAsRead, HEADER_SIZE);
    header[HDR_KIND] = t->kindByte;
    std::memcpy(header + HDR_RECORD_COUNT, t->header + HDR_RECORD_COUNT, 4);
    std::memcpy(header + HDR_UPDATE_COUNT, t->header + HDR_UPDATE_COUNT, 2);
    std::memcpy(header + HDR_UPDATE_DATE, t->header + HDR_UPDATE_DATE, DATE_SIZE);
    if (write_header_block(t, header) != 0) return -1;
    return flushed ? 0 : -1;
}

int table_write_header(TableHandle t) {
    if (!table_kind_ok(t)) return -1;
    t->headerDirty = true;
    return header_and_descriptor_write(t);
}
