// New, empty tables laid out as the converter writes them, and the
// converter's undated close.
#include "table/security.h"
#include "table/table_internal.h"

#include "platform/dos_file.h"
#include "util/ascii_case.h"

#include <cstring>
#include <vector>

namespace {

// Copies at most `room` bytes and writes no terminator, so the target must already be zeroed.
// Callers pass one byte less than the slot holds (8 of 9 for a name, 35 of 36 for a description),
// which keeps the final NUL even when a text is cut.
void put_text(uint8_t* out, const std::string& text, size_t room) {
    for (size_t i = 0; i < text.size() && i < room; ++i) out[i] = static_cast<uint8_t>(text[i]);
}

bool is_virtual(const NewField& f) { return (f.typeByte & FIELD_VIRTUAL) != 0; }

// Descriptors, then each field's picture and expression code, then one
// description slot per field, then the two security bytes (plain).
std::vector<uint8_t> new_descriptor_area(const NewTable& def, uint32_t* descriptionOffset, unsigned* recordLength,
                                         unsigned* totalWidth) {
    const size_t count = def.fields.size();
    // The descriptors are laid down zeroed before any text is appended. No text can therefore
    // start at offset 0, which leaves 0 free to mean "no picture".
    std::vector<uint8_t> area(count * FIELD_DESCRIPTOR_SIZE, 0);
    unsigned position = 0;
    *totalWidth = 0;
    // Appending texts can move the vector's storage, so each write calls area.data() afresh; a
    // pointer kept across an insert would dangle.
    for (size_t i = 0; i < count; ++i) {
        const NewField& f = def.fields[i];
        const size_t d = i * FIELD_DESCRIPTOR_SIZE;
        put_text(area.data() + d + FD_NAME, f.name, 8);
        area[d + FD_TYPE] = f.typeByte;
        put2(area.data() + d + FD_WIDTH, f.width);
        put2(area.data() + d + FD_READ_CODES, f.readCodes);
        put2(area.data() + d + FD_WRITE_CODES, f.writeCodes);
        *totalWidth += f.width;
        if (!f.picture.empty()) {
            put4(area.data() + d + FD_PICTURE, static_cast<uint32_t>(area.size()));
            area.insert(area.end(), f.picture.begin(), f.picture.end());
            area.push_back(0);
        }
        // A virtual field's offset points to its expression in the area, a stored field's to its
        // place in the record. Only stored fields advance `position`: widths 10, 8 (virtual) and 4
        // give record offsets 0 and 10, a recordLength of 14 and a totalWidth of 22.
        if (is_virtual(f)) {
            put4(area.data() + d + FD_OFFSET, static_cast<uint32_t>(area.size()));
            area.insert(area.end(), f.expression.begin(), f.expression.end());
            area.push_back(0);
        } else {
            put4(area.data() + d + FD_OFFSET, position);
            position += f.width;
        }
    }
    *recordLength = position;
    *descriptionOffset = static_cast<uint32_t>(area.size());
    // A field without a description still gets its slot, so that field i's text is found at
    // descriptionOffset + 36 * i.
    for (const NewField& f : def.fields) {
        uint8_t slot[DESCRIPTION_SLOT] = {};
        put_text(slot, f.description, DESCRIPTION_MAX);
        area.insert(area.end(), slot, slot + DESCRIPTION_SLOT);
    }
    area.push_back(0);
    area.push_back(0);
    if (def.kindByte & TABLE_CUSTOM_SECURITY) put2(area.data() + area.size() - SECURITY_BYTES, def.securityValue);
    return area;
}

} // namespace

