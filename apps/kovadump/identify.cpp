// What a file is, from its first byte and its structure, in one line:
//
//   first byte          file
//   "MZ" / "ZM"         DOS executable (28-byte header, minimum allocation
//                       at offset 10)
//   17, 19, 23 (+ bits 6 and 7)   current data table, password file, dictionary
//   20, 22              current context file, report template
//   1, 3 (+ bit 7)      older data table, password file
//   4, 6                older context file, report template
//
// Context files and templates of both generations end in a tag 0 (a
// template's is followed by its 1449-byte layout block and one byte) and
// the 16-bit sum of all bytes before it.
#include "kovadump.h"
#include "output.h"
#include "text.h"

#include "older/file_kinds.h"
#include "older/old_table.h"

#include "platform/dos_file.h"
#include "table/table_format.h"
#include "util/bytes.h"
#include "util/file_name.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

enum : size_t {
    EXE_HEADER_SIZE = 28,
    EXE_MIN_ALLOC = 10,
    SUM_SIZE = 2,
    TEMPLATE_TAIL = TEMPLATE_LAYOUT_SIZE + 1, // layout block and last byte, between tag 0 and the sum
    READ_CHUNK = 1 << 16,
};

// The file's first bytes and its size.
struct Head {
    // Bytes past `length` stay 0 and were not read from the file, so code that needs a given byte
    // tests `length` first.
    uint8_t bytes[HEADER_SIZE] = {};
    size_t length = 0; // bytes held, at most HEADER_SIZE
    long size = 0;
};

void show(const char* name, const std::string& what) {
    out_text(shown(name + std::string(": ") + what));
    out_char('\n');
}

// The line goes to standard output like any other answer, but the status returned makes the whole
// run end with 1.
int show_damaged(const char* name, const std::string& what, const std::string& reason) {
    show(name, "damaged " + what + " (" + reason + ")");
    return EXIT_NOT_SHOWN;
}

std::string plural(long count, const char* one) { return std::to_string(count) + " " + one + (count == 1 ? "" : "s"); }

// A name without an extension that names no file is the engine's name
// with the default extension "itb".
int open_for_looking(const char* name, std::string& path) {
    // `path` ends as the name last tried, which is the opened one on success. The name as given
    // goes first, so a file that really has no extension is found as itself; show_table relies on
    // seeing that in `path`.
    path = name;
    int handle = dos_open(name, DOS_READ);
    if (handle < 0 && !name_has_extension(name) && file_name_kept_whole(name)) {
        path = engine_name(name);
        handle = dos_open(path.c_str(), DOS_READ);
    }
    return handle;
}

bool read_head(int handle, Head& head) {
    long got = 0;
    // A read may deliver fewer bytes than asked, so reading goes on until the header is full, the
    // file ends (0) or an error comes (negative). A file shorter than HEADER_SIZE is no error;
    // `length` then says how much is there.
    while (head.length < HEADER_SIZE &&
           (got = dos_read(handle, head.bytes + head.length, HEADER_SIZE - head.length)) > 0)
        head.length += static_cast<size_t>(got);
    if (got < 0) return false;
    // Seeking to the end gives the size but leaves the position there, so whoever reads this
    // handle next has to seek back to 0, as check_framing and show_old_table do.
    head.size = dos_seek(handle, 0, DOS_SEEK_END);
    return head.size >= 0;
}

// Whether the file ends in the sum of the bytes before it, with its tag 0
// `tail` bytes before the sum.
enum class Framing { Sound, Short, NoEnd, BadSum, Unreadable };

