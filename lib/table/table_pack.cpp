// Empty copies of a table and packing (rewriting a table without its
// deleted records).
#include "table/table_internal.h"

#include "platform/dos_file.h"
#include "util/file_name.h"
#include "util/file_ops.h"

#include <string>
#include <vector>

namespace {

// The packing's temporary file: "ztmp_tmp.$$$" in the table's own folder,
// so that putting it in place is a rename within one file system.
std::string pack_temporary_name(const Table* t) {
    char name[FILE_NAME_MAX + 1];
    temporary_name(name, "ztmp");
    const std::string& path = t->fileName;
    size_t cut = path.find_last_of("/\\:");
    std::string folder = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
    if (folder.size() + std::string(name).size() > FILE_NAME_MAX) folder.clear();
    return folder + name;
}

// Copies the live records of `t` into `temp`.  0 or -1.
int copy_live_records(Table* t, Table* temp) {
    const TableField* mark = table_find_field(t, "#MARK");
    if (mark == nullptr) return -1;
    std::vector<uint8_t> markValue(mark->width + 1u, 0);
    if (header_refresh(t) != 0) return -1;
    const int32_t count = counted_records(t);
    const unsigned length = record_length(t);
    for (int32_t n = 1; n <= count; ++n) {
        if (table_goto(t, n, GOTO_RECORD) != 0) return -1;
        if (table_get_field(t, "#MARK", markValue.data()) != 0) return -1;
        if (markValue[0] != 0) continue;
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
    engine().error = cleaned ? error : TE_WRITE;
    return -1;
}

// The packed copy reaches the disk before it takes the table's name; until
// then the table's file stays as it is.  Both files are closed.  On success
// the table's header takes the copy's count, update count and date; on
// failure the copy is deleted and the table's header in memory still
// describes its file.
bool put_copy_in_place(Table* t, Table* temp, const std::string& tempName) {
    bool failed = dos_commit(temp->fileHandle) != 0;
    if (dos_close(temp->fileHandle) != 0) failed = true;
    temp->fileHandle = -1;
    if (dos_close(t->fileHandle) != 0) failed = true;
    t->fileHandle = -1;
    if (failed || move_file(tempName.c_str(), t->fileName.c_str()) != 0) {
        dos_delete(tempName.c_str());
        return false;
    }
    auto take = [&](size_t at, size_t width) {
        std::copy(temp->header + at, temp->header + at + width, t->header + at);
    };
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
    // The copy is as private as the table (a password file stays private,
    // also while a pack writes it).
    dos_copy_permissions(t->fileHandle, handle);
    std::vector<uint8_t> block(t->header, t->header + HEADER_SIZE);
    put4(block.data() + HDR_RECORD_COUNT, 0);
    block[HDR_KIND] = t->kindByte;
    std::vector<uint8_t> area = stored_descriptors(t);
    block.insert(block.end(), area.begin(), area.end());
    bool written = write_full(handle, block.data(), block.size()) == static_cast<long>(block.size());
    bool closed = dos_close(handle) == 0;
    if (!written || !closed) {
        dos_delete(path);
        return fail(TE_WRITE);
    }
    return 0;
}

int table_pack(TableHandle t) {
    if (!table_kind_ok(t)) return -1;
    const std::string tempName = pack_temporary_name(t);
    if (table_create_like(t, tempName.c_str()) != 0) return -1;
    Table* temp = table_open(t->kindByte, tempName.c_str(), TABLE_READWRITE, 1);
    if (temp == nullptr) {
        dos_delete(tempName.c_str());
        return -1;
    }
    const int32_t remembered = t->currentRecord;
    if (copy_live_records(t, temp) != 0 || finish_table(temp) != 0 || finish_table(t) != 0)
        return abandon_pack(t, temp, tempName, remembered);

    const bool placed = put_copy_in_place(t, temp, tempName);
    close_and_free(temp);

    store_drop(t);
    drop_current(t);
    t->fileHandle = dos_open(t->fileName.c_str(), DOS_READWRITE);
    if (t->fileHandle < 0) {
        close_and_free(t);
        fail(TE_CANNOT_OPEN);
        return -3;
    }
    if (!placed) {
        fail(TE_WRITE);
        return -2;
    }
    return 0;
}
