// Opening tables: errors, inconsistent files, modes, information records
// and field look-up.
#include "table_test_support.h"

namespace {

// Descriptor area offset of field i's descriptor in the file.
size_t descriptor(size_t i) { return FIXTURE_HEADER_SIZE + i * FIXTURE_DESCRIPTOR_SIZE; }

// Both records carry mark 0, so they count as live. The rows below that cut or patch the file work
// on the bytes built from this table: a 158-byte header, a 329-byte descriptor area, then records
// of 21 bytes.
FixtureTable sample_with_records() {
    FixtureTable t = sample_table();
    t.records.push_back(sample_record(t, 0, "ALPHA", 1, 0x0101));
    t.records.push_back(sample_record(t, 0, "BETA", 2, 0x0202));
    return t;
}

} // namespace

// One row per kind of damage. The function gets the bytes of a good file and spoils them in place;
// it is a plain function pointer, so the lambdas in the rows must not capture anything.
struct OpenFailure {
    const char* what;
    int kind;
    int expectedError;
    void (*damage)(std::vector<uint8_t>& file);
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// OpenFailure. Without it a failing row would be printed as raw bytes instead of by its
// description.
void PrintTo(const OpenFailure& c, std::ostream* os) { *os << c.what; }

// TableTest also serves the plain TEST_F cases, so the parameter comes from a second base rather
// than from TestWithParam.
class OpenFailureTest : public TableTest, public ::testing::WithParamInterface<OpenFailure> {};

// Each damaged file fails to open with its error, and the file is left
// byte for byte as it was.
TEST_P(OpenFailureTest, FailsAndLeavesFileUnchanged) {
    const OpenFailure& c = GetParam();
    std::vector<uint8_t> file = fixture_table_bytes(sample_with_records());
    c.damage(file);
    write_file_bytes(path("t.itb"), file);
    // A non-zero argument sets the code, so a code left by an earlier call cannot pass for the
    // result of this open.
    table_error(1);
    // Opened read-write and exclusive, the mode in which a stray write to the file would be
    // possible, so that the comparison of bytes below means something.
    EXPECT_EQ(table_open(c.kind, path("t.itb").c_str(), TABLE_READWRITE, 1), nullptr) << c.what;
    EXPECT_EQ(table_error(0), c.expectedError) << c.what;
    EXPECT_EQ(read_file_bytes(path("t.itb")), file) << c.what;
}

// Header positions used in the rows: 0 kind, 4 descriptor area length, 6 data offset, 10 record
// count, 14 and 16 read and write codes, 20 record length, 72 description table offset, 85 field
// count. Within a descriptor, 10 holds a stored field's record offset or a virtual field's
// expression offset, and 20 the picture offset. Picture, expression and description offsets count
// from the start of the descriptor area.
const OpenFailure kOpenFailures[] = {
    {"wrong kind", TABLE_KIND_DICTIONARY, TE_FILE_TYPE, [](std::vector<uint8_t>&) {}},
    {"no shared access code", 17, TE_ACCESS_DENIED,
     [](std::vector<uint8_t>& f) {
         // The program's own codes are 1 unless set. Neither 2 nor 4 has a bit in common with 1,
         // and both must miss: a match on the write codes alone is enough to open a table.
         put2(&f[14], 0x0002);
         put2(&f[16], 0x0004);
     }},
    {"short header", 17, TE_READ, [](std::vector<uint8_t>& f) { f.resize(100); }},
    {"empty file", 0, TE_READ, [](std::vector<uint8_t>& f) { f.clear(); }},
    {"short descriptor area", 17, TE_READ,
     [](std::vector<uint8_t>& f) { f.resize(FIXTURE_HEADER_SIZE + get2(&f[4]) - 1); }},
    {"descriptor length below field count x 26 + 2", 17, TE_FILE_TYPE,
     [](std::vector<uint8_t>& f) { f[85] = static_cast<uint8_t>(get2(&f[4]) / 26 + 1); }},
    {"descriptor length of 1", 17, TE_FILE_TYPE,
     [](std::vector<uint8_t>& f) {
         // With no fields the area still needs 0 x 26 + 2 = 2 bytes, so a length of 1 is short by
         // the closing security bytes alone. Leaving the field count as it was would only repeat
         // the row above.
         f[85] = 0;
         put2(&f[4], 1);
     }},
    {"record length above the stored widths", 17, TE_FILE_TYPE,
     [](std::vector<uint8_t>& f) { put2(&f[20], get2(&f[20]) + 1); }},
    {"record length below the stored widths", 17, TE_FILE_TYPE,
     [](std::vector<uint8_t>& f) { put2(&f[20], get2(&f[20]) - 2); }},
    {"stored field reaching outside the record", 17, TE_FILE_TYPE,
     [](std::vector<uint8_t>& f) { put4(&f[descriptor(3) + 10], 15); }},
    {"stored field offset with a high word", 17, TE_FILE_TYPE,
     [](std::vector<uint8_t>& f) { put4(&f[descriptor(3) + 10], 0x00010000 + 11); }},
    {"picture offset outside the area", 17, TE_FILE_TYPE,
     [](std::vector<uint8_t>& f) { put4(&f[descriptor(1) + 20], get2(&f[4]) + 10); }},
    {"picture offset into the security bytes", 17, TE_FILE_TYPE,
     [](std::vector<uint8_t>& f) { put4(&f[descriptor(1) + 20], get2(&f[4]) - 1); }},
    {"expression offset outside the area", 17, TE_FILE_TYPE,
     [](std::vector<uint8_t>& f) { put4(&f[descriptor(2) + 10], 0x7FFF0000); }},
    {"text running off the area without a NUL", 17, TE_FILE_TYPE,
     [](std::vector<uint8_t>& f) {
         // The last two bytes of the area are security bytes, so text has to end before them. With
         // a length of 329, areaEnd is 158 + 329 - 2 = 485 and the loop fills bytes 475 to 484.
         const size_t areaEnd = FIXTURE_HEADER_SIZE + get2(&f[4]) - 2;
         for (size_t i = areaEnd - 10; i < areaEnd; ++i) f[i] = 'x';
         // 329 - 12 = 317 from the start of the area is file byte 158 + 317 = 475, the first x.
         // The text then meets the security bytes before it meets a NUL.
         put4(&f[descriptor(1) + 20], get2(&f[4]) - 12);
     }},
    {"description table outside the area", 17, TE_FILE_TYPE,
     [](std::vector<uint8_t>& f) {
         // The description bit has to be on for the table's offset to matter; a table without it
         // opens and reports empty descriptions.
         f[0] |= 0x40;
         // 329 - 36 = 293 is itself inside the area, but only 34 bytes remain there before the
         // security bytes, too few for the descriptions of five fields. The check must therefore
         // cover the end of the table and not just its start.
         put4(&f[72], get2(&f[4]) - 36);
     }},
    {"data offset inside the descriptor area", 17, TE_FILE_TYPE, [](std::vector<uint8_t>& f) { put2(&f[6], 1); }},
    {"negative record count", 17, TE_FILE_TYPE, [](std::vector<uint8_t>& f) { put4(&f[10], 0x80000000u); }},
};

// ValuesIn copies the rows and makes one test of each, so a new kind of damage needs only a new
// row.
INSTANTIATE_TEST_SUITE_P(Damaged, OpenFailureTest, ::testing::ValuesIn(kOpenFailures));

// Tables cut short: the header counts records the file does not hold.
struct CutShort {
    // Shown in place of the raw bytes when a row fails.
    const char* what;
    // The record count that the header gives, which table_info must report unchanged even though
    // the file holds fewer.
    int32_t counted;
    int32_t present; // records wholly in the file
    int appendError; // 27 for a count at the limit, which no append passes
    void (*damage)(std::vector<uint8_t>& file);
};

void PrintTo(const CutShort& c, std::ostream* os) { *os << c.what; }

// Both tests of this fixture write the same damaged file, and keep its bytes to compare with after
// the calls.
class CutShortTest : public TableTest, public ::testing::WithParamInterface<CutShort> {
protected:
    // Five records R1 to R5 of 21 bytes, then the damage.
    std::vector<uint8_t> write_damaged() {
        FixtureTable t = sample_table();
        // The digit in the name is the record number, so reading record n must give R followed by
        // n. That shows a move to the wrong record as well as a failed one.
        for (char n = '1'; n <= '5'; ++n) t.records.push_back(sample_record(t, 0, std::string("R") + n));
        std::vector<uint8_t> file = fixture_table_bytes(t);
        // The damage comes after the file is built, so the header still counts five records when a
        // row only shortens the file.
        GetParam().damage(file);
        write_file_bytes(path("t.itb"), file);
        return file;
    }
};

// Turns the NAME field of the current record into a string, with a fixed text when the read fails,
// so that one comparison covers both outcomes.
std::string current_name(TableHandle h) {
    char name[10] = {};
    if (table_get_field(h, "NAME", name) != 0) return "<no current record>";
    // NAME is 10 bytes wide and a full one has no terminator, so the length is bounded by the
    // buffer.
    return std::string(name, strnlen(name, sizeof name));
}

// The table opens and its records in the file read, with the window's walk
// in exclusive mode; the first record past the end (and the last one
// counted, at once) is a read error with no current record; an append (of
// one record or a run) and a pack are refused with error 9, and the file stays byte for byte as it
// was.
TEST_P(CutShortTest, OpensReadsWhatIsThereAndChangesNothing) {
    const CutShort& c = GetParam();
    const std::vector<uint8_t> file = write_damaged();
    // The second pass opens the file that the first one left, which works because the first pass
    // has already checked that nothing changed.
    for (int exclusive : {1, 0}) {
        SCOPED_TRACE(exclusive ? "exclusive" : "shared");
        TableHandle h = table_open(17, path("t.itb").c_str(), TABLE_READWRITE, exclusive);
        ASSERT_NE(h, nullptr);
        TableInfo info;
        ASSERT_EQ(table_info(h, &info), 0);
        EXPECT_EQ(info.recordCount, c.counted);
        EXPECT_EQ(info.recordsInFile, c.present);
        for (int32_t n = 1; n <= c.present; ++n) {
            ASSERT_EQ(table_goto(h, n, GOTO_RECORD), 0);
            EXPECT_EQ(current_name(h), "R" + std::to_string(n));
        }
        // In each row this record is within the header's count but not wholly in the file, for
        // example record 4 of 5 counted with 3 present. It must fail as a read error and not as a
        // move past the last record.
        EXPECT_EQ(table_goto(h, c.present + 1, GOTO_RECORD), -1);
        EXPECT_EQ(table_error(0), TE_READ);
        EXPECT_EQ(table_current_record(h), 0);
        EXPECT_EQ(current_name(h), "<no current record>");
        // Zero from the end is the last record counted, such as record 5 where only 3 are present.
        // The move goes by the header's count and does not settle for the last record that could
        // be read.
        EXPECT_EQ(table_goto(h, 0, GOTO_FROM_END), -1);
        EXPECT_EQ(table_error(0), TE_READ);
        EXPECT_EQ(table_append(h, nullptr), -1);
        EXPECT_EQ(table_error(0), c.appendError);
        // Two zeroed records of 21 bytes, since the run is passed as one block of whole records.
        const std::vector<uint8_t> run(2 * 21, 0);
        EXPECT_EQ(table_append_records(h, run.data(), 2), -1);
        EXPECT_EQ(table_error(0), c.appendError);
        EXPECT_EQ(table_pack(h), -1);
        // The pack reports the read error even in the row whose appends report a full table: it
        // has to read the records, and it fails at the missing ones.
        EXPECT_EQ(table_error(0), TE_READ);
        // The close succeeds because the refused appends left no pending record for it to write.
        EXPECT_EQ(table_close(h), 0);
        EXPECT_EQ(read_file_bytes(path("t.itb")), file);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1); // no copy left behind
    }
}

