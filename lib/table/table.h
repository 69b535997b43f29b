// The data table engine: self-describing files of fixed-length records with
// access codes per table and per field and optional scrambling.
//
// Every operation returns 0 on success and -1 on failure (null for those that
// return a handle or descriptor); positioning returns 1 when there is no such
// record.  The reason for a failure is left in the engine error code
// (table_error).  The file layout is documented in table_format.h.
#ifndef KOVA_TABLE_TABLE_H
#define KOVA_TABLE_TABLE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Table kinds (bits 0-5 of the kind byte) and kind-byte flags.
enum : int {
    TABLE_KIND_GENERAL = 17,    // data table, extension "itb"
    TABLE_KIND_PASSWORD = 19,   // the password file "zpass.igu"
    TABLE_KIND_DICTIONARY = 23, // dictionary, extension "dic"
    TABLE_KIND_MASK = 0x3F,
    TABLE_HAS_DESCRIPTIONS = 0x40,
    TABLE_CUSTOM_SECURITY = 0x80,
};

// Engine error codes: numbers of the product's message catalogue, which
// also holds the converter's own message 76.
enum : int {
    TE_UNDEFINED_NAME = 3,
    TE_READ = 9,
    TE_WRITE = 10,
    TE_TABLE_FULL = 27,
    TE_NO_MEMORY = 38,
    TE_CANNOT_OPEN = 46,
    TE_FILE_TYPE = 48,
    TE_NO_CURRENT = 49,
    TE_UNRECOGNIZED_TYPE = 56,
    TE_ACCESS_DENIED = 65,
    TE_ERROR_IN_LOAD = 76, // an inconsistent context file or template (the converter's)
    TE_VIRTUAL_FIELD = 77,
};

// Field types (bits 0-3 of typeByte) and the virtual bit.
enum : int {
    FIELD_NUMBER = 1,
    FIELD_LOGICAL = 2,
    FIELD_NUMBER2 = 3,
    FIELD_STRING = 4,
    FIELD_TYPE_MASK = 0x0F,
    FIELD_VIRTUAL = 0x80,
};

// Every access code, A to P: a table or field open to every user, or a
// user who holds them all.
enum : uint16_t { ACCESS_ALL_CODES = 0xFFFF };

// Open flags of table_open: the operating system's.
enum : int { TABLE_READONLY = 0, TABLE_READWRITE = 2 };

// table_goto modes.
enum : int { GOTO_RECORD = 0, GOTO_FORWARD = 1, GOTO_FROM_END = 2, GOTO_BACK = 3 };

struct Table; // the table control block, owned by the engine
using TableHandle = Table*;

// A field descriptor as the engine holds it after open (offsets resolved).
struct TableField {
    char name[9]; // NUL-terminated
    uint8_t typeByte;
    uint32_t offset; // stored field: offset within the record
    uint16_t width;
    uint16_t readCodes;
    uint16_t writeCodes;
    const char* picture;       // null when none
    const uint8_t* expression; // virtual field's expression code, else null
};

struct TableInfo {
    const char* fileName;
    int32_t recordCount;   // counting a pending new record
    int32_t recordsInFile; // of those, the ones wholly in the file: fewer in a table cut short
    uint16_t readableCodes;
    uint16_t writableCodes;
    uint16_t recordLength;
    uint16_t dataOffset;
    uint16_t indexCount; // always 0
    uint8_t fieldCount;
    uint8_t exclusive;
    uint8_t exclusiveOnly;
    uint8_t securityLevel; // 1 plain key, 0 scrambled under customized security, 2 scrambled
    char updateDate[10];
    char createDate[10];
    char tableName[8];
};

struct FieldInfo {
    const char* picture;
    const uint8_t* expression;
    uint16_t readableCodes;
    uint16_t writableCodes;
    uint16_t width;
    uint8_t type;         // typeByte with bits 4-6 cleared
    char name[8];         // NUL-padded, not terminated at 8 characters
    char description[35]; // NUL-padded
};

