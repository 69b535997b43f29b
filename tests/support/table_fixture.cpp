// Lays data table files out byte by byte from the file format.
#include "table_fixture.h"

#include "table/security.h"
#include "util/bytes.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

// Header (FIXTURE_HEADER_SIZE bytes), positions of its fields.
namespace header_at {
constexpr size_t kind = 0;
constexpr size_t scrambleKey = 1;
constexpr size_t recordBlocks = 2;
constexpr size_t descriptorLength = 4;
constexpr size_t headerBlocks = 6;
constexpr size_t headerLength = 8;
constexpr size_t recordCount = 10; // long
constexpr size_t readCodes = 14;
constexpr size_t writeCodes = 16;
constexpr size_t totalWidth = 18;
constexpr size_t recordLength = 20;
constexpr size_t updateCount = 22;
constexpr size_t updateDate = 24; // 10 bytes
constexpr size_t createDate = 34; // 10 bytes
constexpr size_t blockSize = 66;
constexpr size_t descriptionOffset = 72; // long
constexpr size_t fieldCount = 85;
constexpr size_t exclusiveOnly = 98;
} // namespace header_at

// Field descriptor (FIXTURE_DESCRIPTOR_SIZE bytes), positions of its fields.
namespace descriptor_at {
constexpr size_t name = 0; // 9 bytes
constexpr size_t type = 9;
constexpr size_t offset = 10; // long: record position, or a virtual field's expression
constexpr size_t width = 14;
constexpr size_t readCodes = 16;
constexpr size_t writeCodes = 18;
constexpr size_t picture = 20; // long
} // namespace descriptor_at

constexpr size_t DATE_ROOM = 9;         // characters of a date before its NUL
constexpr size_t NAME_ROOM = 8;         // characters of a field name before its NUL
constexpr size_t DESCRIPTION_ROOM = 35; // characters of a description before its NUL
constexpr size_t SECURITY_BYTES = 2;
constexpr size_t DEFAULT_BLOCK = 128;

// Copies at most `room` characters and writes no NUL: the callers pass zero-filled bytes and a
// room that leaves one of them as the terminator. With NAME_ROOM 8, "CUSTOMER1" is stored as
// "CUSTOMER".
void putText(std::vector<uint8_t>& b, size_t at, const std::string& text, size_t room) {
    for (size_t i = 0; i < text.size() && i < room; ++i) b[at + i] = static_cast<uint8_t>(text[i]);
}

// `limit` is a position in `b`, not a length; text without a NUL ends there.
std::string textAt(const std::vector<uint8_t>& b, size_t at, size_t limit) {
    std::string s;
    while (at < limit && b[at] != 0) s.push_back(static_cast<char>(b[at++]));
    return s;
}

bool isVirtual(const FixtureField& f) { return (f.typeByte & 0x80) != 0; }

unsigned blockSize(const FixtureTable& t) { return t.blockSize ? t.blockSize : static_cast<unsigned>(DEFAULT_BLOCK); }

// The header and the descriptor area rounded up to whole blocks.
unsigned headerBlocks(const FixtureTable& t, const FixtureArea& area) {
    const unsigned headerLength = static_cast<unsigned>(FIXTURE_HEADER_SIZE + area.bytes.size());
    // Rounds up. One field without picture or expression gives 158 + 26 + 36 + 2 = 222 bytes, and
    // (222 + 127) / 128 is 2 blocks.
    return (headerLength + blockSize(t) - 1) / blockSize(t);
}

// Length of an expression code up to (not including) its final zero byte,
// walking the operands so that zero bytes inside them are passed over.
size_t expressionLength(const std::vector<uint8_t>& b, size_t at, size_t limit) {
    size_t p = at;
    auto skipText = [&]() {
        while (p < limit && b[p] != 0) ++p;
        if (p < limit) ++p;
    };
    while (p < limit && b[p] != 0) {
        uint8_t code = b[p++];
        // Each case steps over the operands of its code, so that only a zero in the place of a
        // code ends the walk. For F9 00 00 05 00, p goes from 1 to 3, takes 05 as a code without
        // operands and stops at the last zero: length 4.
        switch (code) {
        case 0xF5: p += 1; break;
        case 0xF9: p += 2; break;
        case 0xF8: p += 8; break;
        case 0xE9: skipText(); break;
        // A count byte, then one text, then a second text only when the count is not zero.
        case 0xF7: {
            uint8_t count = p < limit ? b[p] : 0;
            ++p;
            skipText();
            if (count != 0) skipText();
            break;
        }
        default: break;
        }
    }
    // Operand sizes are added without a check, so a code cut off by the end of the area can carry
    // p past `limit`; the cap keeps the caller's copy inside the area.
    return (p > limit ? limit : p) - at;
}

} // namespace

