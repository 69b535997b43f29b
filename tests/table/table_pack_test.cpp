// Packing: live records kept in order, header rules, failures that must
// leave the table's file as it was.
#include "table_test_support.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FixtureTable marked_table(const std::vector<uint8_t>& marks) {
    FixtureTable t = sample_table();
    t.updateCount = 41;
    t.createDate = "07/04/98";
    for (size_t i = 0; i < marks.size(); ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "R%zu", i + 1);
        t.records.push_back(sample_record(t, marks[i], name, static_cast<uint8_t>(i + 1)));
    }
    return t;
}

std::vector<std::string> names_in(const std::string& file) {
    FixtureTable t = read_fixture_table(file);
    std::vector<std::string> names;
    for (size_t i = 0; i < t.records.size(); ++i) names.push_back(stored_name(t, i));
    return names;
}

bool temp_file_left(const std::string& dir) {
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().filename().string().find("ztmp_tmp") != std::string::npos) return true;
    return false;
}

} // namespace

TEST_F(TableTest, PackDropsMarkedRecordsAndRaisesTheUpdateCount) {
    for (uint8_t key : {0, 0x4D}) {
        FixtureTable t = marked_table({0, 1, 0, 7, 0});
        t.scrambleKey = key;
        write_fixture_table(path("p.itb"), t);
        for (int exclusive : {1, 0}) {
            write_fixture_table(path("p.itb"), t);
            TableHandle h = table_open(17, path("p.itb").c_str(), TABLE_READWRITE, exclusive);
            ASSERT_NE(h, nullptr);
            ASSERT_EQ(table_goto(h, 3, GOTO_RECORD), 0);
            EXPECT_EQ(table_pack(h), 0);
            EXPECT_EQ(table_current_record(h), 0);
            TableInfo info;
            ASSERT_EQ(table_info(h, &info), 0);
            EXPECT_EQ(info.recordCount, 3);
            ASSERT_EQ(table_goto(h, 2, GOTO_RECORD), 0); // the table stays open on the packed file
            EXPECT_EQ(table_record_data(h)[1], 'R');
            EXPECT_EQ(table_record_data(h)[2], '3');
            ASSERT_EQ(table_discard(h), 0);

            EXPECT_EQ(names_in(path("p.itb")), (std::vector<std::string>{"R1", "R3", "R5"}));
            FixtureTable back = read_fixture_table(path("p.itb"));
            EXPECT_EQ(back.updateCount, 42);
            EXPECT_EQ(back.createDate, "07/04/98");
            EXPECT_EQ(back.scrambleKey, key);
            EXPECT_FALSE(temp_file_left(dir));
        }
    }
}

