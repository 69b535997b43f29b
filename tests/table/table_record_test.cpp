// Record access: positioning, reading, appending, field values, flushing,
// shared mode and the written-behind records of exclusive tables.
#include "table/table_internal.h"
#include "table_test_support.h"
#include "util/bytes.h"

#include <fstream>
#include <random>

namespace {

struct Rec {
    uint8_t mark;
    char name[10];
    uint8_t filler;
    uint8_t number[8];
    uint8_t code[2];
};
static_assert(sizeof(Rec) == 22);

Rec make_rec(const char* name, uint8_t number = 0, uint8_t mark = 0) {
    Rec r{};
    r.mark = mark;
    std::memcpy(r.name, name, strnlen(name, sizeof r.name));
    r.number[0] = number;
    r.code[0] = number;
    return r;
}

// "N12" and the like, without string concatenation.
std::string label(char letter, int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%c%d", letter, n);
    return text;
}

std::string name_of(TableHandle h) {
    Rec r{};
    if (table_read(h, &r) != 0) return "<read failed>";
    return std::string(r.name, strnlen(r.name, sizeof r.name));
}

FixtureTable table_of(int records) {
    FixtureTable t = sample_table();
    for (int i = 1; i <= records; ++i)
        t.records.push_back(sample_record(t, 0, label('R', i), static_cast<uint8_t>(i), static_cast<uint16_t>(i)));
    return t;
}

// Fails the `failAt`-th write call from now on (1 = the next one).
int writesSeen = 0, failAt = 0;
long failing_write(int fd, const void* buf, size_t count) {
    if (++writesSeen == failAt) {
        errno = EIO;
        return -1;
    }
    return ::write(fd, buf, count);
}
void fail_write_number(int n) {
    writesSeen = 0;
    failAt = n;
    dos_ops()->write = failing_write;
}

} // namespace

struct GotoCase {
    int32_t from; // current record before the call (0: none)
    int32_t n;
    int mode;
    int result;
    int32_t current; // current record afterwards
};

void PrintTo(const GotoCase& c, std::ostream* os) { *os << "from " << c.from << " n " << c.n << " mode " << c.mode; }

class GotoTest : public TableTest, public ::testing::WithParamInterface<GotoCase> {};

TEST_P(GotoTest, MovesOrReportsNoSuchRecord) {
    const GotoCase& c = GetParam();
    write_fixture_table(path("g.itb"), table_of(5));
    TableHandle h = table_open(17, path("g.itb").c_str(), TABLE_READWRITE, 1);
    ASSERT_NE(h, nullptr);
    if (c.from != 0) {
        ASSERT_EQ(table_goto(h, c.from, GOTO_RECORD), 0);
    }
    EXPECT_EQ(table_goto(h, c.n, c.mode), c.result);
    EXPECT_EQ(table_current_record(h), c.current);
    if (c.current != 0) {
        EXPECT_EQ(name_of(h), label('R', c.current));
    }
    table_discard(h);
}

INSTANTIATE_TEST_SUITE_P(Modes, GotoTest,
                         ::testing::Values(GotoCase{0, 1, GOTO_RECORD, 0, 1}, GotoCase{0, 5, GOTO_RECORD, 0, 5},
                                           GotoCase{2, 6, GOTO_RECORD, 1, 2}, // c + 1: no such record, nothing changes
                                           GotoCase{2, -1, GOTO_RECORD, 1, 2},
                                           GotoCase{3, 0, GOTO_RECORD, 0, 0}, // drops the current record
                                           GotoCase{3, 3, GOTO_RECORD, 0, 3}, GotoCase{2, 2, GOTO_FORWARD, 0, 4},
                                           GotoCase{2, 3, GOTO_FORWARD, 0, 5}, GotoCase{2, 4, GOTO_FORWARD, 1, 2},
                                           GotoCase{0, 0, GOTO_FROM_END, 0, 5}, // the last record
                                           GotoCase{0, 2, GOTO_FROM_END, 0, 3}, GotoCase{1, 5, GOTO_FROM_END, 0, 0},
                                           GotoCase{1, 6, GOTO_FROM_END, 1, 1}, GotoCase{4, 3, GOTO_BACK, 0, 1},
                                           GotoCase{4, 4, GOTO_BACK, 0, 0}, GotoCase{4, 5, GOTO_BACK, 1, 4},
                                           GotoCase{3, 1, 9, 0, 1})); // an unknown mode is mode 0

TEST_F(TableTest, EmptyTableAppendKeepsTheNewRecordCurrent) {
    write_fixture_table(path("e.itb"), table_of(0));
    TableHandle h = table_open(17, path("e.itb").c_str(), TABLE_READWRITE, 1);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(table_goto(h, 1, GOTO_RECORD), 1);
    Rec r = make_rec("FIRST", 7);
    ASSERT_EQ(table_append(h, &r), 0);
    EXPECT_EQ(table_goto(h, 1, GOTO_RECORD), 0); // t = k = c: stays current and pending
    EXPECT_EQ(table_current_record(h), 1);
    EXPECT_EQ(name_of(h), "FIRST");
    ASSERT_EQ(table_close(h), 0);

    FixtureTable back = read_fixture_table(path("e.itb"));
    ASSERT_EQ(back.records.size(), 1u);
    EXPECT_EQ(stored_name(back, 0), "FIRST");
    EXPECT_EQ(back.records[0][11], 7); // NUM from the structure's even offset 12
    EXPECT_EQ(back.updateCount, 1);
}

