// Opening and closing tables.
#include "table/security.h"
#include "table/table_internal.h"

#include "platform/dos_file.h"
#include "util/ascii_case.h"
#include "util/file_name.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Reserved header bytes cleared in the in-memory copy: [first, last].
constexpr size_t kClearedRanges[][2] = {{44, 65}, {68, 70}, {76, 84}, {86, 97}, {99, 156}};

struct OpenFile {
    int handle = -1;
    ~OpenFile() {
        if (handle >= 0) dos_close(handle);
    }
    int release() {
        int h = handle;
        handle = -1;
        return h;
    }
};

bool access_granted(const uint8_t* header) {
    const EngineState& e = engine();
    return (e.readCodes & get2(header + HDR_READ_CODES)) != 0 || (e.writeCodes & get2(header + HDR_WRITE_CODES)) != 0;
}

void set_table_name(Table* t) {
    char base[FILE_NAME_MAX + 1];
    build_file_name(base, FILE_NAME_BASE_ONLY, t->fileName.c_str());
    size_t i = 0;
    for (; i < 8 && base[i] != 0; ++i)
        t->tableName[i] = static_cast<char>(ascii_upper(static_cast<unsigned char>(base[i])));
    t->tableName[i] = 0;
}

// The effective key.  Under customized security the security bytes are
// taken (in plain) before the area is unscrambled: opened as a password
// file or as any kind, the table gives the installation its security value
// (`takesSecurity`); otherwise they must be the installation's.  0 or an
// error code.
int set_effective_key(Table* t, int kind, bool* takesSecurity, uint16_t* security) {
    uint8_t key = t->header[HDR_SCRAMBLE_KEY];
    *takesSecurity = false;
    if (t->kindByte & TABLE_CUSTOM_SECURITY) {
        const size_t length = t->descriptors.size();
        if (length < SECURITY_BYTES) return TE_FILE_TYPE;
        *security = static_cast<uint16_t>(get2(t->descriptors.data() + length - SECURITY_BYTES));
        int k = kind & TABLE_KIND_MASK;
        if (k == 0 || k == TABLE_KIND_PASSWORD)
            *takesSecurity = true;
        else if (*security != engine().securityValue)
            return TE_ACCESS_DENIED;
        key = secured_key(key, *security);
    }
    t->effectiveKey = key;
    return 0;
}

// A record length of 0 with records would have every walk over them visit
// up to 2^31 records of no bytes: error 48.  A count that reaches past the
// file's end (a copy cut short, a disk that filled during an append) is
// noted, and the table opens: the records in the file read, the first one
// past its end is a read error, and nothing is appended (table_open_whole
// refuses such a table with error 9).
int count_check(Table* t, int handle, bool whole) {
    const int32_t count = record_count(t);
    if (count < 0) return TE_FILE_TYPE;
    if (count == 0) return 0;
    if (record_length(t) == 0) return TE_FILE_TYPE;
    const int32_t present = whole_records(t, handle);
    if (present == count) return 0;
    if (whole) return TE_READ;
    t->recordsInFile = present;
    return 0;
}

// The rest of the open, once the header is read and accepted: the block,
// the descriptor area read, unscrambled and checked.  Returns the block, or
// null with the error code set.
Table* load_table(const std::string& path, int kind, int mode, uint8_t* header, int handle, bool whole,
                  bool* takesSecurity, uint16_t* security) {
    const unsigned descriptorLength = get2(header + HDR_DESCRIPTOR_LENGTH);
    const unsigned recordLength = get2(header + HDR_RECORD_LENGTH);
    if (CONTROL_BLOCK_FIXED + descriptorLength + recordLength + path.size() + 1 >= CONTROL_BLOCK_LIMIT) {
        fail(TE_NO_MEMORY);
        return nullptr;
    }
    std::unique_ptr<Table> t(new (std::nothrow) Table);
    if (!t) {
        fail(TE_NO_MEMORY);
        return nullptr;
    }
    try {
        t->descriptors.resize(descriptorLength);
        t->recordBuffer.assign(recordLength + 1, 0); // never empty
        t->fileName = path;
        t->hostName = dos_host_path(path.c_str());
    } catch (const std::bad_alloc&) {
        fail(TE_NO_MEMORY);
        return nullptr;
    }
    std::memcpy(t->headerAsRead, header, HEADER_SIZE);
    if (get2(header + HDR_BLOCK_SIZE) == 0) put2(header + HDR_BLOCK_SIZE, DEFAULT_BLOCK_SIZE);
    if (dos_read(handle, t->descriptors.data(), descriptorLength) != static_cast<long>(descriptorLength)) {
        fail(TE_READ);
        return nullptr;
    }
    std::memcpy(t->header, header, HEADER_SIZE);
    for (const auto& range : kClearedRanges) std::memset(t->header + range[0], 0, range[1] - range[0] + 1);
    t->kindByte = header[HDR_KIND];
    t->sharedMode = (mode == 0);
    t->openMode = static_cast<uint8_t>(mode);
    t->fileHandle = handle;
    set_table_name(t.get());

    int error = set_effective_key(t.get(), kind, takesSecurity, security);
    if (error != 0) {
        fail(error);
        return nullptr;
    }
    if (t->effectiveKey != 0) unscramble(t->descriptors.data(), descriptorLength, t->effectiveKey);

    error = resolve_descriptors(t.get());
    if (error == 0 && data_offset(t.get()) < HEADER_SIZE + descriptorLength) error = TE_FILE_TYPE;
    if (error == 0) error = count_check(t.get(), handle, whole);
    if (error != 0) {
        fail(error);
        return nullptr;
    }
    t->recordsOnDisk = record_count(t.get());
    store_setup(t.get());
    return t.release();
}