// The packed copy takes the table's place with the table's permission bits:
// a private table (a password file) is never readable by others.
TEST_F(TableTest, PackKeepsThePermissionsOfTheTable) {
    write_fixture_table(path("p.itb"), marked_table({0, 1, 0}));
    ASSERT_EQ(::chmod(path("p.itb").c_str(), 0600), 0);
    TableHandle h = table_open(17, path("p.itb").c_str(), TABLE_READWRITE, 1);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(table_pack(h), 0);
    ASSERT_EQ(table_discard(h), 0);
    struct stat st {};
    ASSERT_EQ(::stat(path("p.itb").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(names_in(path("p.itb")), (std::vector<std::string>{"R1", "R3"}));
}

TEST_F(TableTest, PackOfAllMarkedRecordsLeavesAnEmptyTableWithTheSameHeader) {
    FixtureTable t = marked_table({1, 1});
    t.readCodes = 0x0101;
    t.exclusiveOnly = 1;
    write_fixture_table(path("p.itb"), t);
    std::vector<uint8_t> before = read_file_bytes(path("p.itb"));
    TableHandle h = table_open(17, path("p.itb").c_str(), TABLE_READWRITE, 1);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(table_pack(h), 0);
    ASSERT_EQ(table_close(h), 0);
    std::vector<uint8_t> after = read_file_bytes(path("p.itb"));
    FixtureTable back = read_fixture_table(path("p.itb"));
    EXPECT_TRUE(back.records.empty());
    EXPECT_EQ(back.updateCount, 41);
    EXPECT_NE(back.updateDate, "01/02/03");
    ASSERT_GE(after.size(), 158u);
    for (size_t at : {0, 1, 4, 6, 14, 15, 20, 34, 85, 98}) EXPECT_EQ(after[at], before[at]) << "header byte " << at;
    EXPECT_EQ(std::vector<uint8_t>(after.begin() + 158, after.begin() + 158 + 329),
              std::vector<uint8_t>(before.begin() + 158, before.begin() + 158 + 329));
}

TEST_F(TableTest, PackWritesTheCurrentChangesFirst) {
    write_fixture_table(path("p.itb"), marked_table({0, 0, 0}));
    TableHandle h = table_open(17, path("p.itb").c_str(), TABLE_READWRITE, 1);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(table_goto(h, 2, GOTO_RECORD), 0);
    table_record_data(h)[0] = 1; // deleted by the caller
    ASSERT_EQ(table_set_record_modified(h), 0);
    ASSERT_EQ(table_append(h, nullptr), 0);
    ASSERT_EQ(table_put_field(h, "NAME", "ADDED"), 0);
    ASSERT_EQ(table_pack(h), 0);
    ASSERT_EQ(table_close(h), 0);
    EXPECT_EQ(names_in(path("p.itb")), (std::vector<std::string>{"R1", "R3", "ADDED"}));
}

// The pack drops exactly the records the readers pass over (first byte
// not 0): a table whose "#MARK" is missing, or is not a one-byte stored
// field at the record's start, is not packed and stays as it was.
TEST_F(TableTest, PackWithoutAOneByteMarkAtTheStartFailsAndLeavesTheTable) {
    struct Case {
        const char* what;
        void (*damage)(FixtureTable& t);
        int error;
    };
    const Case cases[] = {
        {"no #MARK", [](FixtureTable& t) { t.fields[0].name = "FLAG"; }, TE_UNDEFINED_NAME},
        {"#MARK two bytes wide", [](FixtureTable& t) { t.fields[0].width = 2; }, TE_FILE_TYPE},
        {"#MARK after another field", [](FixtureTable& t) { std::swap(t.fields[0], t.fields[1]); }, TE_FILE_TYPE},
    };
    for (const Case& c : cases) {
        FixtureTable t = marked_table({});
        c.damage(t);
        t.records = {std::vector<uint8_t>(22, 0), std::vector<uint8_t>(22, 'X')};
        write_fixture_table(path("p.itb"), t);
        std::vector<uint8_t> before = read_file_bytes(path("p.itb"));
        TableHandle h = table_open(17, path("p.itb").c_str(), TABLE_READWRITE, 1);
        ASSERT_NE(h, nullptr) << c.what;
        ASSERT_EQ(table_goto(h, 2, GOTO_RECORD), 0);
        EXPECT_EQ(table_pack(h), -1) << c.what;
        EXPECT_EQ(table_error(0), c.error) << c.what;
        EXPECT_EQ(table_current_record(h), 2) << c.what;
        EXPECT_EQ(read_file_bytes(path("p.itb")), before) << c.what;
        EXPECT_FALSE(temp_file_left(dir)) << c.what;
        ASSERT_EQ(table_discard(h), 0);
    }
}

// A stored "#MARK" offset damaged to point into another field: the
// readers still see byte 0, so the pack must not go by the field.
TEST_F(TableTest, PackOfAMarkWhoseOffsetIsDamagedIsRefused) {
    FixtureTable t = marked_table({0, 0});
    std::vector<uint8_t> bytes = fixture_table_bytes(t);
    bytes[FIXTURE_HEADER_SIZE + 10] = 2; // fieldOffset of "#MARK": inside NAME ("R1", "R2")
    write_file_bytes(path("p.itb"), bytes);
    TableHandle h = table_open(17, path("p.itb").c_str(), TABLE_READWRITE, 1);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(table_find_field(h, "#MARK")->offset, 2u);
    EXPECT_EQ(table_pack(h), -1);
    EXPECT_EQ(table_error(0), TE_FILE_TYPE);
    ASSERT_EQ(table_discard(h), 0);
    EXPECT_EQ(read_file_bytes(path("p.itb")), bytes);
}

namespace {

int callsSeen = 0, failOn = 0;
long write_failing(int fd, const void* buf, size_t count) {
    if (++callsSeen == failOn) {
        errno = ENOSPC;
        return -1;
    }
    return ::write(fd, buf, count);
}
int rename_failing(const char*, const char*) {
    errno = EXDEV;
    return -1;
}
int fsync_failing(int) {
    errno = EIO;
    return -1;
}

} // namespace

struct PackFault {
    const char* what;
    int failingWrite; // 0: none
    bool failRename;
    bool failSync;
    int result;
};

void PrintTo(const PackFault& c, std::ostream* os) { *os << c.what; }

class PackFaultTest : public TableTest, public ::testing::WithParamInterface<PackFault> {};

// Whatever fails, the table's records stay in its file and the open table
// still describes that file.
TEST_P(PackFaultTest, TableFileKeepsItsRecords) {
    const PackFault& c = GetParam();
    FixtureTable t = marked_table({0, 1, 0});
    write_fixture_table(path("p.itb"), t);
    std::vector<uint8_t> before = read_file_bytes(path("p.itb"));
    TableHandle h = table_open(17, path("p.itb").c_str(), TABLE_READWRITE, 1);
    ASSERT_NE(h, nullptr);

    callsSeen = 0;
    failOn = c.failingWrite;
    if (c.failingWrite) dos_ops()->write = write_failing;
    if (c.failRename) dos_ops()->rename = rename_failing;
    if (c.failSync) dos_ops()->fsync = fsync_failing;
    EXPECT_EQ(table_pack(h), c.result) << c.what;
    EXPECT_EQ(table_error(0), TE_WRITE) << c.what;
    dos_reset_ops();
    EXPECT_FALSE(temp_file_left(dir)) << c.what;
    if (c.result == -1) {
        EXPECT_EQ(read_file_bytes(path("p.itb")), before) << c.what;
    }

    TableInfo info;
    ASSERT_EQ(table_info(h, &info), 0);
    EXPECT_EQ(info.recordCount, 3) << c.what;
    ASSERT_EQ(table_goto(h, 3, GOTO_RECORD), 0) << c.what;
    EXPECT_EQ(table_record_data(h)[2], '3') << c.what;
    ASSERT_EQ(table_close(h), 0);
    EXPECT_EQ(names_in(path("p.itb")), (std::vector<std::string>{"R1", "R2", "R3"})) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Faults, PackFaultTest,
                         ::testing::Values(PackFault{"empty copy cannot be written", 1, false, false, -1},
                                           PackFault{"records of the copy cannot be written", 2, false, false, -1},
                                           PackFault{"header of the copy cannot be written", 3, false, false, -1},
                                           PackFault{"header of the table cannot be written", 4, false, false, -1},
                                           PackFault{"copy cannot be synced", 0, false, true, -2},
                                           PackFault{"copy cannot be renamed", 0, true, false, -2}));

namespace {

// Puts the packed copy somewhere else and removes the table's file, so the
// table cannot be opened again after the move.
int rename_elsewhere(const char* from, const char* to) {
    ::unlink(to);
    return ::rename(from, (std::string(to) + ".elsewhere").c_str());
}

int closesSeen = 0, closeFailsOn = 0;
int close_failing(int fd) {
    int result = ::close(fd);
    return ++closesSeen == closeFailsOn ? -1 : result;
}

} // namespace

TEST_F(TableTest, PackThatCannotReopenTheTableFreesTheHandle) {
    write_fixture_table(path("p.itb"), marked_table({0, 1}));
    TableHandle h = table_open(17, path("p.itb").c_str(), TABLE_READWRITE, 1);
    ASSERT_NE(h, nullptr);
    dos_ops()->rename = rename_elsewhere;
    EXPECT_EQ(table_pack(h), -3);
    EXPECT_EQ(table_error(0), TE_CANNOT_OPEN);
    dos_reset_ops();
    EXPECT_EQ(names_in(path("p.itb.elsewhere")), (std::vector<std::string>{"R1"}));
}

TEST_F(TableTest, FailedCloseIsReportedAndStillFreesTheTable) {
    for (bool discard : {false, true}) {
        write_fixture_table(path("c.itb"), marked_table({0}));
        TableHandle h = table_open(17, path("c.itb").c_str(), TABLE_READWRITE, 1);
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(table_goto(h, 1, GOTO_RECORD), 0);
        ASSERT_EQ(table_put_field(h, "NAME", "KEEP"), 0);
        ASSERT_EQ(table_flush(h), 0);
        closesSeen = 0;
        closeFailsOn = 1;
        dos_ops()->close = close_failing;
        EXPECT_EQ(discard ? table_discard(h) : table_close(h), -1);
        EXPECT_EQ(table_error(0), TE_WRITE);
        dos_reset_ops();
        EXPECT_EQ(names_in(path("c.itb")), (std::vector<std::string>{"KEEP"}));
    }
}

// The pack reaches the table by the spelling its open resolved: a file
// whose name differs only in case, made while the table is open, is left
// alone.
TEST_F(TableTest, PackKeepsToTheSpellingTheOpenFound) {
    write_fixture_table(path("P.ITB"), marked_table({0, 1, 0}));
    TableHandle h = table_open(17, path("p.itb").c_str(), TABLE_READWRITE, 0);
    ASSERT_NE(h, nullptr);
    write_file_bytes(path("p.itb"), {'t', 'w', 'i', 'n'});
    ASSERT_EQ(table_pack(h), 0);
    ASSERT_EQ(table_discard(h), 0);
    EXPECT_EQ(names_in(path("P.ITB")), (std::vector<std::string>{"R1", "R3"}));
    EXPECT_EQ(read_file_bytes(path("p.itb")), (std::vector<uint8_t>{'t', 'w', 'i', 'n'}));
}

// A shared table whose file another program packed: its next append goes
// into the packed file under the name, and a change to a record it made
// current in the old file is refused (its number now stands for another
// record), so no record is lost into the old file or put in another's
// place.
TEST_F(TableTest, WriterOfAPackedSharedTableWritesIntoTheNewFile) {
    write_fixture_table(path("s.itb"), marked_table({1, 0, 0}));
    TableHandle writer = table_open(17, path("s.itb").c_str(), TABLE_READWRITE, 0);
    TableHandle packer = table_open(17, path("s.itb").c_str(), TABLE_READWRITE, 0);
    ASSERT_NE(writer, nullptr);
    ASSERT_NE(packer, nullptr);
    ASSERT_EQ(table_goto(writer, 2, GOTO_RECORD), 0); // R2, record 1 once packed
    ASSERT_EQ(table_pack(packer), 0);
    ASSERT_EQ(table_discard(packer), 0);

    ASSERT_EQ(table_put_field(writer, "NAME", "CHANGED"), 0);
    ASSERT_EQ(table_append(writer, nullptr), -1) << "the stale change is written first";
    EXPECT_EQ(table_error(0), TE_WRITE);
    ASSERT_EQ(table_append(writer, nullptr), 0);
    ASSERT_EQ(table_put_field(writer, "NAME", "ADDED"), 0);
    ASSERT_EQ(table_close(writer), 0);
    EXPECT_EQ(names_in(path("s.itb")), (std::vector<std::string>{"R2", "R3", "ADDED"}));
}