// The descriptor area in plain: descriptors, texts, description slots and
// the two security bytes (zero).
FixtureArea fixture_descriptor_area(const FixtureTable& t) {
    FixtureArea a;
    // All descriptors are laid down first, so the pictures and expressions appended behind them
    // have their final positions at once. These positions count from the start of the area, not of
    // the file.
    a.bytes.assign(t.fields.size() * FIXTURE_DESCRIPTOR_SIZE, 0);
    std::vector<uint8_t>& area = a.bytes;
    uint32_t recordPos = 0;
    for (size_t i = 0; i < t.fields.size(); ++i) {
        const FixtureField& f = t.fields[i];
        uint8_t* d = &area[i * FIXTURE_DESCRIPTOR_SIZE];
        putText(area, i * FIXTURE_DESCRIPTOR_SIZE + descriptor_at::name, f.name, NAME_ROOM);
        d[descriptor_at::type] = f.typeByte;
        put2(d + descriptor_at::width, f.width);
        put2(d + descriptor_at::readCodes, f.readCodes);
        put2(d + descriptor_at::writeCodes, f.writeCodes);
        // A picture position of 0 can mean "none" because the area's first bytes belong to a
        // descriptor whenever there is a field.
        uint32_t pictureAt = 0, offset = recordPos;
        if (!f.picture.empty()) {
            pictureAt = static_cast<uint32_t>(area.size());
            area.insert(area.end(), f.picture.begin(), f.picture.end());
            area.push_back(0);
        }
        if (isVirtual(f)) {
            offset = static_cast<uint32_t>(area.size());
            area.insert(area.end(), f.expression.begin(), f.expression.end());
            area.push_back(0);
        } else {
            // Only stored fields move the record position. A stored field of width 4, a virtual
            // one and a stored one of width 10 put the stored fields at 0 and 4.
            recordPos += f.width;
        }
        // The area may have grown: find the descriptor again.
        d = &area[i * FIXTURE_DESCRIPTOR_SIZE];
        put4(d + descriptor_at::picture, pictureAt);
        put4(d + descriptor_at::offset, offset);
    }
    // Every field gets a slot, even with an empty description, so that the slot of field i is
    // found at descriptionOffset + i * 36, as read_fixture_table does.
    a.descriptionOffset = area.size();
    for (const auto& f : t.fields) {
        const size_t slot = area.size();
        area.resize(slot + FIXTURE_DESCRIPTION_SLOT, 0);
        putText(area, slot, f.description, DESCRIPTION_ROOM);
    }
    // Left zero here; fixture_table_bytes puts the security value in after scrambling.
    area.resize(area.size() + SECURITY_BYTES, 0);
    return a;
}

// Takes only the size and the description offset from `area`, so the area may already be
// scrambled. The header itself stays plain, since a reader takes the scramble key and the area's
// length from it.
std::vector<uint8_t> fixture_header(const FixtureTable& t, const FixtureArea& area) {
    unsigned recordLength = 0, totalWidth = 0;
    for (const auto& f : t.fields) {
        totalWidth += f.width;
        if (!isVirtual(f)) recordLength += f.width;
    }
    const unsigned descriptorLength = static_cast<unsigned>(area.bytes.size());
    const unsigned headerLength = FIXTURE_HEADER_SIZE + descriptorLength;

    std::vector<uint8_t> head(FIXTURE_HEADER_SIZE, 0);
    uint8_t* h = head.data();
    h[header_at::kind] = t.kindByte;
    h[header_at::scrambleKey] = t.scrambleKey;
    // Four for each 128 bytes of record begun: length 128 gives 4, length 129 gives 8. The cast to
    // a signed type matters for length 0, where -1 / 128 is 0 and the result is 4; unsigned
    // arithmetic would wrap.
    put2(h + header_at::recordBlocks, 4 * ((static_cast<int>(recordLength) - 1) / 128 + 1));
    put2(h + header_at::descriptorLength, descriptorLength);
    put2(h + header_at::headerBlocks, headerBlocks(t, area));
    put2(h + header_at::headerLength, headerLength);
    put4(h + header_at::recordCount, static_cast<uint32_t>(t.records.size()));
    put2(h + header_at::readCodes, t.readCodes);
    put2(h + header_at::writeCodes, t.writeCodes);
    put2(h + header_at::totalWidth, totalWidth);
    put2(h + header_at::recordLength, recordLength);
    put2(h + header_at::updateCount, t.updateCount);
    putText(head, header_at::updateDate, t.updateDate, DATE_ROOM);
    putText(head, header_at::createDate, t.createDate, DATE_ROOM);
    // Stored as given: a block size of 0 stays 0 in the file, although headerBlocks was counted
    // with 128.
    put2(h + header_at::blockSize, t.blockSize);
    put4(h + header_at::descriptionOffset, static_cast<uint32_t>(area.descriptionOffset));
    h[header_at::fieldCount] = static_cast<uint8_t>(t.fields.size());
    h[header_at::exclusiveOnly] = t.exclusiveOnly;
    return head;
}