TEST_F(TableTest, ReadUsesTheCallerLayoutAndSkipsFieldsWithoutReadCodes) {
    FixtureTable t = table_of(1);
    for (FixtureField& f : t.fields) f.readCodes = 0x0003;
    t.fields[3].readCodes = 0x0002; // NUM closed to the user's code A
    write_fixture_table(path("r.itb"), t);
    TableHandle h = table_open(17, path("r.itb").c_str(), TABLE_READONLY, 1);
    ASSERT_NE(h, nullptr);
    Rec r;
    EXPECT_EQ(table_read(h, &r), -1);
    EXPECT_EQ(table_error(0), TE_NO_CURRENT);
    ASSERT_EQ(table_goto(h, 1, GOTO_RECORD), 0);
    std::memset(&r, 0xEE, sizeof r);
    ASSERT_EQ(table_read(h, &r), 0);
    EXPECT_EQ(std::string(r.name), "R1");
    EXPECT_EQ(r.filler, 0xEE);
    EXPECT_EQ(r.number[0], 0xEE); // not readable: left as it was
    EXPECT_EQ(r.code[0], 1);

    access_read_codes(0x0004); // no field readable at all
    EXPECT_EQ(table_read(h, &r), -1);
    EXPECT_EQ(table_error(0), TE_ACCESS_DENIED);
    table_discard(h);
}

TEST_F(TableTest, AppendFillsWritableFieldsAndZeroesTheOthers) {
    FixtureTable t = table_of(0);
    t.fields[1].writeCodes = 0x0002; // NAME not writable by code A
    write_fixture_table(path("a.itb"), t);
    TableHandle h = table_open(17, path("a.itb").c_str(), TABLE_READWRITE, 1);
    ASSERT_NE(h, nullptr);
    Rec r = make_rec("HIDDEN", 9);
    ASSERT_EQ(table_append(h, &r), 0);
    ASSERT_EQ(table_append(h, nullptr), 0);
    ASSERT_EQ(table_close(h), 0);
    FixtureTable back = read_fixture_table(path("a.itb"));
    ASSERT_EQ(back.records.size(), 2u);
    EXPECT_EQ(stored_name(back, 0), "");
    EXPECT_EQ(back.records[0][11], 9);
    EXPECT_EQ(back.records[1], std::vector<uint8_t>(21, 0));
}

TEST_F(TableTest, AppendNeedsTheTableWriteCodes) {
    FixtureTable t = table_of(0);
    t.writeCodes = 0x0002;
    write_fixture_table(path("a.itb"), t);
    TableHandle h = table_open(17, path("a.itb").c_str(), TABLE_READWRITE, 1);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(table_append(h, nullptr), -1);
    EXPECT_EQ(table_error(0), TE_ACCESS_DENIED);
    table_discard(h);
}

// The writer of a table it made itself copies records past the access test,
// and they are counted like any appended record.
TEST_F(TableTest, AppendCopyWritesARecordAsItStandsWithoutTheAccessTest) {
    FixtureTable t = table_of(0);
    t.writeCodes = 0;
    write_fixture_table(path("a.itb"), t);
    TableHandle h = table_open(17, path("a.itb").c_str(), TABLE_READWRITE, 1);
    ASSERT_NE(h, nullptr);
    std::vector<uint8_t> bytes(21);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i + 1);
    bytes[0] = 0;
    ASSERT_EQ(table_append_copy(h, bytes.data()), 0);
    ASSERT_EQ(table_close(h), 0);
    FixtureTable back = read_fixture_table(path("a.itb"));
    ASSERT_EQ(back.records.size(), 1u);
    EXPECT_EQ(back.records[0], bytes);
}

TEST_F(TableTest, PutAndGetFieldByType) {
    FixtureTable t = table_of(1);
    t.fields.push_back({"SHORT", FIELD_STRING, 5});
    t.fields.push_back({"ODD", 7, 2});
    t.fields.push_back({"LOCKED", FIELD_STRING, 3, 0x0002, 0x0002});
    t.records[0].resize(31, 0);
    write_fixture_table(path("p.itb"), t);
    TableHandle h = table_open(17, path("p.itb").c_str(), TABLE_READWRITE, 1);
    ASSERT_NE(h, nullptr);
    char text[16] = {};
    EXPECT_EQ(table_put_field(h, "SHORT", "X"), -1);
    EXPECT_EQ(table_error(0), TE_NO_CURRENT);
    ASSERT_EQ(table_goto(h, 1, GOTO_RECORD), 0);

    ASSERT_EQ(table_put_field(h, "short", "ABCDEFG"), 0);
    ASSERT_EQ(table_get_field(h, "SHORT", text), 0);
    EXPECT_EQ(std::string(text, 5), std::string("ABCD\0", 5));

    const uint16_t big = 256, zero = 0;
    ASSERT_EQ(table_put_field(h, "#MARK", &big), 0);
    EXPECT_EQ(table_record_data(h)[0], 1);
    ASSERT_EQ(table_put_field(h, "#MARK", &zero), 0);
    EXPECT_EQ(table_record_data(h)[0], 0);

    const uint8_t number[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(table_put_field(h, "NUM", number), 0);
    uint8_t back[8] = {};
    ASSERT_EQ(table_get_field(h, "NUM", back), 0);
    EXPECT_EQ(std::memcmp(back, number, 8), 0);

    struct Case {
        const char* field;
        int error;
    };
    for (Case c : {Case{"TOTAL", TE_VIRTUAL_FIELD}, Case{"ODD", TE_UNRECOGNIZED_TYPE}, Case{"LOCKED", TE_ACCESS_DENIED},
                   Case{"NOPE", TE_UNDEFINED_NAME}}) {
        table_error(1);
        EXPECT_EQ(table_put_field(h, c.field, "ab"), -1) << c.field;
        EXPECT_EQ(table_error(0), c.error) << c.field;
        table_error(1);
        EXPECT_EQ(table_get_field(h, c.field, text), -1) << c.field;
        EXPECT_EQ(table_error(0), c.error) << c.field;
    }
    ASSERT_EQ(table_close(h), 0);
    FixtureTable file = read_fixture_table(path("p.itb"));
    EXPECT_EQ(std::vector<uint8_t>(file.records[0].begin() + 11, file.records[0].begin() + 19),
              std::vector<uint8_t>(number, number + 8));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&file.records[0][21]), 5), std::string("ABCD\0", 5));
}