// Opening, closing, information.  A file whose header or descriptor area is
// short (error 9) or whose structure is inconsistent (error 48: lengths that
// disagree, offsets or texts outside the descriptor area, stored fields
// outside the record, a data offset inside the descriptor area, records of
// no bytes counted) is not opened; nor is a table whose control block would
// reach 64 KB (error 38).  A failed open leaves the file and the
// process-wide state as they were.  Exclusive tables keep a window of
// records in memory; every record written is in the file when
// table_release, table_flush or table_close return, and the header when
// table_release or table_close return.
//
// A table cut short (its count reaching past the file's end) opens: the
// records wholly in the file read as usual, the first one that is not is
// a read error (error 9, no current record), and an append is refused
// with error 9, so nothing is written after a gap.  table_open_whole
// refuses such a table with error 9 instead, for a program that can only
// use the table whole.
TableHandle table_open(int kind, const char* name, int flags, int exclusive);
TableHandle table_open_whole(int kind, const char* name, int flags, int exclusive);
TableHandle table_open_listed(const char* name);
int table_close(TableHandle table);
int table_close_listed(TableHandle table);
// Drops the current record's unwritten changes and a pending new record;
// records already written (also those still in the window) reach the file.
int table_discard(TableHandle table);
// The three closing operations free the block and close the file also for
// a handle of a kind that is not a table (their result is then -1).
int table_info(TableHandle table, TableInfo* info);
int table_fields(TableHandle table, FieldInfo* fields); // fieldCount records
const TableField* table_find_field(TableHandle table, const char* name);
// The descriptor of field `index` (0 to fieldCount - 1), in field order;
// null for another index.  Unlike a look-up by name it tells apart fields
// that share a name.
const TableField* table_field_at(TableHandle table, int index);

// Process-wide state.  A non-zero argument sets; 0 only reads.
int table_error(int code);
// The message catalogue's text of a TE_ number ("Access denied" for 65);
// "" for any other number.
const char* table_error_text(int code);
uint16_t access_read_codes(uint16_t codes);
uint16_t access_write_codes(uint16_t codes);
// Sets both of the current user's codes as given, empty sets included (the
// setters above take 0 as a query, so they cannot take a user's codes away).
void access_set_codes(uint16_t readCodes, uint16_t writeCodes);
uint16_t table_security_value();                   // the installation's value
uint16_t table_set_security_value(uint16_t value); // returns the previous value
// Puts the process-wide state back to its initial values (error 0, codes
// 'A', security value 0, no listed tables); for tests.
void table_reset_engine_state();

// Records and fields.  table_goto makes record n current (mode GOTO_RECORD),
// or the record n after or before the current one, or n before the end;
// table_read copies the fields the user may read into `record`, laid out as
// the caller's structure.
int table_goto(TableHandle table, int32_t n, int mode);
int table_read(TableHandle table, void* record);
int table_release(TableHandle table);
int table_append(TableHandle table, const void* record); // record may be null
// Appends a new record holding `bytes` (recordLength of them, in record
// layout) without the table's access test: for a program writing a table it
// has just made itself (the converter copying a read-only table).
int table_append_copy(TableHandle table, const uint8_t* bytes);
// Appends `count` records laid end to end at `records` as that many
// table_append_copy calls would, each record written at once: an exclusive
// table's records go into the record window a run at a time.  The last one
// appended is current (a count of 0 or less changes nothing).  0, or -1
// with the engine error set; the records appended before a failure stay
// appended.
int table_append_records(TableHandle table, const uint8_t* records, int32_t count);
int table_get_field(TableHandle table, const char* name, void* dest); // virtual field: -1, error 77
int table_put_field(TableHandle table, const char* name, const void* source);
int table_flush(TableHandle table);
// Everything written so far reaches the disk: the current record's changes
// and the record window written, the header (and descriptor area) written
// when it changed, then the file synced.  The table stays open with the
// same current record.  0, or -1 with the engine error set (10 when a write
// or the sync fails).  For a save that must survive a crash; table_close
// does not sync.
int table_commit(TableHandle table);
int table_create_like(TableHandle table, const char* path);
// Packing writes the live records (first byte, the one-byte "#MARK" field
// at the record's start, 0) into a temporary file made with create-new in
// the table's own folder ("ztmp_tmp.$$$" when free), syncs it through
// table_commit and puts it onto the table's name with replace_file; the
// table's file is not touched before that, and the table's file stays
// locked (advisory lock) throughout.  -1: abandoned, table unchanged (a
// table without "#MARK" gives error 3, one whose "#MARK" is of another
// shape or place error 48); -2: the copy could not be put in place (error
// 10), the table's file and the open table are as before; -3: the file
// could not be opened again, the handle is freed.
int table_pack(TableHandle table); // 0, -1, -2, -3
// After a table_pack that returned 0: what the packed file could not keep
// of the table's file ("owner", "group", "owner and group": the system let
// the packing user give it neither), for the program to say; null when it
// kept everything.
const char* table_pack_not_kept();