// For a program that can only use a table whole, the open fails as for a
// short file.
TEST_P(CutShortTest, IsRefusedWhereTheWholeTableIsNeeded) {
    const std::vector<uint8_t> file = write_damaged();
    for (int exclusive : {1, 0}) {
        // Set again in each pass, or the second could pass on the code that the first one left.
        table_error(1);
        EXPECT_EQ(table_open_whole(17, path("t.itb").c_str(), TABLE_READWRITE, exclusive), nullptr);
        EXPECT_EQ(table_error(0), TE_READ);
        EXPECT_EQ(read_file_bytes(path("t.itb")), file);
    }
}

// Must equal the sample table's record length: 1 byte for #MARK, 10 for NAME, 8 for the next
// stored field and 2 for CODE. The rows below cut the file by multiples of it.
const size_t kRecordLength = 21;

// The cuts count back from the end of five records, 105 bytes. Taking 2 x 21 = 42 leaves three
// whole records; taking 21 + 10 = 31 leaves three and 11 bytes of the fourth; taking 105 + 1 ends
// the file one byte before the first record. The last row leaves the records alone and raises the
// count instead.
const CutShort kCutShort[] = {
    {"5 counted, 3 in the file", 5, 3, TE_READ,
     [](std::vector<uint8_t>& f) { f.resize(f.size() - 2 * kRecordLength); }},
    {"5 counted, the 4th cut", 5, 3, TE_READ,
     [](std::vector<uint8_t>& f) { f.resize(f.size() - kRecordLength - kRecordLength / 2); }},
    {"5 counted, the file ending before the first", 5, 0, TE_READ,
     [](std::vector<uint8_t>& f) { f.resize(f.size() - 5 * kRecordLength - 1); }},
    {"2^31 - 1 counted, 5 in the file", 0x7FFFFFFF, 5, TE_TABLE_FULL,
     [](std::vector<uint8_t>& f) { put4(&f[10], 0x7FFFFFFF); }},
};