TEST_F(TableTest, TwoAppendsInARowCountTheFirstWhenTheSecondIsAppended) {
    write_fixture_table(path("s.itb"), table_of(0));
    TableHandle h = table_open(17, path("s.itb").c_str(), TABLE_READWRITE, 0); // shared
    ASSERT_NE(h, nullptr);
    Rec a = make_rec("ONE"), b = make_rec("TWO");
    ASSERT_EQ(table_append(h, &a), 0);
    EXPECT_EQ(read_fixture_table(path("s.itb")).records.size(), 0u);
    ASSERT_EQ(table_append(h, &b), 0);
    FixtureTable mid = read_fixture_table(path("s.itb"));
    ASSERT_EQ(mid.records.size(), 1u);
    EXPECT_EQ(stored_name(mid, 0), "ONE");
    EXPECT_EQ(mid.updateCount, 1);
    ASSERT_EQ(table_close(h), 0);
    FixtureTable end = read_fixture_table(path("s.itb"));
    ASSERT_EQ(end.records.size(), 2u);
    EXPECT_EQ(stored_name(end, 1), "TWO");
}

TEST_F(TableTest, SharedModeCountsRecordsAppendedThroughAnotherHandle) {
    write_fixture_table(path("s.itb"), table_of(2));
    TableHandle first = table_open(17, path("s.itb").c_str(), TABLE_READWRITE, 0);
    TableHandle second = table_open(17, path("s.itb").c_str(), TABLE_READWRITE, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    Rec r = make_rec("FROM1");
    ASSERT_EQ(table_append(first, &r), 0);
    ASSERT_EQ(table_goto(first, 0, GOTO_RECORD), 0); // writes and counts it

    TableInfo info;
    ASSERT_EQ(table_info(second, &info), 0);
    EXPECT_EQ(info.recordCount, 3);
    ASSERT_EQ(table_goto(second, 0, GOTO_FROM_END), 0);
    EXPECT_EQ(table_current_record(second), 3);
    EXPECT_EQ(name_of(second), "FROM1");

    // The second handle's new record goes after the records counted meanwhile.
    Rec s = make_rec("FROM2");
    ASSERT_EQ(table_append(second, &s), 0);
    Rec t = make_rec("FROM1B");
    ASSERT_EQ(table_append(first, &t), 0);            // first's count is refreshed: slot 4
    ASSERT_EQ(table_goto(second, 0, GOTO_RECORD), 0); // second's record lands at 4 first
    ASSERT_EQ(table_close(first), 0);                 // first's lands at 5
    ASSERT_EQ(table_close(second), 0);

    FixtureTable back = read_fixture_table(path("s.itb"));
    ASSERT_EQ(back.records.size(), 5u);
    EXPECT_EQ(stored_name(back, 2), "FROM1");
    EXPECT_EQ(stored_name(back, 3), "FROM2");
    EXPECT_EQ(stored_name(back, 4), "FROM1B");
}

TEST_F(TableTest, ChangesReachTheFileAtFlushReleaseAndClose) {
    write_fixture_table(path("c.itb"), table_of(3));
    TableHandle h = table_open(17, path("c.itb").c_str(), TABLE_READWRITE, 1);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(table_goto(h, 2, GOTO_RECORD), 0);
    ASSERT_EQ(table_put_field(h, "NAME", "CHANGED"), 0);
    ASSERT_EQ(table_flush(h), 0);
    EXPECT_EQ(stored_name(read_fixture_table(path("c.itb")), 1), "CHANGED");

    Rec r = make_rec("NEW");
    ASSERT_EQ(table_append(h, &r), 0);
    ASSERT_EQ(table_release(h), 0);
    EXPECT_EQ(table_current_record(h), 0);
    FixtureTable back = read_fixture_table(path("c.itb"));
    ASSERT_EQ(back.records.size(), 4u);
    EXPECT_EQ(stored_name(back, 3), "NEW");
    EXPECT_EQ(back.updateCount, 1);
    EXPECT_NE(back.updateDate, "01/02/03"); // today's date

    // Marking a record deleted through the record bytes.
    ASSERT_EQ(table_goto(h, 1, GOTO_RECORD), 0);
    table_record_data(h)[0] = 1;
    ASSERT_EQ(table_set_record_modified(h), 0);
    ASSERT_EQ(table_close(h), 0);
    back = read_fixture_table(path("c.itb"));
    EXPECT_EQ(back.records[0][0], 1);
    EXPECT_EQ(back.updateCount, 2);
}

// Written-behind records that cannot be written are reported; the current
// record, still only in the window, keeps its bytes even when the file can
// no longer be read either.
TEST_F(TableTest, FailedFlushOfWrittenBehindRecordsKeepsTheCurrentRecord) {
    write_fixture_table(path("c.itb"), table_of(3));
    TableHandle h = table_open(17, path("c.itb").c_str(), TABLE_READWRITE, 1);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(table_goto(h, 1, GOTO_RECORD), 0);
    ASSERT_EQ(table_put_field(h, "NAME", "CHANGED"), 0);
    ASSERT_EQ(table_goto(h, 2, GOTO_RECORD), 0);
    fail_write_number(1);
    dos_ops()->read = [](int, void*, size_t) -> long {
        errno = EIO;
        return -1;
    };
    EXPECT_EQ(table_flush(h), -1);
    EXPECT_EQ(table_error(0), TE_WRITE);
    EXPECT_EQ(name_of(h), "R2");
    dos_reset_ops();
    table_discard(h);
    EXPECT_EQ(stored_name(read_fixture_table(path("c.itb")), 0), "R1");
}

TEST_F(TableTest, DiscardKeepsWrittenRecordsAndDropsTheCurrentChange) {
    write_fixture_table(path("d.itb"), table_of(2));
    TableHandle h = table_open(17, path("d.itb").c_str(), TABLE_READWRITE, 1);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(table_goto(h, 1, GOTO_RECORD), 0);
    ASSERT_EQ(table_put_field(h, "NAME", "KEPT"), 0);
    ASSERT_EQ(table_goto(h, 2, GOTO_RECORD), 0); // record 1 written
    ASSERT_EQ(table_put_field(h, "NAME", "LOST"), 0);
    ASSERT_EQ(table_discard(h), 0);
    FixtureTable back = read_fixture_table(path("d.itb"));
    EXPECT_EQ(stored_name(back, 0), "KEPT");
    EXPECT_EQ(stored_name(back, 1), "R2");
}

// A last record cut short by the file's end (a write cut short) is a read
// error when it is reached (tables cut short further: table_open_test).
TEST_F(TableTest, RecordCutShortByTheFileEndIsAReadError) {
    write_fixture_table(path("short.itb"), table_of(3));
    const std::vector<uint8_t> whole = read_file_bytes(path("short.itb"));
    std::vector<uint8_t> bytes(whole.begin(), whole.end() - 5); // record 3 cut
    write_file_bytes(path("short.itb"), bytes);
    for (int exclusive : {1, 0}) {
        TableHandle h = table_open(17, path("short.itb").c_str(), TABLE_READONLY, exclusive);
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(table_goto(h, 2, GOTO_RECORD), 0);
        EXPECT_EQ(name_of(h), "R2");
        EXPECT_EQ(table_goto(h, 3, GOTO_RECORD), -1);
        EXPECT_EQ(table_error(0), TE_READ);
        EXPECT_EQ(table_current_record(h), 0);
        table_discard(h);
    }
}

// Records of no bytes counted would have every walk visit up to 2^31
// records that are not there: refused at open with error 48 (a count of
// records with bytes past the file's end: table_open_test).
TEST_F(TableTest, CountedRecordsOfNoBytesAreRefusedAtOpen) {
    struct Case {
        const char* what;
        std::vector<FixtureField> fields;
        uint32_t count;
        int error;
    };
    const Case cases[] = {
        {"no fields, 2^31 - 1 records", {}, 0x7FFFFFFF, TE_FILE_TYPE},
        {"only a virtual field",
         {{"V", FIELD_NUMBER | FIELD_VIRTUAL, 8, 0xFFFF, 0xFFFF, "", {0xE9, 'V', 0}, ""}},
         5,
         TE_FILE_TYPE},
    };
    for (const Case& c : cases) {
        FixtureTable t;
        t.fields = c.fields;
        std::vector<uint8_t> file = fixture_table_bytes(t);
        put4(file.data() + 10, c.count);
        write_file_bytes(path("odd.itb"), file);
        for (int exclusive : {1, 0}) {
            table_error(1);
            EXPECT_EQ(table_open(17, path("odd.itb").c_str(), TABLE_READONLY, exclusive), nullptr) << c.what;
            EXPECT_EQ(table_error(0), c.error) << c.what;
        }
    }
}

// Many records, so that walks cross the exclusive table's record window in
// both directions; changes made on the way must all arrive.
TEST_F(TableTest, LongWalksForwardAndBackSeeEveryRecord) {
    const int count = 7000;
    write_fixture_table(path("long.itb"), table_of(0));
    TableHandle h = table_open(17, path("long.itb").c_str(), TABLE_READWRITE, 1);
    ASSERT_NE(h, nullptr);
    for (int i = 1; i <= count; ++i) {
        Rec r = make_rec(label('N', i).c_str(), static_cast<uint8_t>(i));
        ASSERT_EQ(table_append(h, &r), 0);
    }
    ASSERT_EQ(table_flush(h), 0); // every record written behind is now in the file
    EXPECT_EQ(read_file_bytes(path("long.itb")).size(), 512u + count * 21u);
    for (int i = count; i >= 1; i -= 1) {
        ASSERT_EQ(table_goto(h, i, GOTO_RECORD), 0);
        ASSERT_EQ(name_of(h), label('N', i));
        if (i % 1000 == 0) {
            ASSERT_EQ(table_put_field(h, "NAME", label('M', i).c_str()), 0);
        }
    }
    ASSERT_EQ(table_close(h), 0);

    h = table_open(17, path("long.itb").c_str(), TABLE_READWRITE, 1);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(table_goto(h, 0, GOTO_FROM_END), 0);
    for (int i = count; i >= 1; --i) {
        std::string expected = label(i % 1000 == 0 ? 'M' : 'N', i);
        ASSERT_EQ(name_of(h), expected);
        ASSERT_EQ(table_goto(h, 1, GOTO_BACK), 0);
    }
    for (int i : {3500, 17, 6999, 1, 4000}) {
        ASSERT_EQ(table_goto(h, i, GOTO_RECORD), 0);
        ASSERT_EQ(name_of(h), label(i % 1000 == 0 ? 'M' : 'N', i));
    }
    table_discard(h);
    FixtureTable back = read_fixture_table(path("long.itb"));
    ASSERT_EQ(back.records.size(), static_cast<size_t>(count));
    EXPECT_EQ(stored_name(back, 6998), "N6999");
    EXPECT_EQ(stored_name(back, 6999), "M7000");
}

// Records of 64 bytes (data from offset 512): the windows an append and a
// forward walk transfer begin and end at multiples of 65536 in the file,
// but for the first one's start and the last one's end.
std::vector<std::pair<long, long>> transfers; // [start, end) of each done, in the file
long (*realRead)(int, void*, size_t) = nullptr;
long (*realWrite)(int, const void*, size_t) = nullptr;
long note_transfer(int fd, long done) {
    if (done > 64) {
        long end = dos_seek(fd, 0, DOS_SEEK_CUR);
        transfers.push_back({end - done, end});
    }
    return done;
}
long noting_read(int fd, void* buf, size_t count) { return note_transfer(fd, realRead(fd, buf, count)); }
long noting_write(int fd, const void* buf, size_t count) { return note_transfer(fd, realWrite(fd, buf, count)); }

TEST_F(TableTest, WindowTransfersKeepToMultiplesOf64K) {
    FixtureTable t;
    t.fields = {{"#MARK", FIELD_LOGICAL, 1}, {"NAME", FIELD_STRING, 63}};
    t.blockSize = 512; // the data from offset 512
    write_fixture_table(path("w.itb"), t);
    const int count = 5000;
    const long dataStart = 512;
    const long dataEnd = dataStart + count * 64L;
    realRead = dos_ops()->read;
    realWrite = dos_ops()->write;
    dos_ops()->read = noting_read;
    dos_ops()->write = noting_write;
    for (bool writing : {true, false}) {
        transfers.clear();
        TableHandle h = table_open(17, path("w.itb").c_str(), TABLE_READWRITE, 1);
        ASSERT_NE(h, nullptr);
        uint8_t record[64] = {};
        for (int n = 1; n <= count; ++n) {
            if (writing) {
                std::snprintf(reinterpret_cast<char*>(record + 1), 63, "N%d", n);
                ASSERT_EQ(table_append(h, record), 0);
            } else {
                ASSERT_EQ(table_goto(h, n, GOTO_RECORD), 0);
                ASSERT_EQ(table_read(h, record), 0);
                ASSERT_EQ(std::string(reinterpret_cast<char*>(record + 1)), label('N', n));
            }
        }
        ASSERT_EQ(writing ? table_close(h) : table_discard(h), 0);
        std::erase_if(transfers, [&](const auto& x) { return x.first < dataStart; }); // header, descriptors
        ASSERT_FALSE(transfers.empty());
        EXPECT_EQ(transfers.front().first, dataStart) << writing;
        EXPECT_GE(transfers.back().second, dataEnd) << writing;
        for (size_t i = 0; i + 1 < transfers.size(); ++i) {
            EXPECT_EQ(transfers[i].second % 65536, 0) << writing << " transfer " << i;
            EXPECT_EQ(transfers[i + 1].first, transfers[i].second) << writing << " transfer " << i;
        }
    }
}

// A new record whose write fails is not counted: the header never counts a
// record that is not in the file.
TEST_F(TableTest, FailedWriteOfANewRecordIsNotCounted) {
    for (int exclusive : {1, 0})
        for (bool run : {false, true}) {
            SCOPED_TRACE(run ? "a run" : "one record");
            write_fixture_table(path("f.itb"), table_of(2));
            TableHandle h = table_open(17, path("f.itb").c_str(), TABLE_READWRITE, exclusive);
            ASSERT_NE(h, nullptr);
            Rec r = make_rec("NOPE");
            if (run) {
                // Records of 21 bytes: the structure less its filler byte.
                std::vector<uint8_t> records(3 * 21, 0);
                fail_write_number(1);
                // The window takes the run; a shared table writes its first
                // record at once.
                EXPECT_EQ(table_append_records(h, records.data(), 3), exclusive ? 0 : -1);
                if (exclusive)
                    EXPECT_EQ(table_close(h), -1);
                else
                    table_discard(h);
            } else {
                ASSERT_EQ(table_append(h, &r), 0);
                fail_write_number(1);
                EXPECT_EQ(table_close(h), -1);
            }
            EXPECT_EQ(table_error(0), TE_WRITE);
            dos_reset_ops();
            FixtureTable back = read_fixture_table(path("f.itb"));
            EXPECT_EQ(back.records.size(), 2u) << "exclusive " << exclusive;
            h = table_open(17, path("f.itb").c_str(), TABLE_READWRITE, exclusive);
            ASSERT_NE(h, nullptr);
            ASSERT_EQ(table_goto(h, 0, GOTO_FROM_END), 0);
            EXPECT_EQ(name_of(h), "R2");
            table_discard(h);
        }
}

// A table counting the most records a header can hold still reads them;
// only a further record is refused.
TEST_F(TableTest, TableAtTheRecordLimitReadsAndRefusesAnotherRecord) {
    for (int exclusive : {1, 0}) {
        std::vector<uint8_t> file = fixture_table_bytes(table_of(2));
        const uint32_t limit = 0x7FFFFFFF;
        put4(file.data() + 10, limit);
        write_file_bytes(path("full.itb"), file);
        // A sparse file long enough for every record counted.
        const uintmax_t size = file.size() + (uintmax_t{limit} - 2) * 21;
        std::filesystem::resize_file(path("full.itb"), size);
        TableHandle h = table_open(17, path("full.itb").c_str(), TABLE_READWRITE, exclusive);
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(table_goto(h, 2, GOTO_RECORD), 0) << "exclusive " << exclusive;
        EXPECT_EQ(name_of(h), "R2");
        EXPECT_EQ(table_goto(h, 0, GOTO_FROM_END), 0);
        EXPECT_EQ(table_current_record(h), static_cast<int32_t>(limit));
        EXPECT_EQ(table_append(h, nullptr), -1);
        EXPECT_EQ(table_error(0), TE_TABLE_FULL);
        table_discard(h);
        EXPECT_EQ(std::filesystem::file_size(path("full.itb")), size);
        std::ifstream in(path("full.itb"), std::ios::binary);
        std::vector<uint8_t> start(file.size());
        in.read(reinterpret_cast<char*>(start.data()), static_cast<std::streamsize>(start.size()));
        EXPECT_EQ(start, file);
        in.close();
        std::filesystem::remove(path("full.itb"));
    }
}

// Record 2^31 - 1 itself can be appended, and reaches the file.  The table
// has one-byte records, so the file is a sparse one of about 2 GB.
TEST_F(TableTest, LastPossibleRecordIsWrittenAndCounted) {
    for (int exclusive : {1, 0}) {
        FixtureTable t;
        t.fields = {{"#MARK", FIELD_LOGICAL, 1}};
        std::vector<uint8_t> file = fixture_table_bytes(t);
        put4(file.data() + 10, 0x7FFFFFFEu);
        write_file_bytes(path("last.itb"), file);
        std::filesystem::resize_file(path("last.itb"), 256 + 0x7FFFFFFEull); // the records counted
        TableHandle h = table_open(17, path("last.itb").c_str(), TABLE_READWRITE, exclusive);
        ASSERT_NE(h, nullptr);
        const uint8_t mark = 1;
        ASSERT_EQ(table_append(h, &mark), 0);
        ASSERT_EQ(table_close(h), 0);

        const uint64_t end = 256 + 0x7FFFFFFFull; // data offset + 2^31 - 1 records
        ASSERT_EQ(std::filesystem::file_size(path("last.itb")), end) << "exclusive " << exclusive;
        std::ifstream in(path("last.itb"), std::ios::binary);
        uint8_t header[14], last = 0;
        in.read(reinterpret_cast<char*>(header), sizeof header);
        in.seekg(static_cast<std::streamoff>(end - 1));
        in.read(reinterpret_cast<char*>(&last), 1);
        EXPECT_EQ(get4(&header[10]), 0x7FFFFFFFu);
        EXPECT_EQ(last, 1);
        std::filesystem::remove(path("last.itb"));
    }
}

// Another program fills a shared table while a new record is pending here:
// the count stays at the limit and the new record is refused when written.
TEST_F(TableTest, SharedTableFilledMeanwhileRefusesThePendingRecord) {
    write_fixture_table(path("s.itb"), table_of(2));
    TableHandle h = table_open(17, path("s.itb").c_str(), TABLE_READWRITE, 0);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(table_append(h, nullptr), 0);
    std::vector<uint8_t> file = read_file_bytes(path("s.itb"));
    for (int i = 0; i < 4; ++i) file[10 + i] = static_cast<uint8_t>(0x7FFFFFFFu >> (8 * i));
    write_file_bytes(path("s.itb"), file);
    TableInfo info;
    ASSERT_EQ(table_info(h, &info), 0);
    EXPECT_EQ(info.recordCount, 0x7FFFFFFF);
    EXPECT_EQ(table_close(h), -1);
    EXPECT_EQ(table_error(0), TE_TABLE_FULL);
    EXPECT_EQ(read_file_bytes(path("s.itb")).size(), file.size()); // nothing appended
}

// The record window of an exclusive table must not change what callers
// see: random sequences of moves, changes, appends (of zero bytes, from a
// structure, several in a row among them, and runs of records), flushes
// and releases
// give the same results, current records and finally the same records as
// a shared table, whose records go to the file directly.  Records of 20000
// bytes make the window hold only a few of them.
TEST_F(TableTest, ExclusiveWindowBehavesLikeDirectTransfers) {
    const uint16_t width = 20000;
    for (unsigned seed = 0; seed < 300; ++seed) {
        std::mt19937 random(seed);
        FixtureTable t;
        t.fields = {{"#MARK", FIELD_LOGICAL, 1}, {"NAME", FIELD_STRING, width}};
        t.scrambleKey = seed % 2 ? 0x33 : 0;
        for (unsigned i = random() % 30; i > 0; --i)
            t.records.push_back(fixture_record(t, {{0}, fixture_bytes(label('I', i))}));
        const std::string names[2] = {path("shared.itb"), path("window.itb")};
        TableHandle h[2];
        for (int k = 0; k < 2; ++k) {
            write_fixture_table(names[k], t);
            h[k] = table_open(17, names[k].c_str(), TABLE_READWRITE, k);
            ASSERT_NE(h[k], nullptr);
        }
        for (int step = 0; step < 60; ++step) {
            const unsigned op = random() % 11;
            const int32_t n = static_cast<int32_t>(random() % 40);
            const int mode = static_cast<int>(random() % 4);
            const std::string value = label('V', static_cast<int>(random() % 1000));
            int result[2];
            std::string seen[2];
            for (int k = 0; k < 2; ++k) {
                switch (op) {
                case 0:
                case 1:
                case 2: result[k] = table_goto(h[k], n, mode); break;
                case 3:
                case 4: result[k] = table_put_field(h[k], "NAME", value.c_str()); break;
                case 5: { // a new record of zero bytes, or from a structure that is the record
                    std::vector<char> record(width + 1, 0);
                    std::memcpy(record.data() + 1, value.data(), value.size());
                    result[k] = table_append(h[k], value.back() % 2 ? record.data() : nullptr);
                    break;
                }
                case 6: result[k] = table_flush(h[k]); break;
                case 7: result[k] = table_release(h[k]); break;
                case 10: { // a run of new records (the window takes a few of them)
                    const int32_t count = n % 9;
                    std::vector<uint8_t> records(static_cast<size_t>(count) * (width + 1), 0);
                    for (int32_t i = 0; i < count; ++i)
                        std::memcpy(records.data() + i * (width + 1) + 1, value.data(), value.size());
                    result[k] = table_append_records(h[k], records.data(), count);
                    break;
                }
                case 8: { // the whole record into a structure that is the record
                    std::vector<char> record(width + 1);
                    result[k] = table_read(h[k], record.data());
                    seen[k] = record.data() + 1;
                    break;
                }
                default: {
                    std::vector<char> name(width);
                    result[k] = table_get_field(h[k], "NAME", name.data());
                    seen[k] = name.data();
                }
                }
            }
            ASSERT_EQ(result[0], result[1]) << "seed " << seed << " step " << step << " op " << op;
            ASSERT_EQ(seen[0], seen[1]) << "seed " << seed << " step " << step;
            ASSERT_EQ(table_current_record(h[0]), table_current_record(h[1])) << "seed " << seed << " step " << step;
        }
        ASSERT_EQ(table_close(h[0]), 0);
        ASSERT_EQ(table_close(h[1]), 0);
        ASSERT_EQ(read_fixture_table(names[0]).records, read_fixture_table(names[1]).records) << "seed " << seed;
    }
}

// An append after an append to an exclusive table from a structure that is
// the whole record has a short way; it must come to what the engine's way
// does, whatever happened to the pending record or the user's codes in
// between.  Record 1 is there; FIRST and SECOND are appended (the window
// takes the first), then `between`, then THIRD.  NAME is writable by code A
// only, the table by codes A and B.
struct AppendCase {
    const char* what;
    void (*between)(TableHandle h);
    int result;
    int error;       // after a failure
    int32_t current; // after the last append
    std::vector<std::string> names;
};

void PrintTo(const AppendCase& c, std::ostream* os) { *os << c.what; }

class AppendTest : public TableTest, public ::testing::WithParamInterface<AppendCase> {};

TEST_P(AppendTest, AppendAfterAppendComesToTheEnginesWay) {
    const AppendCase& c = GetParam();
    struct Whole {
        uint8_t mark;
        char name[11];
    };
    auto whole = [](const char* name) {
        Whole w{};
        std::memcpy(w.name, name, strnlen(name, sizeof w.name));
        return w;
    };
    FixtureTable t;
    t.scrambleKey = 0x5B;
    t.writeCodes = 0x0003;
    t.fields = {{"#MARK", FIELD_LOGICAL, 1}, {"NAME", FIELD_STRING, 11, 0xFFFF, 0x0001}};
    t.records.push_back(fixture_record(t, {{0}, fixture_bytes("R1")}));
    write_fixture_table(path("a.itb"), t);
    TableHandle h = table_open(17, path("a.itb").c_str(), TABLE_READWRITE, 1);
    ASSERT_NE(h, nullptr);
    const Whole first = whole("FIRST"), second = whole("SECOND"), third = whole("THIRD");
    ASSERT_EQ(table_append(h, &first), 0);
    ASSERT_EQ(table_append(h, &second), 0);
    c.between(h);
    table_error(1);
    EXPECT_EQ(table_append(h, &third), c.result);
    if (c.result != 0) {
        EXPECT_EQ(table_error(0), c.error);
    }
    EXPECT_EQ(table_current_record(h), c.current);
    ASSERT_EQ(table_close(h), c.current < 0 ? -1 : 0); // a block of another kind is only freed
    FixtureTable back = read_fixture_table(path("a.itb"));
    std::vector<std::string> names;
    for (size_t i = 0; i < back.records.size(); ++i) names.push_back(stored_name(back, i));
    EXPECT_EQ(names, c.names);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AppendTest,
    ::testing::Values(
        AppendCase{"after an append", [](TableHandle) {}, 0, 0, 4, {"R1", "FIRST", "SECOND", "THIRD"}},
        AppendCase{"pending record changed",
                   [](TableHandle h) { table_put_field(h, "NAME", "CHANGED"); },
                   0,
                   0,
                   4,
                   {"R1", "FIRST", "CHANGED", "THIRD"}},
        AppendCase{"pending record written by a flush",
                   [](TableHandle h) { table_flush(h); },
                   0,
                   0,
                   4,
                   {"R1", "FIRST", "SECOND", "THIRD"}},
        AppendCase{"window moved back by a goto",
                   [](TableHandle h) { table_goto(h, 1, GOTO_RECORD); },
                   0,
                   0,
                   4,
                   {"R1", "FIRST", "SECOND", "THIRD"}},
        AppendCase{"handle of another kind", [](TableHandle h) { table_set_kind_byte(h, 4); }, -1, 1, -1, {"R1"}},
        AppendCase{"user who may not write the table",
                   [](TableHandle) { access_set_codes(0xFFFF, 0x0004); },
                   -1,
                   TE_ACCESS_DENIED,
                   3,
                   {"R1", "FIRST", "SECOND"}},
        AppendCase{"user who may write only some fields",
                   [](TableHandle) { access_set_codes(0xFFFF, 0x0002); },
                   0,
                   0,
                   4,
                   {"R1", "FIRST", "SECOND", ""}}));

// Appends in a row up to the record limit, one by one or as one run: the
// last record counted is written, the one after it refused.  One-byte records, so the file is a
// sparse one of about 2 GB.
TEST_F(TableTest, AppendsInARowStopAtTheRecordLimit) {
    for (bool oneRun : {false, true}) {
        SCOPED_TRACE(oneRun ? "one run" : "one by one");
        FixtureTable t;
        t.fields = {{"#MARK", FIELD_LOGICAL, 1}};
        std::vector<uint8_t> file = fixture_table_bytes(t);
        put4(file.data() + 10, 0x7FFFFFFCu);
        write_file_bytes(path("last.itb"), file);
        std::filesystem::resize_file(path("last.itb"), 256 + 0x7FFFFFFCull);
        TableHandle h = table_open(17, path("last.itb").c_str(), TABLE_READWRITE, 1);
        ASSERT_NE(h, nullptr);
        if (oneRun) {
            const uint8_t marks[] = {1, 2, 3, 4};
            EXPECT_EQ(table_append_records(h, marks, 4), -1);
            EXPECT_EQ(table_current_record(h), 0x7FFFFFFF);
        } else {
            for (uint8_t mark : {1, 2, 3}) ASSERT_EQ(table_append(h, &mark), 0) << int(mark);
            const uint8_t refused = 4;
            EXPECT_EQ(table_append(h, &refused), -1);
        }
        EXPECT_EQ(table_error(0), TE_TABLE_FULL);
        ASSERT_EQ(table_close(h), 0);

        const uint64_t end = 256 + 0x7FFFFFFFull;
        ASSERT_EQ(std::filesystem::file_size(path("last.itb")), end);
        std::ifstream in(path("last.itb"), std::ios::binary);
        uint8_t header[14], last[3] = {};
        in.read(reinterpret_cast<char*>(header), sizeof header);
        in.seekg(static_cast<std::streamoff>(end - 3));
        in.read(reinterpret_cast<char*>(last), 3);
        EXPECT_EQ(get4(&header[10]), 0x7FFFFFFFu);
        EXPECT_EQ(std::vector<uint8_t>(last, last + 3), (std::vector<uint8_t>{1, 2, 3}));
        in.close();
        std::filesystem::remove(path("last.itb"));
    }
}

// A walk's goto and read take their short ways only where the engine's way
// would come to the same: each case makes that way necessary, and the
// result must be the engine's.  Records of 20 bytes, as the caller's
// structure lays them out (so that reads copy the whole record), NUM
// readable by code 'A' only; more records than the window holds, and two
// records more in the file than its header counts.
struct WalkRecord {
    uint8_t mark;
    char name[11];
    uint8_t number[8]; // a double at the even offset 12
};
static_assert(sizeof(WalkRecord) == 20);

enum : int32_t { kWalkRecords = 7000 };

struct WalkCase {
    const char* what;
    void (*before)(TableHandle h); // with record 2 current, read whole
    int32_t n;
    int result;
    int32_t current;
    const char* read; // NAME and NUM table_read gives after the goto ("-" for a NUM it leaves)
    const char* name; // of record 2 once the table is closed and read back
};

void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.what; }

