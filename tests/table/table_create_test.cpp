// New tables as the converter lays them out, the undated close, and empty
// copies of an open table.
#include "program_run.h"
#include "table_test_support.h"

#include <clocale>
#include <optional>

#include "environment_guard.h"

namespace {

// Creates tables with table_create_new and table_create_like and compares the files with an
// expected image. One definition feeds both sides: table_create_new writes it directly, while
// fixture_of turns it into a FixtureTable for the separate fixture writer, and with_table_name
// patches in the name that the fixture does not carry. The undated-close tests take the freshly
// created file as their image and allow only the two counters to differ, which works only because
// they set the update date to the definition's own before closing.
NewTable new_definition() {
    NewTable d;
    d.kindByte = TABLE_KIND_GENERAL;
    d.scrambleKey = 0x3C;
    d.readCodes = 0x0003;
    d.writeCodes = 0x0001;
    d.exclusiveOnly = 0;
    // Nine bytes take in the NUL after the eight characters of the date.
    std::memcpy(d.updateDate, "11/30/89", 9);
    std::memcpy(d.createDate, "02/01/88", 9);
    d.tableName = "CUST";
    d.fields = {
        {"#MARK", FIELD_LOGICAL, 1, 0xFFFF, 0xFFFF, "", {}, ""},
        {"NAME", FIELD_STRING, 12, 0x0001, 0x0001, "XXXXXXXXXXX", {}, "Customer name"},
        {"TWICE", FIELD_NUMBER | FIELD_VIRTUAL, 8, 0x0001, 0x0001, "", {0xF8, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, ""},
        {"AMOUNT", FIELD_NUMBER, 8, 0x0001, 0x0001, "9999.99", {}, "Amount owed"},
    };
    return d;
}

// The same table through the fixture writer, which works from the format.
FixtureTable fixture_of(const NewTable& d) {
    FixtureTable t;
    t.kindByte = d.kindByte;
    t.scrambleKey = d.scrambleKey;
    t.securityValue = d.securityValue;
    t.readCodes = d.readCodes;
    t.writeCodes = d.writeCodes;
    t.exclusiveOnly = d.exclusiveOnly;
    t.blockSize = 0;
    t.updateDate = d.updateDate;
    t.createDate = d.createDate;
    for (const NewField& f : d.fields)
        t.fields.push_back(
            {f.name, f.typeByte, f.width, f.readCodes, f.writeCodes, f.picture, f.expression, f.description});
    return t;
}

std::vector<uint8_t> with_table_name(std::vector<uint8_t> bytes, const std::string& name) {
    // The name field starts at byte 44, so CUST fills bytes 44 to 47 and the bytes after it stay
    // as the fixture wrote them. No length is checked here: a name of more than eight characters
    // would run past the field.
    for (size_t i = 0; i < name.size(); ++i) bytes[44 + i] = static_cast<uint8_t>(name[i]);
    return bytes;
}

} // namespace

TEST_F(TableTest, CreateNewLaysTheTableOutAsTheFormatSays) {
    for (uint8_t kind : {uint8_t(TABLE_KIND_GENERAL), uint8_t(TABLE_KIND_PASSWORD | TABLE_CUSTOM_SECURITY)}) {
        NewTable d = new_definition();
        d.kindByte = kind;
        d.securityValue = 0x5A17;
        ASSERT_EQ(table_create_new(path("n.itb").c_str(), d), 0);
        std::vector<uint8_t> file = read_file_bytes(path("n.itb"));
        EXPECT_EQ(file, with_table_name(fixture_table_bytes(fixture_of(d)), "CUST")) << int(kind);
        EXPECT_EQ(file[66] | file[67], 0); // blockSize 0
        EXPECT_EQ(file[2], 4);             // recordBlocks
        EXPECT_EQ(file[52], 0);            // name terminated within 44-52
    }
}

// A single-byte locale whose letter case reaches past A-Z (Turkish in ISO
// 8859-9: 'i' upper-cased is 0xDD, 0xE9 is 0xC9), made with localedef in
// `dir` and set for the character classes while the guard lives.  made() is
// false where localedef or the locale's sources are missing.
class TurkishCharacterClasses {
public:
    explicit TurkishCharacterClasses(const std::string& dir) {
        // A name with a "/" is a folder of its own, never the system's archive.
        const ProgramRun made =
            run_program_by_shell("exec \"$0\" \"$@\"", "localedef",
                                 {"--no-archive", "-i", "tr_TR", "-f", "ISO-8859-9", dir + "/tr_TR.ISO-8859-9"}, dir);
        if (made.status != 0) return;
        path_.emplace("LOCPATH", dir.c_str());
        previous_ = std::setlocale(LC_CTYPE, nullptr);
        made_ = std::setlocale(LC_CTYPE, "tr_TR.ISO-8859-9") != nullptr;
    }
    ~TurkishCharacterClasses() { std::setlocale(LC_CTYPE, previous_.c_str()); }
    bool made() const { return made_; }

private:
    std::optional<EnvironmentGuard> path_;
    std::string previous_ = "C";
    bool made_ = false;
};

// Table names are upper-cased as the DOS programs did, A-Z only: a locale
// must not change a stored byte (0xE9 is a code page 437 letter) nor make
// an 'i' a byte outside A-Z.
TEST_F(TableTest, TableNamesAreUpperCasedAsciiWhateverTheLocale) {
    TurkishCharacterClasses turkish(dir);
    if (!turkish.made()) GTEST_SKIP() << "no Turkish ISO 8859-9 locale can be made here";
    NewTable d = new_definition();
    d.tableName = "bi\xE9x";
    ASSERT_EQ(table_create_new(path("liste.itb").c_str(), d), 0);
    const std::vector<uint8_t> file = read_file_bytes(path("liste.itb"));
    EXPECT_EQ(std::string(file.begin() + 44, file.begin() + 48), "BI\xE9X");
    TableHandle h = table_open(17, path("liste.itb").c_str(), TABLE_READONLY, 1);
    ASSERT_NE(h, nullptr);
    TableInfo info;
    ASSERT_EQ(table_info(h, &info), 0);
    EXPECT_STREQ(info.tableName, "LISTE");
    table_discard(h);
}

TEST_F(TableTest, CreateNewFailsCleanly) {
    NewTable d = new_definition();
    EXPECT_EQ(table_create_new(path("missing/n.itb").c_str(), d), -1);
    EXPECT_EQ(table_error(0), TE_CANNOT_OPEN);

    // The header keeps the field count in a single byte, which holds at most 255, so 256 is the
    // first count that must be refused.
    d.fields.assign(256, NewField{"F", FIELD_STRING, 2, 0, 0, "", {}, ""});
    EXPECT_EQ(table_create_new(path("many.itb").c_str(), d), -1);
    EXPECT_EQ(table_error(0), TE_FILE_TYPE);

    d = new_definition();
    // The picture alone is below 64K, but with the 158-byte header and four descriptors of 26
    // bytes it comes to 65562, past 65536. The refusal must leave no file behind.
    d.fields[1].picture = std::string(65300, 'X');
    EXPECT_EQ(table_create_new(path("huge.itb").c_str(), d), -1);
    EXPECT_EQ(table_error(0), TE_NO_MEMORY);
    EXPECT_FALSE(std::filesystem::exists(path("huge.itb")));
}

// The converter re-opens the new table, appends, sets the older update
// date and closes without a date: both dates, blockSize 0 and the reserved
// bytes stay as written; count and update count are the final ones.
TEST_F(TableTest, UndatedCloseKeepsTheHeaderAsWritten) {
    NewTable d = new_definition();
    ASSERT_EQ(table_create_new(path("n.itb").c_str(), d), 0);
    std::vector<uint8_t> created = read_file_bytes(path("n.itb"));

    access_read_codes(d.readCodes);
    access_write_codes(d.writeCodes);
    TableHandle h = table_open(17, path("n.itb").c_str(), TABLE_READWRITE, 1);
    ASSERT_NE(h, nullptr);
    // The caller's structure, not the stored record: mark is at 0, name at 1 to 12, and pad moves
    // amount to the even offset 14. The file has no such gap, so amount is stored from byte 13 and
    // its last byte, structure offset 21, lands at byte 20 of the record.
    struct {
        uint8_t mark;
        char name[12];
        uint8_t pad;
        uint8_t amount[8];
    } rec = {};
    std::memcpy(rec.name, "ACME", 4);
    rec.amount[7] = 0x40;
    ASSERT_EQ(table_append(h, &rec), 0);
    ASSERT_EQ(table_append(h, &rec), 0);
    // This is the date the definition already has, so the date bytes of the header cannot differ
    // from the created file.
    ASSERT_EQ(table_set_update_date(h, "11/30/89\0"), 0);
    ASSERT_EQ(table_close_undated(h), 0);

    std::vector<uint8_t> file = read_file_bytes(path("n.itb"));
    ASSERT_GE(file.size(), created.size());
    std::vector<uint8_t> expected(created.begin(), created.end());
    // Both counts are small enough to show in their low byte alone. Two appends raise the update
    // count by one, not by two.
    expected[10] = 2; // recordCount
    expected[22] = 1; // updateCount
    // Only the part up to the old end of the file is compared, because the appended records lie
    // beyond it.
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + created.size()), expected);

    FixtureTable back = read_fixture_table(path("n.itb"));
    ASSERT_EQ(back.records.size(), 2u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&back.records[1][1])), "ACME");
    EXPECT_EQ(back.records[1][20], 0x40); // AMOUNT from the structure's even offset 14
}