INSTANTIATE_TEST_SUITE_P(Damaged, CutShortTest, ::testing::ValuesIn(kCutShort));

// Another program's count that runs past the file's end (its record never
// reached the disk) stops a shared table's pending new record: it would be
// written after a gap.
TEST_F(TableTest, SharedAppendAfterAnotherProgramsCountPastTheEndIsRefused) {
    write_fixture_table(path("t.itb"), sample_with_records());
    TableHandle h = table_open(17, path("t.itb").c_str(), TABLE_READWRITE, 0);
    ASSERT_NE(h, nullptr);
    // The new record is only pending in memory here; it reaches the file at the flush.
    ASSERT_EQ(table_append(h, nullptr), 0);
    std::vector<uint8_t> file = read_file_bytes(path("t.itb"));
    // The file holds two records and now counts three. The pending record would become the fourth,
    // leaving a gap of 21 bytes where the third should be.
    put4(&file[10], 3);
    write_file_bytes(path("t.itb"), file);
    EXPECT_EQ(table_flush(h), -1);
    EXPECT_EQ(table_error(0), TE_READ);
    // Discard drops the pending record without writing it, so the file can be compared with the
    // bytes the other program left.
    EXPECT_EQ(table_discard(h), 0);
    EXPECT_EQ(read_file_bytes(path("t.itb")), file);
}