FixtureTable walk_table() {
    FixtureTable t;
    t.scrambleKey = 0x5B;
    t.fields = {{"#MARK", FIELD_LOGICAL, 1}, {"NAME", FIELD_STRING, 11}, {"NUM", FIELD_NUMBER, 8, 0x0001, 0xFFFF}};
    for (int i = 1; i <= kWalkRecords; ++i) {
        const double number = i;
        std::vector<uint8_t> bytes(8);
        std::memcpy(bytes.data(), &number, 8);
        t.records.push_back(fixture_record(t, {{0}, fixture_bytes(label('R', i)), bytes}));
    }
    return t;
}

// What table_read gives: "NAME NUM", NUM "-" when the read left it; the
// read's failure when it fails.
std::string walk_read(TableHandle h) {
    WalkRecord r;
    std::memset(&r, 0, sizeof r);
    double number = -1;
    std::memcpy(r.number, &number, 8);
    if (table_read(h, &r) != 0) return "<read failed " + std::to_string(table_error(0)) + ">";
    std::memcpy(&number, r.number, 8);
    return std::string(r.name, strnlen(r.name, sizeof r.name)) + " " +
           (number < 0 ? std::string("-") : std::to_string(static_cast<int>(number)));
}

class WalkTest : public TableTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(WalkTest, ShortWayComesToTheEnginesWay) {
    const WalkCase& c = GetParam();
    write_fixture_table(path("w.itb"), walk_table());
    std::vector<uint8_t> bytes = read_file_bytes(path("w.itb"));
    bytes.insert(bytes.end(), 40, 0x41); // uncounted bytes after the last record
    write_file_bytes(path("w.itb"), bytes);

