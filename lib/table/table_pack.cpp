// Empty copies of a table and packing (rewriting a table without its
// deleted records).
#include "table/table_internal.h"

#include "platform/dos_file.h"
#include "util/file_ops.h"

#include <string>
#include <vector>

namespace {

// The pack and the readers agree on which records are live: a record is
// deleted when its first byte, the "#MARK" field, is not 0.  A table whose
// "#MARK" is anything but a stored one-byte field at the record's start
// would have the pack drop records the readers take as live (or keep ones
// they pass over), so it is not packed: error 3 without the field, 48 for
// one of another shape.
int check_mark_field(Table* t) {
    const TableField* mark = table_find_field(t, "#MARK");
    if (mark == nullptr) return -1;
    if ((mark->typeByte & FIELD_VIRTUAL) != 0 || mark->offset != 0 || mark->width != 1) return fail(TE_FILE_TYPE);
    return 0;
}

// Copies the live records of `t` into `temp`.  0 or -1.
int copy_live_records(Table* t, Table* temp) {
    uint8_t markValue = 0;
    if (header_refresh(t) != 0) return -1;
    const int32_t count = counted_records(t);
    const unsigned length = record_length(t);
    for (int32_t n = 1; n <= count; ++n) {
        if (table_goto(t, n, GOTO_RECORD) != 0) return -1;
        if (table_get_field(t, "#MARK", &markValue) != 0) return -1;
        if (markValue != 0) continue;
        if (table_append(temp, nullptr) != 0) return -1;
        const uint8_t* bytes = current_bytes(t);
        std::copy(bytes, bytes + length, temp->recordBuffer.begin());
        temp->recordModified = true;
    }
    return 0;
}

// Writes the last record, the header and the descriptor area.
int finish_table(Table* t) {
    t->headerDirty = true;
    if (table_goto(t, 0, GOTO_RECORD) != 0) return -1;
    return header_and_descriptor_write(t);
}

int abandon_pack(Table* t, Table* temp, const std::string& tempName, int32_t remembered) {
    const int error = engine().error;
    bool cleaned = close_and_free(temp);
    if (dos_delete(tempName.c_str()) != 0) cleaned = false;
    table_goto(t, remembered, GOTO_RECORD);
    table_unlock(t);
    engine().error = cleaned ? error : TE_WRITE;
    return -1;
}

// The header and descriptor area of `t` with no records, written to the
// open file `handle`: true when all of it was written.
bool write_like(Table* t, int handle) {
    // The copy is as private as the table (a password file stays private,
    // also while a pack writes it).
    dos_copy_permissions(t->fileHandle, handle);
    std::vector<uint8_t> block(t->header, t->header + HEADER_SIZE);
    put4(block.data() + HDR_RECORD_COUNT, 0);
    block[HDR_KIND] = t->kindByte;
    std::vector<uint8_t> area = stored_descriptors(t);
    block.insert(block.end(), area.begin(), area.end());
    return dos_write(handle, block.data(), block.size()) == static_cast<long>(block.size());
}

// The empty copy, made with create-new as a temporary file in the table's
// own folder (so that putting it in place is one rename), opened as a
// table.  Null with the error set, nothing left behind.
Table* make_copy(Table* t, std::string* tempName) {
    int handle = create_temporary_file(t->hostName.c_str(), "ztmp", tempName);
    if (handle < 0) {
        fail(TE_CANNOT_OPEN);
        return nullptr;
    }
    bool written = write_like(t, handle);
    if (dos_close(handle) != 0) written = false;
    Table* temp = written ? table_open(t->kindByte, tempName->c_str(), TABLE_READWRITE, 1) : nullptr;
    if (!written) fail(TE_WRITE);
    if (temp == nullptr) dos_delete(tempName->c_str());
    return temp;
}

// The packed copy reaches the disk (table_commit) before replace_file puts
// it onto the table's name; until then the table's file stays as it is.
// On success the table's header takes the copy's count, update count and
// date; on failure the copy is deleted and the table's header in memory
// still describes its file.  The copy's block is freed either way.
bool put_copy_in_place(Table* t, Table* temp, const std::string& tempName) {
    bool failed = table_commit(temp) != 0;
    uint8_t copyHeader[HEADER_SIZE];
    std::copy(temp->header, temp->header + HEADER_SIZE, copyHeader);
    if (!close_and_free(temp)) failed = true;
    ReplaceResult replaced;
    if (failed || replace_file(t->hostName.c_str(), tempName.c_str(), nullptr, &replaced) != 0) {
        dos_delete(tempName.c_str());
        return false;
    }
    engine().packNotKept = replace_file_not_kept(replaced);
    auto take = [&](size_t at, size_t width) { std::copy(copyHeader + at, copyHeader + at + width, t->header + at); };
    take(HDR_RECORD_COUNT, 4);
    take(HDR_UPDATE_COUNT, 2);
    take(HDR_UPDATE_DATE, DATE_SIZE);
    t->recordsOnDisk = record_count(t);
    return true;
}

} // namespace

int table_create_like(TableHandle t, const char* path) {
    if (!table_kind_ok(t)) return -1;
    int handle = dos_create(path);
    if (handle < 0) return fail(TE_CANNOT_OPEN);
    bool written = write_like(t, handle);
    bool closed = dos_close(handle) == 0;
    if (!written || !closed) {
        dos_delete(path);
        return fail(TE_WRITE);
    }
    return 0;
}

// The table's file stays locked from the first record read until the
// packed copy has its name, so no other program's write falls between; the
// lock goes with the replaced file's handle, and a writer that waited for
// it finds the new file under the name (table_lock).
const char* table_pack_not_kept() { return engine().packNotKept; }

int table_pack(TableHandle t) {
    engine().packNotKept = nullptr;
    if (!table_kind_ok(t)) return -1;
    if (check_mark_field(t) != 0) return -1;
    if (table_lock(t) != 0) return -1;
    std::string tempName;
    Table* temp = make_copy(t, &tempName);
    if (temp == nullptr) {
        table_unlock(t);
        return -1;
    }
    const int32_t remembered = t->currentRecord;
    if (copy_live_records(t, temp) != 0 || finish_table(temp) != 0 || finish_table(t) != 0)
        return abandon_pack(t, temp, tempName, remembered);

    const bool placed = put_copy_in_place(t, temp, tempName);
    store_drop(t);
    drop_current(t);
    if (!placed) {
        table_unlock(t);
        fail(TE_WRITE);
        return -2;
    }
    t->lockDepth = 0; // the lock goes with the handle of the replaced file
    dos_close(t->fileHandle);
    t->fileHandle = dos_open(t->hostName.c_str(), DOS_READWRITE);
    if (t->fileHandle < 0) {
        close_and_free(t);
        fail(TE_CANNOT_OPEN);
        return -3;
    }
    return 0;
}