std::vector<uint8_t> fixture_table_bytes(const FixtureTable& t) {
    FixtureArea area = fixture_descriptor_area(t);
    const uint8_t key = effective_key(t.scrambleKey, t.kindByte, t.securityValue);
    if (key != 0) scramble(area.bytes.data(), area.bytes.size(), key);
    // Must follow the scrambling: the value replaces the last two scrambled bytes in plain,
    // because a reader needs it to work out the key for the rest of the area.
    if (t.kindByte & 0x80) put2(&area.bytes[area.bytes.size() - SECURITY_BYTES], t.securityValue);

    std::vector<uint8_t> file = fixture_header(t, area);
    file.insert(file.end(), area.bytes.begin(), area.bytes.end());
    if (!t.records.empty()) {
        const size_t dataOffset = (headerBlocks(t, area) * blockSize(t)) & 0xFFFF;
        // Zero bytes fill the gap up to the first record: a 222-byte head with 2 blocks of 128 is
        // padded to 256. A table without records gets no padding and ends with its area.
        if (file.size() < dataOffset) file.resize(dataOffset, 0);
        for (const auto& r : t.records) {
            // Each record is scrambled by a call of its own, so it can be read without its
            // neighbours. The copy keeps the table's own records plain.
            std::vector<uint8_t> stored = r;
            if (key != 0) scramble(stored.data(), stored.size(), key);
            file.insert(file.end(), stored.begin(), stored.end());
        }
    }
    return file;
}

void write_fixture_table(const std::string& path, const FixtureTable& table) {
    write_file_bytes(path, fixture_table_bytes(table));
}

