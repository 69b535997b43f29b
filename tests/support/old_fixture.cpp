// Older-generation table writer for tests.
#include "old_fixture.h"

#include "file_bytes.h"

#include "table/security.h"
#include "util/bytes.h"

#include <cstdio>
#include <stdexcept>

namespace {

// Cuts the text at `width` and adds neither padding nor an end zero, so the buffer must already be
// zeroed and large enough.
void putText(std::vector<uint8_t>& b, size_t at, const std::string& text, size_t width) {
    for (size_t i = 0; i < width && i < text.size(); ++i) b[at + i] = static_cast<uint8_t>(text[i]);
}

void appendText(std::vector<uint8_t>& b, const std::string& text) {
    b.insert(b.end(), text.begin(), text.end());
    b.push_back(0);
}

bool isVirtual(const OldFixtureField& f) { return (f.typeByte & 0x80) != 0; }

// Descriptors of fixed size come first, one per field, with pictures and expressions appended
// behind them. Each descriptor stores its text's offset from the start of the area, so the size is
// read before the text is appended. `d` is an index because appending can move the vector's
// memory.
std::vector<uint8_t> plainArea(const OldFixtureTable& t) {
    const size_t count = t.fields.size();
    std::vector<uint8_t> area(count * OLD_FIXTURE_DESCRIPTOR, 0);
    std::vector<int> offsets = old_fixture_offsets(t);
    for (size_t i = 0; i < count; ++i) {
        const OldFixtureField& f = t.fields[i];
        size_t d = i * OLD_FIXTURE_DESCRIPTOR;
        putText(area, d, f.name, 8);
        area[d + 9] = f.typeByte;
        put2(&area[d + 12], f.width);
        put2(&area[d + 14], f.readCodes);
        put2(&area[d + 16], f.writeCodes);
        if (!f.picture.empty()) {
            put2(&area[d + 18], static_cast<uint16_t>(area.size()));
            appendText(area, f.picture);
        }
        // Descriptor bytes 10 and 11 have two uses: the expression's offset in this area for a
        // virtual field, the place in the record for the others.
        if (isVirtual(f)) {
            put2(&area[d + 10], static_cast<uint16_t>(area.size()));
            area.insert(area.end(), f.expression.begin(), f.expression.end());
            area.push_back(0);
        } else {
            put2(&area[d + 10], static_cast<uint16_t>(offsets[i]));
        }
    }
    return area;
}

} // namespace

OldFixtureField old_field(const std::string& name, uint8_t typeByte, uint16_t width, int offset) {
    OldFixtureField f;
    f.name = name;
    f.typeByte = typeByte;
    f.width = width;
    f.offset = offset;
    return f;
}

// A field without an offset of its own goes behind the furthest end so far, not behind its
// neighbour. With widths 4, 2, 1 and the second field set to offset 1, the result is 0, 1, 4.
// Virtual fields get -1, which keeps the list parallel to the fields.
std::vector<int> old_fixture_offsets(const OldFixtureTable& t) {
    std::vector<int> offsets;
    int next = 0;
    for (const OldFixtureField& f : t.fields) {
        if (isVirtual(f)) {
            offsets.push_back(-1);
            continue;
        }
        int at = f.offset >= 0 ? f.offset : next;
        offsets.push_back(at);
        if (at + f.width > next) next = at + f.width;
    }
    return offsets;
}

int old_fixture_record_length(const OldFixtureTable& t) {
    // A given length wins even when the fields need more or less; otherwise the furthest field end
    // counts, 0 if no field is stored.
    if (t.recordLength >= 0) return t.recordLength;
    int end = 0;
    std::vector<int> offsets = old_fixture_offsets(t);
    for (size_t i = 0; i < t.fields.size(); ++i)
        if (offsets[i] >= 0 && offsets[i] + t.fields[i].width > end) end = offsets[i] + t.fields[i].width;
    return end;
}