TEST_F(TableTest, OpenMissingFileGivesCannotOpen) {
    EXPECT_EQ(table_open(17, path("none.itb").c_str(), TABLE_READONLY, 0), nullptr);
    EXPECT_EQ(table_error(0), TE_CANNOT_OPEN);
}

TEST_F(TableTest, NameWithoutExtensionGetsItbAndOtherExtensionsStay) {
    write_fixture_table(path("DATA.itb"), sample_table());
    FixtureTable dict = sample_table();
    dict.kindByte = TABLE_KIND_DICTIONARY;
    write_fixture_table(path("WORDS.DIC"), dict);

    TableHandle t = table_open(17, path("DATA").c_str(), TABLE_READWRITE, 1);
    ASSERT_NE(t, nullptr);
    TableInfo info;
    ASSERT_EQ(table_info(t, &info), 0);
    EXPECT_EQ(std::string(info.fileName), path("DATA.itb"));
    // The table name has 8 characters at most and no terminator when it uses them all, hence the
    // bounded length.
    EXPECT_EQ(std::string(info.tableName, strnlen(info.tableName, 8)), "DATA");
    EXPECT_EQ(table_discard(t), 0);

    t = table_open(TABLE_KIND_DICTIONARY, path("WORDS.DIC").c_str(), TABLE_READWRITE, 1);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(table_discard(t), 0);
}