TEST_F(TableTest, UndatedCloseWithoutRecordsLeavesTheFileAsCreated) {
    NewTable d = new_definition();
    ASSERT_EQ(table_create_new(path("n.itb").c_str(), d), 0);
    std::vector<uint8_t> created = read_file_bytes(path("n.itb"));
    TableHandle h = table_open(17, path("n.itb").c_str(), TABLE_READWRITE, 1);
    ASSERT_NE(h, nullptr);
    // Sets the date that is already stored. With no record appended the update count must not rise
    // either, so the whole file has to match.
    ASSERT_EQ(table_set_update_date(h, d.updateDate), 0);
    ASSERT_EQ(table_close_undated(h), 0);
    EXPECT_EQ(read_file_bytes(path("n.itb")), created);
}

TEST_F(TableTest, CreateLikeCopiesHeaderAndDescriptorsWithoutRecords) {
    FixtureTable t = sample_table();
    t.scrambleKey = 0x71;
    t.updateCount = 9;
    t.records.push_back(sample_record(t, 0, "ONE"));
    write_fixture_table(path("src.itb"), t);
    std::vector<uint8_t> source = read_file_bytes(path("src.itb"));
    TableHandle h = table_open(17, path("src.itb").c_str(), TABLE_READWRITE, 1);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(table_goto(h, 1, GOTO_RECORD), 0);
    ASSERT_EQ(table_create_like(h, path("copy.itb").c_str()), 0);
    // A copy that fails must leave the open table working, which the table_info call below relies
    // on.
    EXPECT_EQ(table_create_like(h, path("missing/copy.itb").c_str()), -1);
    EXPECT_EQ(table_error(0), TE_CANNOT_OPEN);
    TableInfo info;
    ASSERT_EQ(table_info(h, &info), 0);
    EXPECT_EQ(info.recordCount, 1); // the open table keeps its count
    table_discard(h);

    std::vector<uint8_t> copy = read_file_bytes(path("copy.itb"));
    ASSERT_EQ(copy.size(), 158u + 329u);
    // Cut to the copy's 487 bytes, the source image loses its record, which starts further on at a
    // block boundary.
    std::vector<uint8_t> expected(source.begin(), source.begin() + copy.size());
    expected[10] = 0;                                 // no records
    for (size_t i = 72; i < 76; ++i) expected[i] = 0; // descriptionOffset: none without bit 6
    // Compared one at a time so that a mismatch reports its offset.
    for (size_t i = 0; i < copy.size(); ++i) EXPECT_EQ(copy[i], expected[i]) << "byte " << i;
    FixtureTable back = read_fixture_table(path("copy.itb"));
    EXPECT_EQ(back.updateCount, 9);
    EXPECT_EQ(back.fields.size(), 5u);
}