// `values` has entries for stored fields only, in field order; virtual fields use none up. Short
// or absent values leave zeros, and long ones are cut at the field's width. at() throws
// std::out_of_range when a given record length is too small for the bytes written.
std::vector<uint8_t> old_fixture_record(const OldFixtureTable& t, const std::vector<std::vector<uint8_t>>& values) {
    std::vector<uint8_t> record(static_cast<size_t>(old_fixture_record_length(t)), 0);
    std::vector<int> offsets = old_fixture_offsets(t);
    size_t v = 0;
    for (size_t i = 0; i < t.fields.size() && v < values.size(); ++i) {
        if (offsets[i] < 0) continue;
        const std::vector<uint8_t>& value = values[v++];
        for (size_t k = 0; k < t.fields[i].width && k < value.size(); ++k)
            record.at(static_cast<size_t>(offsets[i]) + k) = value[k];
    }
    return record;
}

OldFixtureTable old_password_file(const std::vector<PasswordUser>& users) {
    OldFixtureTable t;
    t.kindByte = 3;
    t.tableName = "PPASS";
    t.fields = {old_field("#MARK", 2, 1), old_field("U", 4, 17), old_field("P", 4, 13), old_field("READ", 3, 2),
                old_field("WRITE", 3, 2)};
    const auto text = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
    const auto word = [](uint16_t v) {
        return std::vector<uint8_t>{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    };
    // The fields must be set by now, as old_fixture_record lays out each record from them: offsets
    // 0, 1, 18, 31 and 33, 35 bytes in all.
    for (const PasswordUser& u : users)
        t.records.push_back(old_fixture_record(
            t,
            {{static_cast<uint8_t>(u.deleted ? 1 : 0)}, text(u.name), text(u.password), word(u.read), word(u.write)}));
    return t;
}

// The area is completed in plain form, then scrambled, and only then measured and copied behind
// the header, which itself stays plain. Offsets and sizes are stored as words, so the area must
// stay below 65536 bytes.
std::vector<uint8_t> old_fixture_head(const OldFixtureTable& t) {
    std::vector<uint8_t> area = plainArea(t);
    uint16_t descriptionOffset = 0;
    if (t.descriptions) {
        descriptionOffset = static_cast<uint16_t>(area.size());
        for (const OldFixtureField& f : t.fields) {
            std::vector<uint8_t> slot(OLD_FIXTURE_SLOT, 0);
            putText(slot, 0, f.description, 35);
            area.insert(area.end(), slot.begin(), slot.end());
        }
    }
    area.push_back(static_cast<uint8_t>(t.security));
    area.push_back(static_cast<uint8_t>(t.security >> 8));
    // The hook sees the plain area with the security word at its end and may change its length,
    // since sizes are taken later.
    if (t.editArea) t.editArea(area);

    uint8_t key = effective_key(t.scrambleKey, t.kindByte, t.security);
    scramble(area.data(), area.size(), key);
    // For these kinds the last word of the area is put back in plain form, so this must follow
    // scramble().
    if ((t.kindByte & 0x80) && area.size() >= 2) {
        area[area.size() - 2] = static_cast<uint8_t>(t.security);
        area[area.size() - 1] = static_cast<uint8_t>(t.security >> 8);
    }

    size_t headLength = OLD_FIXTURE_HEADER + area.size();
    // Rounds up to whole 128-byte blocks: 300 bytes take 3 blocks, and the 84 left over stay zero.
    size_t headerBlocks = (headLength + 127) / 128;
    std::vector<uint8_t> head(headerBlocks * 128, 0);
    head[0] = t.kindByte;
    head[1] = t.scrambleKey;
    put2(&head[4], static_cast<uint16_t>(area.size()));
    put2(&head[6], static_cast<uint16_t>(headerBlocks));
    put2(&head[10], static_cast<uint16_t>(t.records.size()));
    put2(&head[12], t.readCodes);
    put2(&head[14], t.writeCodes);
    put2(&head[18], static_cast<uint16_t>(old_fixture_record_length(t)));
    putText(head, 22, t.updateDate, 10);
    putText(head, 32, t.createDate, 10);
    putText(head, 42, t.tableName, 8);
    put2(&head[70], descriptionOffset);
    head[79] = static_cast<uint8_t>(t.fields.size());
    head[88] = t.exclusiveOnly;
    std::copy(area.begin(), area.end(), head.begin() + OLD_FIXTURE_HEADER);
    return head;
}

std::vector<uint8_t> old_fixture_bytes(const OldFixtureTable& t) {
    std::vector<uint8_t> file = old_fixture_head(t);
    uint8_t key = effective_key(t.scrambleKey, t.kindByte, t.security);
    // Taken by value, so scrambling leaves the table's own records unchanged.
    for (std::vector<uint8_t> record : t.records) {
        scramble(record.data(), record.size(), key);
        file.insert(file.end(), record.begin(), record.end());
    }
    return file;
}

namespace {

void writeAll(std::FILE* f, const std::vector<uint8_t>& bytes, const std::string& path) {
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
        throw std::runtime_error("cannot write " + path);
}

} // namespace

void write_old_fixture(const std::string& path, const OldFixtureTable& t) {
    write_file_bytes(path, old_fixture_bytes(t));
}

// Writes `count` records through one buffer, so large tables need little memory; t.records is
// ignored. `make` gets numbers from 1 and a zeroed record to fill in plain form. The header keeps
// the low 16 bits of the count: 70000 is stored as 4464.
void write_old_fixture_stream(const std::string& path, const OldFixtureTable& t, uint32_t count,
                              const std::function<void(uint32_t, std::vector<uint8_t>&)>& make) {
    std::vector<uint8_t> head = old_fixture_head(t);
    put2(&head[10], static_cast<uint16_t>(count));
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) throw std::runtime_error("cannot create " + path);
    writeAll(f, head, path);
    uint8_t key = effective_key(t.scrambleKey, t.kindByte, t.security);
    std::vector<uint8_t> record(static_cast<size_t>(old_fixture_record_length(t)));
    for (uint32_t n = 1; n <= count; ++n) {
        // The buffer still holds the previous record in scrambled form.
        std::fill(record.begin(), record.end(), 0);
        make(n, record);
        scramble(record.data(), record.size(), key);
        writeAll(f, record, path);
    }
    // Buffered bytes may reach the disk only here, so a full disk can first show at the close.
    if (std::fclose(f) != 0) throw std::runtime_error("cannot write " + path);
}

