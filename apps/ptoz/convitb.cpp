// convitb: an older data table becomes a table of the current format.
//
// The older table is read and checked whole (header and descriptor area),
// the converted table is made empty under the temporary name, re-opened
// with the engine, and the records are streamed across a block at a time,
// each field copied to its new place and numbers converted to doubles.
#include "convitb.h"
#include "older/file_kinds.h"

#include "older/number.h"
#include "older/old_table.h"
#include "ptoz.h"

#include "platform/dos_file.h"
#include "table/table.h"
#include "util/ascii_case.h"
#include "util/file_name.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

enum : int {
    TABLE_NAME_MAX = 8,
    // Bytes of converted records between two writeback requests: each
    // request costs processor time of its own (the file system maps and
    // submits what it finds), so they come about once per megabyte.
    WRITEBACK_BYTES = 1 << 20,
};

// The older file, closed on every way out.
struct OldFile {
    int handle = -1;
    ~OldFile() { close(); }
    void close() {
        if (handle < 0) return;
        ptoz_untrack_file(handle);
        dos_close(handle);
        handle = -1;
    }
};

void cannotOpen(const char* name) {
    std::fprintf(stderr, "convitb: cannot open input file %s\n", shown_name(name).c_str());
}

std::string tableNameOf(const char* source) {
    char base[FILE_NAME_MAX + 1];
    build_file_name(base, FILE_NAME_BASE_ONLY, source);
    std::string name(base, std::min<size_t>(std::strlen(base), TABLE_NAME_MAX));
    for (char& c : name) c = static_cast<char>(ascii_upper(static_cast<unsigned char>(c)));
    return name;
}

NewTable newDefinition(const OldTable& old, const char* source) {
    NewTable t;
    t.kindByte =
        static_cast<uint8_t>(((old.kindByte & FILE_KIND_MASK) + KIND_OFFSET) | (old.kindByte & TABLE_CUSTOM_SECURITY));
    t.scrambleKey = table_new_scramble_key(PTOZ_TEMPORARY);
    t.readCodes = old.readCodes;
    t.writeCodes = old.writeCodes;
    t.exclusiveOnly = old.exclusiveOnly;
    t.securityValue = (old.kindByte & TABLE_CUSTOM_SECURITY) ? old.security : 0;
    std::memcpy(t.updateDate, old.updateDate, sizeof t.updateDate);
    for (size_t i = 0; i < sizeof t.createDate && old.createDate[i] != '\0'; ++i) t.createDate[i] = old.createDate[i];
    t.tableName = tableNameOf(source);
    for (const OldField& f : old.fields) {
        NewField n;
        n.name = f.name;
        n.typeByte = f.typeByte;
        n.width = f.width;
        n.readCodes = f.readCodes;
        n.writeCodes = f.writeCodes;
        n.picture = f.picture;
        n.expression = f.expression;
        n.description = f.description;
        t.fields.push_back(std::move(n));
    }
    return t;
}

// How a record is carried across: stored fields in field order, packed
// from offset 0; neighbouring fields copied unchanged are merged into one
// run, numbers are converted one by one.
struct CopyStep {
    uint32_t from;
    uint32_t to;
    uint32_t length;
    bool number;
};

// True when the steps write every byte of a converted record of `length`
// bytes, so that it need not be cleared first.
bool coversRecord(const std::vector<CopyStep>& plan, uint32_t length) {
    uint32_t covered = 0;
    for (const CopyStep& step : plan) {
        if (step.to != covered) return false;
        covered += step.length;
    }
    return covered == length;
}

std::vector<CopyStep> copyPlan(const OldTable& old) {
    std::vector<CopyStep> plan;
    uint32_t at = 0;
    for (const OldField& f : old.fields) {
        if (f.isVirtual()) continue;
        if (f.isNumber()) {
            plan.push_back({f.offset, at, OLD_NUMBER_SIZE, true});
        } else if (!plan.empty() && !plan.back().number && plan.back().from + plan.back().length == f.offset &&
                   plan.back().to + plan.back().length == at) {
            plan.back().length += f.width;
        } else if (f.width > 0) {
            plan.push_back({f.offset, at, f.width, false});
        }
        at += f.width;
    }
    return plan;
}