// Goes the way of fixture_table_bytes backwards: the header gives the area's length and the key,
// the unscrambled area gives the fields, and the records follow. A header, area or descriptor list
// that does not fit throws, while a text position outside the area only leaves that text empty.
FixtureTable read_fixture_table(const std::string& path) {
    const std::vector<uint8_t> file = read_file_bytes(path);
    if (file.size() < FIXTURE_HEADER_SIZE) throw std::runtime_error("table file shorter than its header");
    const uint8_t* h = file.data();
    FixtureTable t;
    t.kindByte = h[header_at::kind];
    t.scrambleKey = h[header_at::scrambleKey];
    const size_t descriptorLength = get2(h + header_at::descriptorLength);
    // The first test also keeps descriptorLength - SECURITY_BYTES from wrapping below zero further
    // down.
    if (descriptorLength < SECURITY_BYTES || file.size() < FIXTURE_HEADER_SIZE + descriptorLength)
        throw std::runtime_error("table file shorter than its descriptor area");
    std::vector<uint8_t> area(file.begin() + FIXTURE_HEADER_SIZE,
                              file.begin() + FIXTURE_HEADER_SIZE + descriptorLength);
    // Read before unscrambling: with bit 7 set these two bytes are plain and go into the key.
    // Without it they are scrambled along with the area and carry no value, so 0 is used.
    const uint16_t security = static_cast<uint16_t>(get2(&area[descriptorLength - SECURITY_BYTES]));
    t.securityValue = (t.kindByte & 0x80) ? security : 0;
    const uint8_t key = effective_key(t.scrambleKey, t.kindByte, t.securityValue);
    if (key != 0) unscramble(area.data(), area.size(), key);

    t.readCodes = static_cast<uint16_t>(get2(h + header_at::readCodes));
    t.writeCodes = static_cast<uint16_t>(get2(h + header_at::writeCodes));
    t.exclusiveOnly = h[header_at::exclusiveOnly];
    t.blockSize = static_cast<uint16_t>(get2(h + header_at::blockSize));
    t.updateCount = static_cast<uint16_t>(get2(h + header_at::updateCount));
    // DATE_ROOM + 1 spans the whole 10-byte field, so a date without a NUL stops at the field's
    // edge.
    t.updateDate = textAt(file, header_at::updateDate, header_at::updateDate + DATE_ROOM + 1);
    t.createDate = textAt(file, header_at::createDate, header_at::createDate + DATE_ROOM + 1);

    const size_t n = h[header_at::fieldCount];
    // This one check keeps the fixed-position reads of every descriptor in the loop inside the
    // area.
    if (n * FIXTURE_DESCRIPTOR_SIZE > descriptorLength) throw std::runtime_error("descriptors run past the area");
    const uint32_t descriptionOffset = get4(h + header_at::descriptionOffset);
    for (size_t i = 0; i < n; ++i) {
        const size_t at = i * FIXTURE_DESCRIPTOR_SIZE;
        const uint8_t* d = &area[at];
        FixtureField f;
        // The type byte follows the name directly, so its position serves as the name's limit.
        f.name = textAt(area, at + descriptor_at::name, at + descriptor_at::type);
        f.typeByte = d[descriptor_at::type];
        f.width = static_cast<uint16_t>(get2(d + descriptor_at::width));
        f.readCodes = static_cast<uint16_t>(get2(d + descriptor_at::readCodes));
        f.writeCodes = static_cast<uint16_t>(get2(d + descriptor_at::writeCodes));
        const uint32_t picture = get4(d + descriptor_at::picture);
        if (picture != 0 && picture < descriptorLength) f.picture = textAt(area, picture, descriptorLength);
        if (isVirtual(f)) {
            const uint32_t code = get4(d + descriptor_at::offset);
            if (code < descriptorLength) {
                size_t len = expressionLength(area, code, descriptorLength);
                f.expression.assign(area.begin() + code, area.begin() + code + len);
            }
        }
        // An offset of 0 means that the table has no description slots. A slot cut off by the end
        // of the area is read as far as it goes.
        if (descriptionOffset != 0) {
            size_t slot = descriptionOffset + i * FIXTURE_DESCRIPTION_SLOT;
            if (slot < descriptorLength)
                f.description = textAt(area, slot, std::min(slot + DESCRIPTION_ROOM, descriptorLength));
        }
        t.fields.push_back(f);
    }

    const unsigned recordLength = get2(h + header_at::recordLength);
    // blockSize(t) uses t.blockSize, which must have been read from the header by now.
    const size_t dataOffset = (get2(h + header_at::headerBlocks) * blockSize(t)) & 0xFFFF;
    // Taken as signed, so a count of 0xFFFFFFFF becomes -1 and no record is read.
    const int32_t count = static_cast<int32_t>(get4(h + header_at::recordCount));
    for (int32_t r = 0; r < count; ++r) {
        size_t at = dataOffset + static_cast<size_t>(r) * recordLength;
        // A last record that is only partly in the file is dropped, not padded.
        if (at + recordLength > file.size()) break;
        std::vector<uint8_t> rec(file.begin() + at, file.begin() + at + recordLength);
        if (key != 0) unscramble(rec.data(), rec.size(), key);
        t.records.push_back(rec);
    }
    return t;
}

std::vector<uint8_t> fixture_record(const FixtureTable& table, const std::vector<std::vector<uint8_t>>& fieldValues) {
    std::vector<uint8_t> record;
    size_t value = 0;
    for (const auto& f : table.fields) {
        if (isVirtual(f)) continue;
        // `value` counts stored fields only, so the caller's list has no entry for virtual ones. A
        // missing value becomes all zeros and surplus values are ignored; for width 4, the value
        // 01 02 becomes 01 02 00 00.
        std::vector<uint8_t> bytes = value < fieldValues.size() ? fieldValues[value] : std::vector<uint8_t>{};
        ++value;
        bytes.resize(f.width, 0);
        record.insert(record.end(), bytes.begin(), bytes.end());
    }
    return record;
}

std::vector<uint8_t> fixture_bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

std::vector<uint8_t> le_bytes(uint64_t value, size_t width) {
    std::vector<uint8_t> bytes(width);
    // Stops after 8 bytes because shifting a 64-bit value by 64 or more is undefined; bytes beyond
    // that stay zero. le_bytes(0x1234, 4) gives 34 12 00 00.
    for (size_t i = 0; i < width && i < 8; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    return bytes;
}

std::vector<uint8_t> double_bytes(double value) {
    uint64_t bits;
    // Copies the bit pattern; a conversion would turn 1.0 into the integer 1. The bits of 1.0 are
    // 0x3FF0000000000000, stored as six zero bytes, then F0 3F.
    std::memcpy(&bits, &value, sizeof bits);
    return le_bytes(bits, 8);
}