// The exponent counts digits before the point, or goes down for zeros right after it. "12.5" gives
// C2 12 50 and zeros; "0.05" has exponent -1 and gives BF 50 and zeros. Digits past the fourteenth
// are cut, not rounded.
std::array<uint8_t, 8> old_number(const std::string& text) {
    bool negative = !text.empty() && text[0] == '-';
    std::string digits;
    int exponent = 0;
    bool seenPoint = false;
    for (size_t i = negative ? 1 : 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '.') {
            seenPoint = true;
            continue;
        }
        if (c < '0' || c > '9') throw std::invalid_argument("bad number " + text);
        if (digits.empty() && c == '0') {
            if (seenPoint) --exponent; // leading zeros after the point
            continue;
        }
        digits.push_back(c);
        if (!seenPoint) ++exponent;
    }
    std::array<uint8_t, 8> n{};
    // Zero has its own first byte and returns before the sign is applied, so "-0" equals "0".
    if (digits.empty()) {
        n[0] = 0x80;
        return n;
    }
    if (digits.size() > 14) digits.resize(14);
    n[0] = static_cast<uint8_t>(192 + exponent);
    for (size_t i = 0; i < digits.size(); ++i) {
        int d = digits[i] - '0';
        n[1 + i / 2] |= static_cast<uint8_t>(i % 2 == 0 ? d << 4 : d);
    }
    return negative ? old_number_negated(n) : n;
}

// Expects a nonzero number. For 12.5 the first byte C2 becomes 3D and the digits 125 become 875,
// giving 3D 87 50 and zeros. Negating twice gives the number back.
std::array<uint8_t, 8> old_number_negated(const std::array<uint8_t, 8>& number) {
    std::array<uint8_t, 8> n{};
    n[0] = static_cast<uint8_t>(~number[0]);
    // The digits of 10^14 minus the magnitude: 0 minus it, with borrow.
    int borrow = 0;
    // Runs from the last digit to the first so that the borrow moves left; even positions are the
    // high half of a byte.
    for (int i = 13; i >= 0; --i) {
        int d = i % 2 == 0 ? number[1 + i / 2] >> 4 : number[1 + i / 2] & 0x0F;
        int r = 0 - d - borrow;
        borrow = r < 0 ? 1 : 0;
        if (r < 0) r += 10;
        n[1 + i / 2] |= static_cast<uint8_t>(i % 2 == 0 ? r << 4 : r);
    }
    return n;
}
