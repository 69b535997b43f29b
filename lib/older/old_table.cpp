// Reading and checking an older-generation data table.
#include "older/old_table.h"

#include "older/file_kinds.h"
#include "older/number.h"

#include "platform/dos_file.h"
#include "table/security.h"
#include "util/bytes.h"

#include <algorithm>
#include <cstring>

namespace {

enum : size_t {
    OH_KIND = 0,
    OH_KEY = 1,
    OH_DESCRIPTOR_LENGTH = 4,
    OH_HEADER_BLOCKS = 6,
    OH_RECORD_COUNT = 10,
    OH_READ_CODES = 12,
    OH_WRITE_CODES = 14,
    OH_RECORD_LENGTH = 18,
    OH_UPDATE_DATE = 22,
    OH_CREATE_DATE = 32,
    OH_TABLE_NAME = 42,
    OH_DESCRIPTIONS = 70,
    OH_FIELD_COUNT = 79,
    OH_EXCLUSIVE_ONLY = 88,
    OD_NAME = 0,
    OD_TYPE = 9,
    OD_OFFSET = 10,
    OD_WIDTH = 12,
    OD_READ_CODES = 14,
    OD_WRITE_CODES = 16,
    OD_PICTURE = 18,
    NAME_FIELD = 9,
    NAME_MAX = 8,
    DESCRIPTION_MAX = 35,
    SECURITY_BYTES = 2,
    READ_AHEAD = 65536,
};

// Text of at most `max` bytes, ending at the first zero byte.
std::string boundedText(const uint8_t* p, size_t max) {
    size_t n = 0;
    while (n < max && p[n] != 0) ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
}

// Zero-terminated text at `offset` of the area; false when it does not
// end within the area.
bool areaText(const std::vector<uint8_t>& area, size_t offset, std::string* text) {
    if (offset >= area.size()) return false;
    const uint8_t* start = area.data() + offset;
    const void* end = std::memchr(start, 0, area.size() - offset);
    if (end == nullptr) return false;
    text->assign(reinterpret_cast<const char*>(start), static_cast<const uint8_t*>(end) - start);
    return true;
}

void decodeHeader(const uint8_t* h, OldTable* t) {
    t->kindByte = h[OH_KIND];
    t->scrambleKey = h[OH_KEY];
    t->descriptorLength = get2(h + OH_DESCRIPTOR_LENGTH);
    t->headerBlocks = get2(h + OH_HEADER_BLOCKS);
    t->recordCount = get2(h + OH_RECORD_COUNT);
    t->readCodes = get2(h + OH_READ_CODES);
    t->writeCodes = get2(h + OH_WRITE_CODES);
    t->recordLength = get2(h + OH_RECORD_LENGTH);
    std::memcpy(t->updateDate, h + OH_UPDATE_DATE, sizeof t->updateDate);
    std::memcpy(t->createDate, h + OH_CREATE_DATE, sizeof t->createDate);
    t->tableName = boundedText(h + OH_TABLE_NAME, NAME_FIELD);
    t->descriptionOffset = get2(h + OH_DESCRIPTIONS);
    t->fieldCount = h[OH_FIELD_COUNT];
    t->exclusiveOnly = h[OH_EXCLUSIVE_ONLY];
}

// One descriptor with the texts it points to; false when anything lies
// outside the record or the area.
bool decodeField(const OldTable& t, const std::vector<uint8_t>& area, size_t index, OldField* f) {
    const uint8_t* d = area.data() + index * OLD_DESCRIPTOR_SIZE;
    f->name = boundedText(d + OD_NAME, NAME_MAX);
    f->typeByte = d[OD_TYPE];
    f->offset = get2(d + OD_OFFSET);
    f->width = get2(d + OD_WIDTH);
    f->readCodes = get2(d + OD_READ_CODES);
    f->writeCodes = get2(d + OD_WRITE_CODES);
    uint16_t picture = get2(d + OD_PICTURE);
    if (picture != 0 && !areaText(area, picture, &f->picture)) return false;
    if (t.descriptionOffset != 0)
        f->description = boundedText(area.data() + t.descriptionOffset + index * OLD_DESCRIPTION_SLOT, DESCRIPTION_MAX);
    if (f->isVirtual()) {
        if (f->offset >= area.size()) return false;
        // A copy of its own: two fields may share one expression code.
        std::vector<uint8_t> code(area.begin() + f->offset, area.end());
        long length = convert_terminated_expression(code.data(), code.size());
        if (length < 0) return false;
        code.resize(static_cast<size_t>(length));
        f->expression = std::move(code);
        return true;
    }
    if (static_cast<uint32_t>(f->offset) + f->width > t.recordLength) return false;
    if (f->isNumber() && f->width < OLD_NUMBER_SIZE) return false;
    return true;
}

} // namespace