    TableHandle h = table_open(17, path("w.itb").c_str(), TABLE_READWRITE, 1);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(table_goto(h, 1, GOTO_RECORD), 0);
    ASSERT_EQ(walk_read(h), "R1 1");
    ASSERT_EQ(table_goto(h, 2, GOTO_RECORD), 0); // the short ways
    ASSERT_EQ(walk_read(h), "R2 2");
    c.before(h);
    EXPECT_EQ(table_goto(h, c.n, GOTO_RECORD), c.result);
    EXPECT_EQ(table_current_record(h), c.current);
    if (c.read != nullptr) {
        EXPECT_EQ(walk_read(h), c.read);
    }
    ASSERT_EQ(table_close(h), c.result < 0 ? -1 : 0); // a block of another kind is only freed
    EXPECT_EQ(stored_name(read_fixture_table(path("w.itb")), 1), c.name);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WalkTest,
    ::testing::Values(WalkCase{"plain walk", [](TableHandle) {}, 3, 0, 3, "R3 3", "R2"},
                      WalkCase{"past the counted records", [](TableHandle) {}, kWalkRecords + 1, 1, 2, "R2 2", "R2"},
                      WalkCase{"changed field is written", [](TableHandle h) { table_put_field(h, "NAME", "CHANGED"); },
                               3, 0, 3, "R3 3", "CHANGED"},
                      WalkCase{"changed bytes are written",
                               [](TableHandle h) {
                                   table_record_data(h)[1] = 'X';
                                   table_set_record_modified(h);
                               },
                               3, 0, 3, "R3 3", "X2"},
                      WalkCase{"a new record is written first", [](TableHandle h) { table_append(h, nullptr); },
                               kWalkRecords + 1, 0, kWalkRecords + 1, " 0", "R2"},
                      WalkCase{"read codes narrowed after a whole-record read",
                               [](TableHandle) { access_read_codes(0x0002); }, 3, 0, 3, "R3 -", "R2"},
                      WalkCase{"an append written past the window, then its first record",
                               [](TableHandle h) {
                                   table_append(h, nullptr);
                                   table_put_field(h, "NAME", "NEW");
                                   table_flush(h);
                               },
                               1, 0, 1, "R1 1", "R2"},
                      WalkCase{"a kind that is not a table", [](TableHandle h) { table_set_kind_byte(h, 4); }, 3, -1,
                               -1, nullptr, "R2"}));
