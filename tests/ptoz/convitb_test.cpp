// Data table conversion: the converted header, descriptor area and records
// checked byte by byte against the older table they came from.
#include "ptoz_harness.h"
#include "table_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes numberBytes(const std::string& text) {
    auto n = old_number(text);
    return Bytes(n.begin(), n.end());
}

// Expression of the virtual field: a name operand, a number constant, a
// text holding the code 0xF8, then an operator.
Bytes olderExpression() {
    Bytes e = {0xF7, 0x00, 'A', 'M', 'O', 'U', 'N', 'T', 0x00, 0xF8};
    Bytes n = numberBytes("123.45");
    e.insert(e.end(), n.begin(), n.end());
    Bytes rest = {0xE9, 'x', 0xF8, 'y', 0x00, 0x03};
    e.insert(e.end(), rest.begin(), rest.end());
    return e;
}

Bytes convertedExpression() {
    Bytes e = {0xF7, 0x00, 'A', 'M', 'O', 'U', 'N', 'T', 0x00, 0xF8, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xDC, 0x5E, 0x40};
    Bytes rest = {0xE9, 'x', 0xF8, 'y', 0x00, 0x03};
    e.insert(e.end(), rest.begin(), rest.end());
    return e;
}

// Fields stored out of order and with gaps, a virtual field, pictures,
// descriptions, a name of eight characters, customized security.
OldFixtureTable richTable() {
    OldFixtureTable t;
    t.kindByte = 0x81;
    t.scrambleKey = 0x33;
    t.security = 0x1234;
    t.readCodes = 0x0003;
    t.writeCodes = 0x0001;
    t.exclusiveOnly = 1;
    t.tableName = "OLDNAME";
    t.descriptions = true;
    t.recordLength = 32;
    OldFixtureField name = old_field("NAME", 4, 12, 0);
    name.readCodes = 0x0001;
    name.writeCodes = 0x0002;
    name.picture = "XXXXXXXXXXX";
    name.description = "Customer name";
    OldFixtureField amount = old_field("AMOUNT", 1, 8, 14);
    amount.picture = "9999.99";
    OldFixtureField total = old_field("TOTAL", 0x81, 8);
    total.expression = olderExpression();
    total.description = "Computed from AMOUNT, thirty-five c";
    t.fields = {old_field("#MARK", 2, 1, 31),   name, amount, total, old_field("RAW", 0x33, 4, 22),
                old_field("LONGNAME", 4, 5, 26)};
    t.records = {
        old_fixture_record(t,
                           {{0}, fixture_bytes("Smith"), numberBytes("123.45"), {1, 2, 3, 4}, fixture_bytes("abcd")}),
        old_fixture_record(t, {{1}, fixture_bytes("Jones"), numberBytes("-5"), {0xF8, 0, 0, 9}, fixture_bytes("")}),
        old_fixture_record(t, {{0}, fixture_bytes("Nobody"), numberBytes("0"), {}, fixture_bytes("zz")}),
    };
    return t;
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST(Convitb, WritesTheConvertedTableAsLaidOut) {
    ScratchFolder dir;
    Bytes older = old_fixture_bytes(richTable());
    older[22 + 9] = 'Y'; // the update date is carried as its ten stored bytes
    older[32 + 9] = 'X'; // the creation date only up to its zero byte
    write_file_bytes(dir.file("cust.itb"), older);

    RunResult r = run_ptoz(dir.path(), {"cust.itb"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file_bytes(dir.file("cust.bak")), older);
    const Bytes file = read_file_bytes(dir.file("cust.itb"));
    ASSERT_GE(file.size(), 158u);

    // Area: 6 descriptors, pictures of NAME and AMOUNT, the expression of
    // TOTAL, 6 description slots, 2 security bytes.
    const size_t expressionAt = 156 + 12 + 8;
    const size_t slotsAt = expressionAt + convertedExpression().size() + 1;
    const size_t areaLength = slotsAt + 6 * 36 + 2;
    EXPECT_EQ(file[0], 0x91);
    EXPECT_EQ(get2(&file[2]), 4u);         // recordBlocks
    EXPECT_EQ(get2(&file[4]), areaLength); // descriptorLength
    EXPECT_EQ(get2(&file[6]), (158 + areaLength - 1) / 128 + 1);
    EXPECT_EQ(get2(&file[8]), 158 + areaLength); // headerLength
    EXPECT_EQ(get4(&file[10]), 3u);              // recordCount
    EXPECT_EQ(get2(&file[14]), 0x0003u);
    EXPECT_EQ(get2(&file[16]), 0x0001u);
    EXPECT_EQ(get2(&file[18]), 38u); // totalWidth, virtual included
    EXPECT_EQ(get2(&file[20]), 30u); // recordLength
    EXPECT_EQ(get2(&file[22]), 1u);  // updateCount
    EXPECT_EQ(Bytes(file.begin() + 24, file.begin() + 34), cat({fixture_bytes("03/04/91"), {0, 'Y'}}));
    EXPECT_EQ(Bytes(file.begin() + 34, file.begin() + 44), cat({fixture_bytes("01/02/90"), {0, 0}}));
    EXPECT_EQ(Bytes(file.begin() + 44, file.begin() + 53), cat({fixture_bytes("CUST"), Bytes(5, 0)}));
    EXPECT_EQ(get2(&file[66]), 0u);      // blockSize
    EXPECT_EQ(get4(&file[72]), slotsAt); // descriptionOffset
    EXPECT_EQ(file[85], 6);
    EXPECT_EQ(file[98], 1);

    // Descriptors: stored fields packed in field order from 0.
    const Bytes area = plain_descriptor_area(file);
    struct Descriptor {
        const char* name;
        uint8_t type;
        uint32_t offset;
        unsigned width, read, write;
        uint32_t picture;
    } expected[] = {
        {"#MARK", 2, 0, 1, 0xFFFF, 0xFFFF, 0},
        {"NAME", 4, 1, 12, 0x0001, 0x0002, 156},
        {"AMOUNT", 1, 13, 8, 0xFFFF, 0xFFFF, 168},
        {"TOTAL", 0x81, static_cast<uint32_t>(expressionAt), 8, 0xFFFF, 0xFFFF, 0},
        {"RAW", 0x33, 21, 4, 0xFFFF, 0xFFFF, 0},
        {"LONGNAME", 4, 25, 5, 0xFFFF, 0xFFFF, 0},
    };
    for (size_t i = 0; i < 6; ++i) {
        const size_t d = i * 26;
        std::string name(reinterpret_cast<const char*>(&area[d]));
        EXPECT_EQ(name, expected[i].name);
        EXPECT_EQ(area[d + 8], name.size() == 8 ? 0 : area[d + 8]);
        EXPECT_EQ(area[d + 9], expected[i].type) << name;
        EXPECT_EQ(get4(&area[d + 10]), expected[i].offset) << name;
        EXPECT_EQ(get2(&area[d + 14]), expected[i].width) << name;
        EXPECT_EQ(get2(&area[d + 16]), expected[i].read) << name;
        EXPECT_EQ(get2(&area[d + 18]), expected[i].write) << name;
        EXPECT_EQ(get4(&area[d + 20]), expected[i].picture) << name;
        EXPECT_EQ(get2(&area[d + 24]), 0u) << name;
    }
    EXPECT_EQ(Bytes(area.begin() + 156, area.begin() + expressionAt),
              cat({fixture_bytes("XXXXXXXXXXX"), {0}, fixture_bytes("9999.99"), {0}}));
    EXPECT_EQ(Bytes(area.begin() + expressionAt, area.begin() + slotsAt), cat({convertedExpression(), {0}}));
    auto slot = [&](size_t i) { return Bytes(area.begin() + slotsAt + 36 * i, area.begin() + slotsAt + 36 * (i + 1)); };
    EXPECT_EQ(slot(0), Bytes(36, 0));
    EXPECT_EQ(slot(1), cat({fixture_bytes("Customer name"), Bytes(23, 0)}));
    EXPECT_EQ(slot(3), cat({fixture_bytes("Computed from AMOUNT, thirty-five c"), {0}}));
    // The security bytes stand in plain at the end of the stored area.
    EXPECT_EQ(file[158 + areaLength - 2], 0x34);
    EXPECT_EQ(file[158 + areaLength - 1], 0x12);

    // Records: fields moved to their new places, numbers turned to doubles.
    FixtureTable converted = read_fixture_table(dir.file("cust.itb"));
    ASSERT_EQ(converted.records.size(), 3u);
    EXPECT_EQ(converted.records[0], cat({{0},
                                         fixture_bytes("Smith"),
                                         Bytes(7, 0),
                                         {0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xDC, 0x5E, 0x40},
                                         {1, 2, 3, 4},
                                         fixture_bytes("abcd"),
                                         {0}}));
    EXPECT_EQ(converted.records[1],
              cat({{1}, fixture_bytes("Jones"), Bytes(7, 0), double_bytes(-5.0), {0xF8, 0, 0, 9}, Bytes(5, 0)}));
    EXPECT_EQ(
        converted.records[2],
        cat({{0}, fixture_bytes("Nobody"), Bytes(6, 0), Bytes(8, 0), Bytes(4, 0), fixture_bytes("zz"), Bytes(3, 0)}));
    // The first record starts at the first block boundary after the area.
    EXPECT_EQ(file.size(), get2(&file[6]) * 128u + 3 * 30);
}

// The new scrambleKey: the low byte of seconds, minutes, hours, day of the
// month, month (0 to 11) and years since 1900 at the conversion, plus the
// character codes of "ztmp_tmp.$$$".
TEST(Convitb, NewScrambleKeyComesFromTheClockAndTheTemporaryName) {
    ScratchFolder dir;
    write_old_fixture(dir.file("T.ITB"), sample_table());
    // The converter reads the precise clock; time() may lag it a little.
    auto now = [] {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        return ts.tv_sec;
    };
    const std::time_t before = now();
    RunResult r = run_ptoz(dir.path(), {"T.ITB"});
    const std::time_t after = now();
    ASSERT_EQ(r.status, 0) << r.err;
    unsigned nameSum = 0;
    for (char c : std::string("ztmp_tmp.$$$")) nameSum += static_cast<uint8_t>(c);
    std::vector<unsigned> keys;
    for (std::time_t t = before; t <= after; ++t) {
        std::tm tm{};
        localtime_r(&t, &tm);
        keys.push_back((tm.tm_sec + tm.tm_min + tm.tm_hour + tm.tm_mday + tm.tm_mon + tm.tm_year + nameSum) & 0xFF);
    }
    const unsigned key = read_file_bytes(dir.file("T.ITB")).at(1);
    EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key;
}

TEST(Convitb, TableWithoutRecordsKeepsBothDatesAndCountsNoUpdate) {
    ScratchFolder dir;
    OldFixtureTable t = sample_table();
    t.records.clear();
    t.updateDate = "12/31/99";
    t.createDate = "06/15/88";
    write_old_fixture(dir.file("EMPTY.ITB"), t);
    RunResult r = run_ptoz(dir.path(), {"EMPTY.ITB"});
    ASSERT_EQ(r.status, 0) << r.err;
    FixtureTable converted = read_fixture_table(dir.file("EMPTY.ITB"));
    EXPECT_EQ(converted.kindByte, 17);
    EXPECT_EQ(converted.updateDate, "12/31/99");
    EXPECT_EQ(converted.createDate, "06/15/88");
    EXPECT_EQ(converted.updateCount, 0);
    Bytes file = read_file_bytes(dir.file("EMPTY.ITB"));
    EXPECT_EQ(get4(&file[10]), 0u);
    ASSERT_EQ(converted.fields.size(), 3u);
    EXPECT_EQ(converted.fields[2].name, "PRICE");
}

TEST(Convitb, PasswordKindWithSecurityBytesBecomesKind19InPlace) {
    ScratchFolder dir;
    OldFixtureTable t = sample_table();
    t.kindByte = 0x83;
    t.security = 0xBEEF;
    t.scrambleKey = 0;
    write_old_fixture(dir.file("users.igu"), t);
    RunResult r = run_ptoz(dir.path(), {"users.igu"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "ptoz: converting file users.igu - conversion complete\n");
    FixtureTable converted = read_fixture_table(dir.file("users.igu"));
    EXPECT_EQ(converted.kindByte, 0x93);
    EXPECT_EQ(converted.securityValue, 0xBEEF);
    EXPECT_EQ(converted.records.size(), 2u);
    EXPECT_FALSE(file_exists(dir.file("zpass.igu")));
}

TEST(Convitb, NameWithoutExtensionIsLookedForWithItb) {
    ScratchFolder dir;
    write_file_bytes(dir.file("CUST"), {0x01}); // what the search finds
    Bytes older = old_fixture_bytes(sample_table());
    write_file_bytes(dir.file("CUST.itb"), older);
    RunResult r = run_ptoz(dir.path(), {"CUST"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(kind_byte_of(dir.file("CUST.itb")), 17);
    EXPECT_EQ(read_file_bytes(dir.file("CUST.bak")), older);
    EXPECT_EQ(read_file_bytes(dir.file("CUST")), Bytes{0x01});
}

TEST(Convitb, ConvertsTheLargestOlderTable) {
    ScratchFolder dir;
    OldFixtureTable t = sample_table();
    t.records.clear();
    auto price = old_number("7");
    write_old_fixture_stream(dir.file("BIG.ITB"), t, 65535, [&](uint32_t n, Bytes& record) {
        record[1] = static_cast<uint8_t>('A' + n % 26);
        record[2] = static_cast<uint8_t>(n);
        record[3] = static_cast<uint8_t>(n >> 8);
        std::copy(price.begin(), price.end(), record.begin() + 11);
    });
    RunResult r = run_ptoz(dir.path(), {"BIG.ITB"});
    ASSERT_EQ(r.status, 0) << r.err;
    FixtureTable converted = read_fixture_table(dir.file("BIG.ITB"));
    ASSERT_EQ(converted.records.size(), 65535u);
    // Every record in its place: the copy hands records to the disk in
    // batches while it goes on, and none may be lost or repeated at a seam.
    for (uint32_t n = 1; n <= 65535; ++n) {
        const Bytes& rec = converted.records[n - 1];
        if (rec[1] != 'A' + n % 26 || (rec[2] | rec[3] << 8) != static_cast<int>(n & 0xFFFF) ||
            Bytes(rec.begin() + 11, rec.end()) != double_bytes(7.0)) {
            ADD_FAILURE() << "record " << n;
            break;
        }
    }
    EXPECT_EQ(get4(read_file_bytes(dir.file("BIG.ITB")).data() + 10), 65535u);
}

// A read-only table (write codes empty) converts with all its records.
TEST(Convitb, ReadOnlyTableKeepsItsRecords) {
    ScratchFolder dir;
    OldFixtureTable t = sample_table();
    t.readCodes = 0x0001;
    t.writeCodes = 0;
    ASSERT_FALSE(t.records.empty());
    write_old_fixture(dir.file("RO.ITB"), t);
    RunResult r = run_ptoz(dir.path(), {"RO.ITB"});
    ASSERT_EQ(r.status, 0) << r.err;
    FixtureTable converted = read_fixture_table(dir.file("RO.ITB"));
    EXPECT_EQ(converted.writeCodes, 0);
    EXPECT_EQ(converted.records.size(), t.records.size());
}

// A table nobody may read or write cannot be opened once converted: the
// temporary file is removed and the source stays.
TEST(Convitb, ConvertedTableWithoutAccessIsRefused) {
    ScratchFolder dir;
    OldFixtureTable t = sample_table();
    t.readCodes = 0;
    t.writeCodes = 0;
    Bytes older = old_fixture_bytes(t);
    write_file_bytes(dir.file("T.ITB"), older);
    RunResult r = run_ptoz(dir.path(), {"T.ITB"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ptoz: converting file T.ITB - Access denied\n"
                     "convitb: cannot open input file ztmp_tmp.$$$\n"
                     "ptoz: unable to convert file - T.ITB\n");
    EXPECT_EQ(read_file_bytes(dir.file("T.ITB")), older);
    EXPECT_EQ(directory_names(dir.path()), std::vector<std::string>{"T.ITB"});
}

} // namespace
