// The descriptor area: checking it against the header, resolving its
// offsets into references, and its stored form.
#include "table/security.h"
#include "table/table_internal.h"

#include <cstring>

namespace {

// A text of the area: its offset must lie before the security bytes and
// the text must end with a NUL before them.  Null when it does not.
const char* text_at(const std::vector<uint8_t>& area, uint32_t offset) {
    // The area must hold at least the two security bytes or this subtraction wraps;
    // resolve_descriptors checks that before any field is resolved.
    const size_t end = area.size() - SECURITY_BYTES;
    if (offset >= end) return nullptr;
    const void* nul = std::memchr(area.data() + offset, 0, end - offset);
    if (nul == nullptr) return nullptr;
    return reinterpret_cast<const char*>(area.data() + offset);
}

// Returns an error code rather than -1, and adds the field to t->fields only when all its
// references check out.
int resolve_field(Table* t, size_t i, unsigned* storedWidth) {
    const uint8_t* d = t->descriptors.data() + i * FIELD_DESCRIPTOR_SIZE;
    TableField f{};
    // Stops after 8 characters; the zeroed f supplies the NUL.
    for (size_t k = 0; k < 8 && d[FD_NAME + k] != 0; ++k) f.name[k] = static_cast<char>(d[FD_NAME + k]);
    f.typeByte = d[FD_TYPE];
    f.offset = get4(d + FD_OFFSET);
    f.width = static_cast<uint16_t>(get2(d + FD_WIDTH));
    f.readCodes = static_cast<uint16_t>(get2(d + FD_READ_CODES));
    f.writeCodes = static_cast<uint16_t>(get2(d + FD_WRITE_CODES));
    f.picture = nullptr;
    f.expression = nullptr;

    uint32_t picture = get4(d + FD_PICTURE);
    if (picture != 0) {
        // The reference points straight into t->descriptors, so that vector must not be resized or
        // replaced while the fields are in use.
        f.picture = text_at(t->descriptors, picture);
        if (f.picture == nullptr) return TE_FILE_TYPE;
    }
    if (f.typeByte & FIELD_VIRTUAL) {
        // A virtual field with offset 0 is accepted and keeps a null expression, so users of the
        // field must allow for that.
        if (f.offset != 0) {
            const char* code = text_at(t->descriptors, f.offset);
            if (code == nullptr) return TE_FILE_TYPE;
            f.expression = reinterpret_cast<const uint8_t*>(code);
        }
    } else {
        // Summed in 64 bits because a stored offset near 2^32 would otherwise wrap round and pass
        // the check.
        if (static_cast<uint64_t>(f.offset) + f.width > record_length(t)) return TE_FILE_TYPE;
        *storedWidth += f.width;
    }
    t->fields.push_back(f);
    return 0;
}

} // namespace

int resolve_descriptors(Table* t) {
    const size_t count = t->header[HDR_FIELD_COUNT];
    if (t->descriptors.size() < count * FIELD_DESCRIPTOR_SIZE + SECURITY_BYTES) return TE_FILE_TYPE;
    t->fields.clear();
    t->fields.reserve(count);
    unsigned storedWidth = 0;
    for (size_t i = 0; i < count; ++i) {
        int error = resolve_field(t, i, &storedWidth);
        if (error != 0) return error;
    }
    // Virtual fields are left out of this sum, as they are when the record length of a new table
    // is worked out.
    if (storedWidth != record_length(t)) return TE_FILE_TYPE;

    t->descriptionAt.assign(count, -1);
    uint8_t* offsetField = t->header + HDR_DESCRIPTION_OFFSET;
    uint32_t descriptions = get4(offsetField);
    if (!(t->kindByte & TABLE_HAS_DESCRIPTIONS)) {
        // Without the descriptions bit the offset means nothing, so it is cleared in the header in
        // memory.
        put4(offsetField, 0);
    } else if (descriptions != 0) {
        const size_t end = t->descriptors.size() - SECURITY_BYTES;
        // The first test keeps end - descriptions from wrapping in the second. Three fields need
        // 108 bytes between the offset and the security bytes.
        if (descriptions > end || count * DESCRIPTION_SLOT > end - descriptions) return TE_FILE_TYPE;
        for (size_t i = 0; i < count; ++i)
            t->descriptionAt[i] = static_cast<int32_t>(descriptions + i * DESCRIPTION_SLOT);
    }
    t->fieldCursor = 0;
    return 0;
}

std::vector<uint8_t> stored_descriptors(const Table* t) {
    // Scrambling works on a copy: the table keeps its plain area, which the picture and expression
    // references point into.
    std::vector<uint8_t> area = t->descriptors;
    if (t->effectiveKey != 0) scramble(area.data(), area.size(), t->effectiveKey);
    // Has to follow the scramble, since these two bytes are stored in plain under customized
    // security.
    if (t->kindByte & TABLE_CUSTOM_SECURITY) put2(area.data() + area.size() - SECURITY_BYTES, engine().securityValue);
    return area;
}