// Reads the whole file once, picking up the tag and the stored sum on the way. With tail 0 and a
// size of 100, the tag is at 97 and the sum at 98 and 99; a larger tail moves only the tag forward
// in the file.
Framing check_framing(int handle, long size, size_t tail) {
    // At least two bytes, the second of them the tag, must stand before the tail and the sum. This
    // also keeps tagAt from going negative.
    if (size < static_cast<long>(2 + tail + SUM_SIZE)) return Framing::Short;
    if (dos_seek(handle, 0, DOS_SEEK_SET) != 0) return Framing::Unreadable;
    std::vector<uint8_t> chunk(READ_CHUNK);
    const long tagAt = size - static_cast<long>(SUM_SIZE + tail) - 1;
    uint16_t sum = 0;
    uint8_t tag = 0xFF, last[SUM_SIZE] = {};
    long at = 0;
    // Both loops stop at `size`, so bytes beyond the size measured in read_head are not counted.
    for (long got; at < size && (got = dos_read(handle, chunk.data(), chunk.size())) > 0; at += got)
        for (long i = 0; i < got && at + i < size; ++i) {
            long position = at + i;
            uint8_t b = chunk[static_cast<size_t>(i)];
            if (position == tagAt) tag = b;
            // The last two bytes are the stored sum and stay out of the computed one. The tag and
            // the tail are counted, and the sum wraps at 16 bits: 0xFFFF plus 2 gives 1.
            if (position >= size - static_cast<long>(SUM_SIZE))
                last[position - (size - static_cast<long>(SUM_SIZE))] = b;
            else
                sum = static_cast<uint16_t>(sum + b);
        }
    // A read error or an early end leaves `at` below `size`; tag and sum mean nothing then, so
    // this test comes first.
    if (at < size) return Framing::Unreadable;
    // The tag is judged before the sum, so a file that fails both is reported as having no end
    // record.
    if (tag != 0) return Framing::NoEnd;
    return get2(last) == sum ? Framing::Sound : Framing::BadSum;
}

// `advice` is added only to the line of a sound file; a damaged one is not told to be converted.
int show_framed(const char* name, int handle, const Head& head, const std::string& what, size_t tail,
                const char* advice) {
    switch (check_framing(handle, head.size, tail)) {
    case Framing::Sound: show(name, what + advice); return EXIT_SHOWN;
    case Framing::Short: return show_damaged(name, what, "too short");
    case Framing::NoEnd: return show_damaged(name, what, "no end record before its check sum");
    case Framing::BadSum: return show_damaged(name, what, "check sum does not match");
    case Framing::Unreadable: break;
    }
    return show_damaged(name, what, table_error_text(TE_READ));
}

int show_executable(const char* name, const Head& head) {
    const std::string what = "DOS executable";
    // The two bytes at offset 10 are read below only once the full 28-byte header is known to be
    // there.
    if (head.length < EXE_HEADER_SIZE) return show_damaged(name, what, "header shorter than 28 bytes");
    char paragraphs[16];
    // Printed without prefix or leading zeros: a value of 256 shows as "100".
    std::snprintf(paragraphs, sizeof paragraphs, "%x", get2(head.bytes + EXE_MIN_ALLOC));
    show(name, what + ", size in paragraphs " + paragraphs + " (hexadecimal, as stkfix shows it)");
    return EXIT_SHOWN;
}

int show_old_table(const char* name, int handle, const Head& head) {
    const bool password = (head.bytes[0] & FILE_KIND_MASK) == OLD_KIND_PASSWORD;
    const std::string what = std::string("older-generation KOVA ") + (password ? "password file" : "data table");
    OldTable table;
    // read_head left the position at the end of the file, so it goes back to 0 before the old
    // header is read.
    if (dos_seek(handle, 0, DOS_SEEK_SET) != 0 || read_old_table(handle, &table) != 0)
        return show_damaged(name, what, "header or field descriptors short or inconsistent");
    // The header blocks plus all records, computed in long through the casts. Only a file shorter
    // than this is damaged; extra bytes after the last record are accepted.
    long end =
        static_cast<long>(OLD_BLOCK) * table.headerBlocks + static_cast<long>(table.recordCount) * table.recordLength;
    if (head.size < end) return show_damaged(name, what, "the file ends before its last record");
    show(name, what + " " + text_utf8(table.tableName.c_str(), table.tableName.size()) + ", " +
                   plural(table.recordCount, "record") + ", convert it with ptoz");
    return EXIT_SHOWN;
}

// Most of the line comes from the engine's TableInfo, but the update count is taken from the raw
// header bytes, so `head` must belong to the same file as `open`. A nonzero effective key is what
// makes a table "scrambled".
std::string table_summary(const OpenTable& open, const Head& head) {
    TableInfo info{};
    table_info(open.table, &info);
    const uint8_t kindByte = table_kind_byte(open.table);
    std::string line = std::string("KOVA ") + table_kind_name(kindByte) + " " +
                       text_utf8(info.tableName, sizeof info.tableName) + ", " + plural(info.recordCount, "record") +
                       " of " + plural(info.recordLength, "byte") + ", " + plural(info.fieldCount, "field") +
                       ", updated " + text_utf8(info.updateDate, sizeof info.updateDate) + " (" +
                       plural(get2(head.bytes + HDR_UPDATE_COUNT), "update") + "), created " +
                       text_utf8(info.createDate, sizeof info.createDate) + ", " +
                       (table_effective_key(open.table) != 0 ? "scrambled" : "plain");
    if (kindByte & TABLE_CUSTOM_SECURITY) line += ", customized security";
    return line;
}