// Tables that open, each with what its header asks for: the kind asked
// for (0 takes any), an exclusive-only table opened from shared mode, access
// by the write codes alone.
TEST_F(TableTest, OpensAsTheHeaderAsks) {
    // The expected values follow the function that changes the table: the kind byte, then the
    // flags and codes that table_info must report.
    struct Case {
        const char* what;
        int kind;
        int mode;
        void (*change)(FixtureTable& t);
        int kindByte, exclusive, exclusiveOnly, readable, writable;
    } cases[] = {
        {"kind 0 accepts any kind", 0, TABLE_READONLY, [](FixtureTable& t) { t.kindByte = TABLE_KIND_DICTIONARY; },
         TABLE_KIND_DICTIONARY, 0, 0, 1, 1},
        {"exclusive-only opens exclusively from shared mode", 17, TABLE_READWRITE,
         [](FixtureTable& t) { t.exclusiveOnly = 1; }, 17, 1, 1, 1, 1},
        {"access by the write codes alone", 17, TABLE_READONLY,
         [](FixtureTable& t) {
             // The program's codes are 1 by default, so 2 & 1 = 0 gives no read access and 1 & 1 =
             // 1 gives write access. The table opens on the second match, even in read-only mode.
             t.readCodes = 0x0002;
             t.writeCodes = 0x0001;
         },
         17, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        FixtureTable t = sample_table();
        c.change(t);
        write_fixture_table(path("t.itb"), t);
        // Each case asks for shared mode, so an exclusive result can only come from the table's
        // header.
        TableHandle h = table_open(c.kind, path("t.itb").c_str(), c.mode, 0);
        ASSERT_NE(h, nullptr) << c.what;
        EXPECT_EQ(table_kind_byte(h), c.kindByte) << c.what;
        TableInfo info;
        ASSERT_EQ(table_info(h, &info), 0) << c.what;
        EXPECT_EQ(info.exclusive, c.exclusive) << c.what;
        EXPECT_EQ(info.exclusiveOnly, c.exclusiveOnly) << c.what;
        EXPECT_EQ(info.readableCodes, c.readable) << c.what;
        EXPECT_EQ(info.writableCodes, c.writable) << c.what;
        table_discard(h);
    }
}

TEST_F(TableTest, ControlBlockAbove64KIsRefused) {
    FixtureTable t;
    // The picture alone takes 65100 characters, yet the descriptor area still has to fit its
    // 16-bit length. The refusal is then about the memory the open table needs, not about a
    // malformed file.
    t.fields = {{"#MARK", FIELD_LOGICAL, 1}, {"BIG", FIELD_STRING, 200, 0xFFFF, 0xFFFF, std::string(65100, 'p')}};
    write_fixture_table(path("big.itb"), t);
    std::vector<uint8_t> before = read_file_bytes(path("big.itb"));
    EXPECT_EQ(table_open(17, path("big.itb").c_str(), TABLE_READWRITE, 1), nullptr);
    EXPECT_EQ(table_error(0), TE_NO_MEMORY);
    EXPECT_EQ(read_file_bytes(path("big.itb")), before);
}

TEST_F(TableTest, InfoDescribesTheTable) {
    FixtureTable t = sample_with_records();
    t.readCodes = 0x0003;
    t.writeCodes = 0x0005;
    t.updateDate = "12/31/99";
    t.createDate = "01/15/00";
    t.blockSize = 0;
    write_fixture_table(path("info.itb"), t);
    // The reported codes are those that table and program share: 0x0003 & 0x0006 = 0x0002 for
    // reading and 0x0005 & 0x0004 = 0x0004 for writing.
    access_read_codes(0x0006);
    access_write_codes(0x0004);
    TableHandle h = table_open(17, path("info.itb").c_str(), TABLE_READONLY, 1);
    ASSERT_NE(h, nullptr);
    TableInfo info;
    ASSERT_EQ(table_info(h, &info), 0);
    EXPECT_EQ(info.recordCount, 2);
    EXPECT_EQ(info.readableCodes, 0x0002);
    EXPECT_EQ(info.writableCodes, 0x0004);
    EXPECT_EQ(info.recordLength, 21);
    EXPECT_EQ(info.dataOffset, 512); // 158 + 329 bytes in blocks of 128 (0 counts as 128)
    EXPECT_EQ(info.indexCount, 0);
    EXPECT_EQ(info.fieldCount, 5);
    EXPECT_EQ(info.exclusive, 1);
    EXPECT_EQ(info.securityLevel, 1);
    EXPECT_STREQ(info.updateDate, "12/31/99");
    EXPECT_STREQ(info.createDate, "01/15/00");
    EXPECT_EQ(std::string(info.tableName, strnlen(info.tableName, 8)), "INFO");

    // A pending new record is counted.
    access_write_codes(0x0005);
    // This works on a table opened read-only because the record is only pending. The discard at
    // the end drops it, so nothing has to be written.
    ASSERT_EQ(table_append(h, nullptr), 0);
    ASSERT_EQ(table_info(h, &info), 0);
    EXPECT_EQ(info.recordCount, 3);
    table_discard(h);
}

TEST_F(TableTest, FieldsReportPicturesExpressionsAndDescriptions) {
    FixtureTable t = sample_table();
    t.fields[0].name = "LONGNAME"; // 8 characters: not terminated in the record
    t.fields[1].readCodes = 0x0003;
    t.fields[1].writeCodes = 0x0002;
    t.fields[2].typeByte |= 0x30; // bits 4-6 are cleared in the information
    t.kindByte |= TABLE_HAS_DESCRIPTIONS;
    write_fixture_table(path("f.itb"), t);
    // Gives the program write codes 3 while its read codes stay at 1. For the NAME field that
    // yields 3 & 1 = 1 readable and 2 & 3 = 2 writable.
    access_write_codes(0x0003);
    TableHandle h = table_open(17, path("f.itb").c_str(), TABLE_READONLY, 1);
    ASSERT_NE(h, nullptr);
    FieldInfo fields[5] = {};
    ASSERT_EQ(table_fields(h, fields), 0);
    // Built from exactly 8 characters, because a name of full length has no terminator to stop at.
    EXPECT_EQ(std::string(fields[0].name, 8), "LONGNAME");
    EXPECT_EQ(fields[0].picture, nullptr);
    EXPECT_EQ(fields[0].expression, nullptr);
    ASSERT_NE(fields[1].picture, nullptr);
    EXPECT_STREQ(fields[1].picture, "!!!!!!!!!");
    EXPECT_EQ(fields[1].readableCodes, 0x0001);
    EXPECT_EQ(fields[1].writableCodes, 0x0002);
    EXPECT_EQ(fields[1].width, 10);
    EXPECT_EQ(fields[1].type, FIELD_STRING);
    EXPECT_STREQ(fields[1].description, "The name");
    EXPECT_EQ(fields[2].type, FIELD_NUMBER | FIELD_VIRTUAL);
    ASSERT_NE(fields[2].expression, nullptr);
    // Compared as six raw bytes: an expression contains zero bytes, at which a string comparison
    // would stop.
    EXPECT_EQ(std::vector<uint8_t>(fields[2].expression, fields[2].expression + 6),
              (std::vector<uint8_t>{0xE9, 'N', 0, 0xF9, 1, 2}));
    table_discard(h);
}

TEST_F(TableTest, DescriptionsAreEmptyWithoutTheDescriptionBit) {
    write_fixture_table(path("f.itb"), sample_table()); // slots written, bit 6 clear
    TableHandle h = table_open(17, path("f.itb").c_str(), TABLE_READONLY, 1);
    ASSERT_NE(h, nullptr);
    FieldInfo fields[5] = {};
    ASSERT_EQ(table_fields(h, fields), 0);
    // The description is an empty string and not a null pointer, unlike a missing picture or
    // expression.
    EXPECT_STREQ(fields[1].description, "");
    table_discard(h);
}

TEST_F(TableTest, FindFieldIgnoresCaseAndTrailingBlanksAndSearchesBothWays) {
    write_fixture_table(path("f.itb"), sample_table());
    TableHandle h = table_open(17, path("f.itb").c_str(), TABLE_READONLY, 1);
    ASSERT_NE(h, nullptr);
    const TableField* code = table_find_field(h, "code");
    ASSERT_NE(code, nullptr);
    EXPECT_STREQ(code->name, "CODE");
    // 1 + 10 + 8 = 19: the virtual field between the stored ones takes no room in the record.
    EXPECT_EQ(code->offset, 19u);
    const TableField* mark = table_find_field(h, "#mark "); // found searching back from CODE
    ASSERT_NE(mark, nullptr);
    EXPECT_STREQ(mark->name, "#MARK");
    // A trailing tab is passed over just as a space is.
    EXPECT_NE(table_find_field(h, "NAME\t"), nullptr);
    // Neither a beginning of a name nor a longer name that begins with it may match; apart from
    // case and trailing blanks, the whole name has to agree.
    EXPECT_EQ(table_find_field(h, "NAM"), nullptr);
    EXPECT_EQ(table_error(0), TE_UNDEFINED_NAME);
    EXPECT_EQ(table_find_field(h, "NAMES"), nullptr);
    table_discard(h);
}

TEST_F(TableTest, ErrorAndAccessCodesAreSetOnlyByNonZeroArguments) {
    EXPECT_EQ(table_error(0), 0);
    // An argument of 0 only asks for the value, which is 1 until the program sets another.
    EXPECT_EQ(access_read_codes(0), 1);
    EXPECT_EQ(access_write_codes(0), 1);
    EXPECT_EQ(table_error(TE_READ), TE_READ);
    write_fixture_table(path("ok.itb"), sample_table());
    TableHandle h = table_open(17, path("ok.itb").c_str(), TABLE_READONLY, 1);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(table_error(0), TE_READ); // a success leaves the last failure's code
    EXPECT_EQ(access_read_codes(0x00FF), 0x00FF);
    EXPECT_EQ(access_read_codes(0), 0x00FF);
    table_discard(h);
}

// Kinds 17, 19 and 23 are tables; an operation on a handle of any other
// kind fails, leaving the error code for kinds 4 and 25 and setting 48
// otherwise.
TEST_F(TableTest, OperationsCheckTheHandleKind) {
    struct Case {
        uint8_t kind;
        int error;
    };
    // The 7 is the code planted before the operations, so seeing it afterwards means that they set
    // none. The last case adds the description bit to kind 1, which does not make the kind
    // acceptable.
    const Case cases[] = {{4, 7}, {25, 7}, {5, TE_FILE_TYPE}, {0x40 | 1, TE_FILE_TYPE}};
    for (const Case& c : cases) {
        write_fixture_table(path("k.itb"), sample_table());
        TableHandle h = table_open(17, path("k.itb").c_str(), TABLE_READWRITE, 1);
        ASSERT_NE(h, nullptr);
        // The kind is changed on the open handle, since an open asking for kind 17 would refuse a
        // file of another kind.
        ASSERT_EQ(table_set_kind_byte(h, c.kind), 0);
        table_error(7);
        TableInfo info;
        EXPECT_EQ(table_goto(h, 1, GOTO_RECORD), -1) << int(c.kind);
        EXPECT_EQ(table_info(h, &info), -1);
        EXPECT_EQ(table_append(h, nullptr), -1);
        EXPECT_EQ(table_error(0), c.error) << int(c.kind);
        EXPECT_EQ(table_close(h), -1);
    }
    // A record made current (and read whole) before the change is not read
    // under the new kind.
    FixtureTable whole;
    // Two stored fields make a record of 1 + 15 = 16 bytes, the size of the buffer below.
    whole.fields = {{"#MARK", FIELD_LOGICAL, 1}, {"NAME", FIELD_STRING, 15}};
    for (const char* name : {"ONE", "TWO"}) whole.records.push_back(fixture_record(whole, {{0}, fixture_bytes(name)}));
    write_fixture_table(path("w.itb"), whole);
    TableHandle h = table_open(17, path("w.itb").c_str(), TABLE_READWRITE, 1);
    ASSERT_NE(h, nullptr);
    uint8_t record[16];
    ASSERT_EQ(table_goto(h, 1, GOTO_RECORD), 0);
    ASSERT_EQ(table_goto(h, 2, GOTO_RECORD), 0); // still only in the window
    ASSERT_EQ(table_read(h, record), 0);
    // The read just before succeeded, so the failure that follows can come only from the new kind
    // and not from a missing current record.
    ASSERT_EQ(table_set_kind_byte(h, 5), 0);
    EXPECT_EQ(table_read(h, record), -1);
    EXPECT_EQ(table_error(0), TE_FILE_TYPE);
    EXPECT_EQ(table_close(h), -1);
}

TEST_F(TableTest, ListedTablesOpenAsGeneralTablesReadWrite) {
    write_fixture_table(path("l.itb"), sample_with_records());
    TableHandle h = table_open_listed(path("l").c_str());
    ASSERT_NE(h, nullptr);
    TableInfo info;
    ASSERT_EQ(table_info(h, &info), 0);
    EXPECT_EQ(info.exclusive, 1);
    EXPECT_EQ(table_close_listed(h), 0);

    FixtureTable d = sample_table();
    d.kindByte = TABLE_KIND_DICTIONARY;
    write_fixture_table(path("d.itb"), d);
    // The listed open takes no kind from the caller, and a dictionary is refused with the same
    // error as a wrong kind given to table_open.
    EXPECT_EQ(table_open_listed(path("d").c_str()), nullptr);
    EXPECT_EQ(table_error(0), TE_FILE_TYPE);
}

// Every single damaged byte of the header and descriptor area either makes
// the open fail or gives a table whose records and fields can all be
// visited; nothing is ever written by a read-only visit.
TEST_F(TableTest, DamagedBytesAreRejectedOrHandled) {
    FixtureTable t = sample_with_records();
    t.kindByte |= TABLE_HAS_DESCRIPTIONS;
    const std::vector<uint8_t> good = fixture_table_bytes(t);
    const size_t areaEnd = 158 + get2(&good[4]);
    for (size_t at = 0; at < areaEnd; ++at) {
        // The third value wraps from 0xFF to 0x00 through the cast. Where a value equals the byte
        // already there, the file is undamaged and simply opens.
        for (uint8_t value : {uint8_t(0x00), uint8_t(0xFF), uint8_t(good[at] + 1)}) {
            std::vector<uint8_t> file = good;
            file[at] = value;
            write_file_bytes(path("d.itb"), file);
            table_reset_engine_state();
            // All bits are set after each reset, so a damaged code field refuses the open only if
            // it has become zero, and the other variants get as far as the checks behind it.
            access_read_codes(0xFFFF);
            // Kind 0 takes any kind, so a damaged kind byte is not turned away merely for
            // differing from the one asked for. Odd positions are opened exclusively and even ones
            // shared.
            TableHandle h = table_open(0, path("d.itb").c_str(), TABLE_READONLY, at % 2);
            if (h == nullptr) continue;
            TableInfo info;
            if (table_info(h, &info) == 0) {
                std::vector<FieldInfo> fields(info.fieldCount);
                table_fields(h, fields.data());
                // Record length and field widths are 16-bit values that the damage may have
                // raised, so the buffer is larger than any of them can ask for.
                std::vector<uint8_t> structure(2 * 65536);
                // The limit of four keeps a damaged, very large record count from making the visit
                // endless; the good table has two records.
                for (int32_t n = 1; table_goto(h, n, GOTO_RECORD) == 0 && n <= 4; ++n) {
                    table_read(h, structure.data());
                    for (const FieldInfo& f : fields) {
                        // One byte more than the longest name, and zeroed, so that a name of 8
                        // characters is still terminated for the look-up.
                        char name[9] = {};
                        std::memcpy(name, f.name, 8);
                        table_get_field(h, name, structure.data());
                    }
                }
            }
            table_discard(h);
            // Compared with the damaged bytes, not the good ones: the visit must neither spoil the
            // file further nor repair it.
            ASSERT_EQ(read_file_bytes(path("d.itb")), file) << "byte " << at;
        }
    }
}