namespace {

// The whole file of a new table: header and descriptor area.  Empty with
// the error set when the definition cannot be a table.
std::vector<uint8_t> new_table_file(const char* path, const NewTable& def) {
    // The header keeps the field count in a single byte.
    if (def.fields.size() > 255) {
        fail(TE_FILE_TYPE);
        return {};
    }
    uint32_t descriptionOffset = 0;
    unsigned recordLength = 0, totalWidth = 0;
    std::vector<uint8_t> area = new_descriptor_area(def, &descriptionOffset, &recordLength, &totalWidth);
    // The table must fit a control block when it is opened, which also
    // keeps every length and the data offset within 16 bits.
    if (CONTROL_BLOCK_FIXED + area.size() + recordLength + std::strlen(path) + 1 >= CONTROL_BLOCK_LIMIT) {
        fail(TE_NO_MEMORY);
        return {};
    }

    const uint8_t key = effective_key(def.scrambleKey, def.kindByte, def.securityValue);
    if (key != 0) {
        scramble(area.data(), area.size(), key);
        // scramble has just covered the whole area, including its last two bytes. They are put
        // back in plain because a reader needs them to compute the key before it can unscramble
        // the rest.
        if (def.kindByte & TABLE_CUSTOM_SECURITY) put2(area.data() + area.size() - SECURITY_BYTES, def.securityValue);
    }
    const unsigned descriptorLength = static_cast<unsigned>(area.size());
    const unsigned headerLength = HEADER_SIZE + descriptorLength;

    // Zero filling also sets what is not assigned below: recordCount, updateCount and the reserved
    // bytes.
    std::vector<uint8_t> file(HEADER_SIZE + area.size(), 0);
    uint8_t* h = file.data();
    h[HDR_KIND] = def.kindByte;
    h[HDR_SCRAMBLE_KEY] = def.scrambleKey;
    // The cast to int matters for a table with only virtual fields: with recordLength 0, -1 / 128
    // is 0 and the result 4, where unsigned arithmetic would wrap. A length of 200 gives 4 * (1 +
    // 1) = 8.
    put2(h + HDR_RECORD_BLOCKS, 4 * ((static_cast<int>(recordLength) - 1) / 128 + 1));
    put2(h + HDR_DESCRIPTOR_LENGTH, descriptorLength);
    // Rounds up to whole 128-byte blocks, matching the blockSize of 0 stored below. Two fields
    // without texts take 52 + 72 + 2 = 126 bytes, so headerLength is 284, headerBlocks 3 and the
    // data offset 384.
    put2(h + HDR_HEADER_BLOCKS, (headerLength - 1) / 128 + 1);
    put2(h + HDR_HEADER_LENGTH, headerLength);
    put2(h + HDR_READ_CODES, def.readCodes);
    put2(h + HDR_WRITE_CODES, def.writeCodes);
    put2(h + HDR_TOTAL_WIDTH, totalWidth);
    put2(h + HDR_RECORD_LENGTH, recordLength);
    std::memcpy(h + HDR_UPDATE_DATE, def.updateDate, DATE_SIZE);
    std::memcpy(h + HDR_CREATE_DATE, def.createDate, DATE_SIZE);
    for (size_t i = 0; i < def.tableName.size() && i < 8; ++i)
        h[HDR_TABLE_NAME + i] = static_cast<uint8_t>(ascii_upper(static_cast<unsigned char>(def.tableName[i])));
    put2(h + HDR_BLOCK_SIZE, 0);
    put4(h + HDR_DESCRIPTION_OFFSET, descriptionOffset);
    h[HDR_FIELD_COUNT] = static_cast<uint8_t>(def.fields.size());
    h[HDR_EXCLUSIVE_ONLY] = def.exclusiveOnly;
    std::memcpy(h + HEADER_SIZE, area.data(), area.size());
    return file;
}

} // namespace

// The handle stays the caller's on failure too: it is neither closed nor deleted here, and a
// failed write may leave part of the header in the file.
int table_create_new_in(int handle, const char* path, const NewTable& def) {
    if (path == nullptr || *path == 0) return fail(TE_CANNOT_OPEN);
    std::vector<uint8_t> file = new_table_file(path, def);
    // A valid image has at least the 158 header bytes, so empty can only mean failure, with the
    // error already set.
    if (file.empty()) return -1;
    if (dos_write(handle, file.data(), file.size()) != static_cast<long>(file.size())) return fail(TE_WRITE);
    return 0;
}

int table_create_new(const char* path, const NewTable& def) {
    if (path == nullptr || *path == 0) return fail(TE_CANNOT_OPEN);
    std::vector<uint8_t> file = new_table_file(path, def);
    if (file.empty()) return -1;
    // Created only once the image is built, so a rejected definition makes no file.
    int handle = dos_create(path);
    if (handle < 0) return fail(TE_CANNOT_OPEN);
    bool written = dos_write(handle, file.data(), file.size()) == static_cast<long>(file.size());
    // Closed even after a failed write, so the handle is released before the file is deleted.
    bool closed = dos_close(handle) == 0;
    if (!written || !closed) {
        dos_delete(path);
        return fail(TE_WRITE);
    }
    return 0;
}

// Both texts must be non-null, since they are assigned to std::string.
NewField new_open_field(const char* name, uint8_t typeByte, uint16_t width, const char* description) {
    NewField f;
    f.name = name;
    f.typeByte = typeByte;
    f.width = width;
    f.readCodes = ACCESS_ALL_CODES;
    f.writeCodes = ACCESS_ALL_CODES;
    f.description = description;
    return f;
}

// Only the low byte is kept: 15 March 2024 at 10:20:30 gives 60 + 15 + 2 + 124 = 201, and the name
// "A" adds 65, making 266 and so 10. A null name adds nothing.
uint8_t table_new_scramble_key(const char* fileName) {
    DosDate date = dos_get_date();
    DosTime time = dos_get_time();
    unsigned sum =
        static_cast<unsigned>(time.second + time.minute + time.hour + date.day + (date.month - 1) + (date.year - 1900));
    for (const char* p = fileName; p != nullptr && *p != '\0'; ++p) sum += static_cast<uint8_t>(*p);
    return static_cast<uint8_t>(sum);
}

void table_today(char date[10]) {
    uint8_t stored[DATE_SIZE];
    today_date(stored);
    std::memcpy(date, stored, DATE_SIZE);
}

// Ten bytes are read whatever the text's length, so `date` must be a full NUL-padded array, as
// table_today fills it.
int table_set_update_date(TableHandle t, const char date[10]) {
    if (!table_kind_ok(t)) return -1;
    std::memcpy(t->header + HDR_UPDATE_DATE, date, DATE_SIZE);
    t->headerDirty = true; // the date reaches the file at the close
    return 0;
}

int table_close_undated(TableHandle t) {
    return close_with(t, [](Table* table) { return release_with(table, header_write_undated); });
}