int show_table(const char* name, const std::string& path, const Head& head) {
    const std::string what = std::string("KOVA ") + table_kind_name(head.bytes[0]);
    if (!name_has_extension(path.c_str())) {
        complain_about(name, what + ": " + open_failure_text(OpenFailure::NoExtension, path.c_str()));
        return EXIT_NOT_SHOWN;
    }
    OpenTable open;
    OpenFailure failure = open_table(path.c_str(), open);
    if (failure != OpenFailure::None) {
        int error = table_error(0);
        if (failure == OpenFailure::Engine && error != TE_ACCESS_DENIED && error != TE_CANNOT_OPEN)
            return show_damaged(name, what, open_failure_text(failure, path.c_str()));
        complain_about(name, what + ": " + open_failure_text(failure, path.c_str()));
        return EXIT_NOT_SHOWN;
    }
    TableInfo info{};
    table_info(open.table, &info);
    const std::string cutShort = cut_short_text(info);
    int status = EXIT_SHOWN;
    if (!cutShort.empty())
        status = show_damaged(name, what, cutShort);
    else
        show(name, table_summary(open, head));
    close_table(open);
    return status;
}

// Picks the check by the first byte. An empty file or one of no known kind is still a full answer,
// so both return EXIT_SHOWN.
int show_by_kind(const char* name, const std::string& path, int handle, const Head& head) {
    if (head.length == 0) {
        show(name, "empty, not a KOVA file");
        return EXIT_SHOWN;
    }
    const uint8_t first = head.bytes[0];
    // The second byte is looked at only when it was read; a file of one byte goes on to the kind
    // tests.
    if (head.length >= 2 && ((first == 'M' && head.bytes[1] == 'Z') || (first == 'Z' && head.bytes[1] == 'M')))
        return show_executable(name, head);
    // Current tables are tested under their own mask, which ignores the flag bits: by the table at
    // the top, 0x51 (17 with bit 6 set) is still a data table. The remaining kinds use
    // FILE_KIND_MASK.
    const int kind = first & TABLE_KIND_MASK;
    if (kind == TABLE_KIND_GENERAL || kind == TABLE_KIND_PASSWORD || kind == TABLE_KIND_DICTIONARY)
        return show_table(name, path, head);
    switch (first & FILE_KIND_MASK) {
    case KIND_CONTEXT: return show_framed(name, handle, head, "KOVA context file", 0, "");
    case KIND_TEMPLATE: return show_framed(name, handle, head, "KOVA report template", TEMPLATE_TAIL, "");
    case OLD_KIND_CONTEXT:
        return show_framed(name, handle, head, "older-generation KOVA context file", 0, ", convert it with ptoz");
    case OLD_KIND_TEMPLATE:
        return show_framed(name, handle, head, "older-generation KOVA report template", TEMPLATE_TAIL,
                           ", convert it with ptoz");
    case OLD_KIND_TABLE:
    case OLD_KIND_PASSWORD: return show_old_table(name, handle, head);
    default: break;
    }
    show(name, "not a KOVA file");
    return EXIT_SHOWN;
}

} // namespace

// The handle stays open through show_by_kind, because the framing and old-table checks read on
// from it, and is closed once for both outcomes. Messages use the name as given, while `path` is
// what show_table opens again.
int identify_file(const char* name) {
    std::string path;
    int handle = open_for_looking(name, path);
    if (handle < 0) {
        complain_about(name, table_error_text(TE_CANNOT_OPEN));
        return EXIT_NOT_SHOWN;
    }
    Head head;
    int status;
    if (!read_head(handle, head)) {
        complain_about(name, table_error_text(TE_READ));
        status = EXIT_NOT_SHOWN;
    } else {
        status = show_by_kind(name, path, handle, head);
    }
    dos_close(handle);
    return status;
}