// Limits of the converted table: record length and descriptor area must
// fit their 16-bit header words.
bool fitsNewFormat(const OldTable& old) {
    uint32_t recordLength = 0;
    uint32_t area = 2 + static_cast<uint32_t>(old.fieldCount) * (26 + 36);
    for (const OldField& f : old.fields) {
        if (!f.isVirtual()) recordLength += f.width;
        if (!f.picture.empty()) area += static_cast<uint32_t>(f.picture.size()) + 1;
        if (f.isVirtual()) area += static_cast<uint32_t>(f.expression.size()) + 1;
    }
    // Records of no bytes (every field virtual) the engine refuses to
    // count: such a table with records would convert into one no program
    // opens.
    if (recordLength == 0 && old.recordCount > 0) return false;
    return recordLength <= 0xFFFF && 158 + area <= 0xFFFF;
}

// True when every step leaves its bytes where they are: the converted
// record is the older one with its numbers converted in place.
bool keepsLayout(const std::vector<CopyStep>& plan, uint32_t oldLength, uint32_t newLength) {
    if (oldLength != newLength || !coversRecord(plan, newLength)) return false;
    return std::all_of(plan.begin(), plan.end(), [](const CopyStep& step) { return step.from == step.to; });
}

void convertNumbersInPlace(const std::vector<CopyStep>& plan, uint8_t* record) {
    for (const CopyStep& step : plan)
        if (step.number) convert_number(record + step.to, record + step.to);
}

void fillRecord(const std::vector<CopyStep>& plan, const uint8_t* from, uint8_t* to) {
    for (const CopyStep& step : plan) {
        if (step.number)
            convert_number(from + step.from, to + step.to);
        else
            std::memcpy(to + step.to, from + step.from, step.length);
    }
}

// The `count` older records at `run` converted: in place when the layout
// is kept, else field by field into `converted`.  The converted records.
const uint8_t* convertRun(const std::vector<CopyStep>& plan, uint8_t* run, uint32_t count, uint32_t oldLength,
                          uint32_t newLength, bool inPlace, bool covered, std::vector<uint8_t>& converted) {
    if (inPlace) {
        for (uint32_t i = 0; i < count; ++i) convertNumbersInPlace(plan, run + static_cast<size_t>(i) * oldLength);
        return run;
    }
    converted.resize(static_cast<size_t>(count) * newLength);
    if (!covered) std::fill(converted.begin(), converted.end(), 0);
    for (uint32_t i = 0; i < count; ++i)
        fillRecord(plan, run + static_cast<size_t>(i) * oldLength,
                   converted.data() + static_cast<size_t>(i) * newLength);
    return converted.data();
}

void engineFailure(const char* name) {
    int code = table_error(0);
    print_message(code == 0 ? TE_WRITE : code, name);
}

// A handle of the converted file for the writeback requests, closed on
// every way out (-1: none could be had; the requests are then left out).
struct Writeback {
    int handle;
    explicit Writeback(const char* name) : handle(dos_open(name, DOS_READ)) {}
    ~Writeback() {
        if (handle >= 0) dos_close(handle);
    }
    Writeback(const Writeback&) = delete;
    Writeback& operator=(const Writeback&) = delete;
};

// The records appended so far written to the file, and the disk asked to
// start on them.
bool startWriteback(TableHandle table, const Writeback& writeback) {
    if (writeback.handle < 0) return true;
    if (table_flush(table) != 0) return false;
    dos_start_writeback(writeback.handle);
    return true;
}