// The current record's bytes (recordLength of them, unscrambled), for callers
// that work on the record directly (marking a record deleted, copying
// records field by field); null with error 49 when there is no current
// record.  A caller that changes them calls table_set_record_modified.
uint8_t* table_record_data(TableHandle table);
int table_set_record_modified(TableHandle table);
int32_t table_current_record(TableHandle table);

// Header access for the password file's customized security: the kind byte,
// the table's own scrambleKey, the effective key in use, and the header and
// descriptor write of release.
uint8_t table_kind_byte(TableHandle table);
int table_set_kind_byte(TableHandle table, uint8_t kindByte);
uint8_t table_scramble_key(TableHandle table);
uint8_t table_effective_key(TableHandle table); // 0: stored in plain
int table_set_effective_key(TableHandle table, uint8_t key);
int table_write_header(TableHandle table); // sets headerDirty, then the release write

// Making a new, empty table from a list of field definitions, laid out as the
// converter writes it: descriptors, then for each field its picture and its
// expression code, then one 36-byte description slot per field, then the two
// security bytes; headerBlocks = ceil(headerLength / 128), blockSize 0,
// recordCount 0, the table name in reserved header bytes 44-52.
struct NewField {
    std::string name; // at most 8 characters
    uint8_t typeByte = 0;
    uint16_t width = 0;
    uint16_t readCodes = 0;
    uint16_t writeCodes = 0;
    std::string picture;             // empty: none
    std::vector<uint8_t> expression; // virtual fields: the code without its final zero
    std::string description;         // at most 35 characters
};
struct NewTable {
    uint8_t kindByte = TABLE_KIND_GENERAL;
    uint8_t scrambleKey = 0;
    uint16_t readCodes = 0;
    uint16_t writeCodes = 0;
    uint8_t exclusiveOnly = 0;
    uint16_t securityValue = 0; // stored when kindByte bit 7 is set
    char updateDate[10] = {};
    char createDate[10] = {};
    std::string tableName; // upper-case base name, at most 8 characters
    std::vector<NewField> fields;
};
// Errors: 46 the file cannot be created, 10 it cannot be written (it is
// then deleted), 48 more than 255 fields, 38 a table too large to open.
int table_create_new(const char* path, const NewTable& definition);
// The same written into the open, empty file `path` (a temporary file the
// caller made with create-new); the handle stays open.  0, or -1 (48, 38,
// or 10 when it cannot be written).
int table_create_new_in(int handle, const char* path, const NewTable& definition);

// A stored field of a new table that every access code may read and write.
NewField new_open_field(const char* name, uint8_t typeByte, uint16_t width, const char* description = "");

// The scrambleKey a new table gets: the low byte of the sum of the date and
// time parts and the character codes of `fileName`.
uint8_t table_new_scramble_key(const char* fileName);

// Today's date as a table stores it (MM/DD/YY, NUL-padded to 10 bytes),
// for the dates of a new table.
void table_today(char date[10]);

// Sets the in-memory updateDate (10 bytes as stored); the header is then
// written at the close.
int table_set_update_date(TableHandle table, const char date[10]);

// Closes like table_close but stamps no date and writes the header back as
// the file held it (blockSize and reserved bytes as read), with the final
// recordCount and updateCount.
int table_close_undated(TableHandle table);

#endif