int decode_old_table(const uint8_t header[OLD_HEADER_SIZE], std::vector<uint8_t> area, OldTable* t) {
    decodeHeader(header, t);
    const int kind = t->kindByte & FILE_KIND_MASK;
    if (kind != OLD_KIND_TABLE && kind != OLD_KIND_PASSWORD) return -1;
    size_t descriptors = static_cast<size_t>(t->fieldCount) * OLD_DESCRIPTOR_SIZE;
    if (area.size() != t->descriptorLength || area.size() < descriptors + SECURITY_BYTES) return -1;
    if (t->descriptionOffset != 0 &&
        t->descriptionOffset + static_cast<size_t>(t->fieldCount) * OLD_DESCRIPTION_SLOT > area.size())
        return -1;
    if (t->recordLength == 0 && t->recordCount != 0) return -1;

    t->security = get2(area.data() + area.size() - SECURITY_BYTES);
    t->key = effective_key(t->scrambleKey, t->kindByte, t->security);
    // The older generation's areas and records are scrambled whatever the
    // key, 0 included.
    unscramble(area.data(), area.size(), t->key);

    t->fields.assign(t->fieldCount, OldField{});
    for (size_t i = 0; i < t->fieldCount; ++i)
        if (!decodeField(*t, area, i, &t->fields[i])) return -1;
    return 0;
}

int read_old_table(int handle, OldTable* table) {
    uint8_t header[OLD_HEADER_SIZE];
    if (dos_seek(handle, 0, DOS_SEEK_SET) != 0) return -1;
    if (dos_read(handle, header, sizeof header) != static_cast<long>(sizeof header)) return -1;
    std::vector<uint8_t> area(get2(header + OH_DESCRIPTOR_LENGTH));
    if (dos_read(handle, area.data(), area.size()) != static_cast<long>(area.size())) return -1;
    return decode_old_table(header, std::move(area), table);
}

OldRecordReader::OldRecordReader(int handle, const OldTable& table)
    : handle_(handle), dataOffset_(static_cast<uint32_t>(OLD_BLOCK) * table.headerBlocks),
      recordLength_(table.recordLength), key_(table.key),
      perBlock_(std::max<uint32_t>(1, READ_AHEAD / std::max<uint32_t>(1, table.recordLength))) {}

uint8_t* OldRecordReader::stored(uint32_t n) {
    if (n < blockFirst_ || n >= blockFirst_ + blockCount_) {
        // Records are read in order: fetch the block starting at n.
        uint64_t position = dataOffset_ + static_cast<uint64_t>(n - 1) * recordLength_;
        block_.resize(static_cast<size_t>(perBlock_) * recordLength_);
        blockFirst_ = n;
        blockCount_ = 0;
        if (dos_seek(handle_, static_cast<long>(position), DOS_SEEK_SET) != static_cast<long>(position)) return nullptr;
        long got = dos_read(handle_, block_.data(), block_.size());
        if (got < 0) return nullptr;
        blockCount_ = recordLength_ == 0 ? perBlock_ : static_cast<uint32_t>(got) / recordLength_;
        if (blockCount_ == 0) return nullptr;
    }
    return block_.data() + static_cast<size_t>(n - blockFirst_) * recordLength_;
}

uint8_t* OldRecordReader::records(uint32_t n, uint32_t wanted, uint32_t* got) {
    *got = 0;
    uint8_t* first = stored(n);
    if (first == nullptr) return nullptr;
    // Each record is unscrambled in place, once, as it is asked for.
    *got = std::min(wanted, blockFirst_ + blockCount_ - n);
    for (uint32_t i = 0; i < *got; ++i) unscramble(first + static_cast<size_t>(i) * recordLength_, recordLength_, key_);
    return first;
}
