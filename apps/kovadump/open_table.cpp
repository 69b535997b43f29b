// Opening a table to look at it: read-only, exclusively (the engine then
// reads records ahead in blocks), under the name the engine reads.
#include "kovadump.h"

#include "platform/dos_file.h"
#include "util/file_name.h"

#include <cstring>

namespace {

// The table kind in the file's first byte; -1 with the engine's error
// code when it cannot be read or is no table kind.
int file_table_kind(const char* path) {
    int handle = dos_open(path, DOS_READ);
    if (handle < 0) {
        table_error(TE_CANNOT_OPEN);
        return -1;
    }
    uint8_t first = 0;
    long got = dos_read(handle, &first, 1);
    dos_close(handle);
    const int kind = first & TABLE_KIND_MASK;
    if (got != 1) {
        table_error(TE_READ);
        return -1;
    }
    if (kind != TABLE_KIND_GENERAL && kind != TABLE_KIND_PASSWORD && kind != TABLE_KIND_DICTIONARY) {
        table_error(TE_FILE_TYPE);
        return -1;
    }
    return kind;
}

} // namespace

OpenFailure open_table(const char* name, OpenTable& out) {
    // The engine cuts names to 8.3: a longer one would stand for another
    // file, which must not be shown in its place.
    if (!file_name_kept_whole(name)) return OpenFailure::Name;
    const std::string path = engine_name(name);
    if (!file_name_kept_whole(path.c_str())) return OpenFailure::Name;
    // Opened as the kind it is: kind 0 would make any table's security
    // bytes the installation's security value.
    const int kind = file_table_kind(path.c_str());
    if (kind < 0) return OpenFailure::Engine;
    uint16_t security = table_security_value();
    out.table = table_open(kind, path.c_str(), TABLE_READONLY, 1);
    table_set_security_value(security);
    if (out.table == nullptr) return OpenFailure::Engine;
    out.path = path;
    return OpenFailure::None;
}

std::string open_failure_text(OpenFailure failure, const char* name) {
    switch (failure) {
    case OpenFailure::Name: return "not a DOS name (8 letters, a dot and 3): the engine would read another file";
    case OpenFailure::NoExtension: return "a table's name needs an extension: the engine reads " + engine_name(name);
    case OpenFailure::Engine: return table_error_text(table_error(0));
    case OpenFailure::None: break;
    }
    return "";
}

void close_table(OpenTable& open) {
    if (open.table != nullptr) table_discard(open.table);
    open.table = nullptr;
}

std::string cut_short_text(const TableInfo& info) {
    if (info.recordsInFile >= info.recordCount) return "";
    return std::string(table_error_text(TE_READ)) + ": cut short, " + std::to_string(info.recordsInFile) + " of " +
           std::to_string(info.recordCount) + " records in the file";
}

std::string engine_name(const char* name) {
    char path[FILE_NAME_MAX + 1];
    build_file_name(path, FILE_NAME_DEFAULT_EXTENSION, name, "itb");
    return path;
}

bool name_has_extension(const char* name) {
    char extension[FILE_NAME_MAX + 1];
    build_file_name(extension, FILE_NAME_EXTENSION_ONLY, name);
    return extension[0] != '\0';
}

const char* table_kind_name(int kind) {
    switch (kind & TABLE_KIND_MASK) {
    case TABLE_KIND_GENERAL: return "data table";
    case TABLE_KIND_PASSWORD: return "password file";
    case TABLE_KIND_DICTIONARY: return "dictionary";
    default: return "table";
    }
}