void unlist(Table* t) {
    auto& list = engine().listed;
    list.erase(std::remove(list.begin(), list.end(), t), list.end());
}

TableHandle open_table(int kind, const char* name, int flags, int exclusive, bool whole) {
    if (name == nullptr || *name == 0) {
        fail(TE_CANNOT_OPEN);
        return nullptr;
    }
    char path[FILE_NAME_MAX + 1];
    build_file_name(path, FILE_NAME_DEFAULT_EXTENSION, name, "itb");
    int mode = exclusive ? 2 : 0;

    for (;;) {
        OpenFile file;
        file.handle = dos_open(path, flags & 3);
        if (file.handle < 0) {
            fail(TE_CANNOT_OPEN);
            return nullptr;
        }
        uint8_t header[HEADER_SIZE];
        if (dos_read(file.handle, header, HEADER_SIZE) != static_cast<long>(HEADER_SIZE)) {
            fail(TE_READ);
            return nullptr;
        }
        if (kind != 0 && (header[HDR_KIND] & TABLE_KIND_MASK) != (kind & TABLE_KIND_MASK)) {
            fail(TE_FILE_TYPE);
            return nullptr;
        }
        if (!access_granted(header)) {
            fail(TE_ACCESS_DENIED);
            return nullptr;
        }
        if (header[HDR_EXCLUSIVE_ONLY] != 0 && mode == 0) {
            mode = 2;
            continue; // closes the file and opens it again, exclusively
        }
        bool takesSecurity = false;
        uint16_t security = 0;
        Table* t = load_table(path, kind, mode, header, file.handle, whole, &takesSecurity, &security);
        if (t == nullptr) return nullptr;
        file.release();
        // The security value changes only once the open has succeeded.
        if (takesSecurity) engine().securityValue = security;
        return t;
    }
}

} // namespace

TableHandle table_open(int kind, const char* name, int flags, int exclusive) {
    return open_table(kind, name, flags, exclusive, false);
}

TableHandle table_open_whole(int kind, const char* name, int flags, int exclusive) {
    return open_table(kind, name, flags, exclusive, true);
}

TableHandle table_open_listed(const char* name) {
    Table* t = table_open(TABLE_KIND_GENERAL, name, TABLE_READWRITE, 1);
    if (t != nullptr) {
        t->listed = true;
        engine().listed.push_back(t);
    }
    return t;
}

bool close_and_free(Table* t) {
    store_drop(t);
    bool closed = dos_close(t->fileHandle) == 0;
    unlist(t);
    delete t;
    return closed;
}

int close_with(Table* t, int (*finish)(Table*)) {
    if (t == nullptr) return fail(TE_FILE_TYPE);
    if (!table_kind_ok(t)) {
        close_and_free(t);
        return -1;
    }
    int result = finish(t);
    if (!close_and_free(t)) result = fail(TE_WRITE);
    return result;
}

int table_close(TableHandle table) { return close_with(table, table_release); }

int table_close_listed(TableHandle table) { return table_close(table); }

// Records already written by a record write belong in the file; only the
// current record's unwritten changes and the header are dropped.
int table_discard(TableHandle table) { return close_with(table, store_flush); }