// Streams every record of the older table into the open converted table.
bool copyRecords(int handle, const OldTable& old, TableHandle table) {
    const char* temporary = ptoz_temporary();
    OldRecordReader reader(handle, old);
    const std::vector<CopyStep> plan = copyPlan(old);
    // The converter writes the records of the table it has just made, so a
    // read-only table (write codes empty) is copied as well.
    TableInfo info{};
    if (table_info(table, &info) != 0) {
        engineFailure(temporary);
        return false;
    }
    // The converted records go on their way to the disk while the copy goes
    // on: the sync before the replacement then waits for the last ones only.
    Writeback writeback(temporary);
    std::vector<uint8_t> converted;
    const bool covered = coversRecord(plan, info.recordLength);
    // Records of the same layout are converted where they were read.
    const bool inPlace = keepsLayout(plan, old.recordLength, info.recordLength);
    // The records go across a block read at a time.
    size_t unrequested = 0; // bytes appended since the last writeback request
    for (uint32_t n = 1, got = 0; n <= old.recordCount; n += got) {
        uint8_t* run = reader.records(n, old.recordCount - n + 1, &got);
        if (run == nullptr) {
            print_message(TE_READ, old.tableName.c_str());
            return false;
        }
        const uint8_t* records =
            convertRun(plan, run, got, old.recordLength, info.recordLength, inPlace, covered, converted);
        if (table_append_records(table, records, static_cast<int32_t>(got)) != 0) {
            engineFailure(temporary);
            return false;
        }
        unrequested += static_cast<size_t>(got) * info.recordLength;
        if (unrequested >= WRITEBACK_BYTES) {
            unrequested = 0;
            if (!startWriteback(table, writeback)) {
                engineFailure(temporary);
                return false;
            }
        }
    }
    if (table_flush(table) != 0) {
        engineFailure(temporary);
        return false;
    }
    return true;
}

// The converted table, closed, reaches the disk before it replaces the
// source.
bool syncConverted(const char* temporary) {
    int handle = dos_open(temporary, DOS_READ);
    if (handle < 0) return false;
    bool synced = dos_commit(handle) == 0;
    return dos_close(handle) == 0 && synced;
}

// Creates the converted table as a new temporary file in the source's
// folder, with the source's permission bits (a password file readable only
// by its owner stays so from the start), re-opens it and copies the
// records; closes and syncs it.  On failure the temporary file is deleted.
bool writeConverted(int handle, const OldTable& old, const char* source) {
    int out = ptoz_create_temporary(source);
    const char* temporary = ptoz_temporary();
    if (out < 0) {
        std::fprintf(stderr, "convitb: cannot create output file %s\n", shown_name(temporary).c_str());
        return false;
    }
    dos_copy_permissions(handle, out);
    const bool created = table_create_new_in(out, temporary, newDefinition(old, source)) == 0;
    if (dos_close(out) != 0 || !created) {
        std::fprintf(stderr, "convitb: cannot create output file %s\n", shown_name(temporary).c_str());
        dos_delete(temporary);
        return false;
    }
    // The re-open runs with the older table's own codes (empty sets
    // included), so a table that grants them nothing is refused.
    access_set_codes(old.readCodes, old.writeCodes);
    if (old.kindByte & TABLE_CUSTOM_SECURITY) table_set_security_value(old.security);
    int kind = (old.kindByte & FILE_KIND_MASK) + KIND_OFFSET;
    TableHandle table = table_open(kind, temporary, TABLE_READWRITE, 1);
    if (table == nullptr) {
        engineFailure(nullptr);
        cannotOpen(temporary);
        dos_delete(temporary);
        return false;
    }
    if (!copyRecords(handle, old, table)) {
        table_discard(table);
        dos_delete(temporary);
        return false;
    }
    table_set_update_date(table, old.updateDate);
    // A header that did not reach the file would leave a table without its
    // records: that is a failed conversion, not a complete one.
    if (table_close_undated(table) != 0 || !syncConverted(temporary)) {
        print_message(TE_WRITE, temporary);
        dos_delete(temporary);
        return false;
    }
    return true;
}

int convertTable(const char* name, int kind) {
    char source[FILE_NAME_MAX + 1];
    build_file_name(source, FILE_NAME_DEFAULT_EXTENSION, name, "itb");
    OldFile file;
    file.handle = dos_open(source, DOS_READ);
    if (file.handle < 0) {
        cannotOpen(source);
        return -1;
    }
    ptoz_track_file(file.handle);
    OldTable old;
    // The kind is checked again right before the conversion: the file may
    // have changed since the driver looked at it, and converting a
    // converted table would replace the backup of its older form.
    if (read_old_table(file.handle, &old) != 0 || (old.kindByte & FILE_KIND_MASK) != kind || !fitsNewFormat(old)) {
        cannotOpen(source);
        return -1;
    }
    if (!writeConverted(file.handle, old, source)) return -1;
    file.close();
    if (replace_source(source) != 0) return -1;
    rename_password_file(source);
    return 0;
}

} // namespace

int convitb(const char* name, int kind) {
    try {
        return convertTable(name, kind);
    } catch (const std::bad_alloc&) {
        ptoz_fatal(TE_NO_MEMORY);
    }
}
