// An older password file converted by ptoz is the password file keyward
// logs in against and maintains: the two programs agree on the layout, the
// "READ"/"WRITE" words, the scrambling and the security value.
#include "old_fixture.h"
#include "program_run.h"
#include "scratch_folder.h"
#include "table/table.h"
#include "table_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Outcome = ProgramRun;

class Crossing : public ::testing::Test {
protected:
    ScratchFolder folder;
    const fs::path dir = folder.path();

    // Runs `program args` in the scratch directory with `input` on stdin.
    Outcome run(const std::string& program, const std::string& args, const std::string& input = "") {
        std::vector<std::string> argv;
        if (!args.empty()) argv.push_back(args);
        return run_program(program, argv, dir.string(), input);
    }
};

// The older password file: deletion mark, name, password, codes as words.
OldFixtureTable olderPasswordFile() {
    OldFixtureTable t = old_password_file(
        {{"ADMIN", "SECRET", 0xFFFF, 0xFFFF}, {"GONE", "X", 0xFFFF, 0xFFFF, true}, {"CLERK", "PEN", 0x0001, 0x0002}});
    t.kindByte = 0x83; // password file under customized security
    t.security = 0x4321;
    t.scrambleKey = 0x27;
    return t;
}

TEST_F(Crossing, ConvertedPasswordFileIsTheOneKeywardMaintains) {
    write_old_fixture((dir / "PPASS.IGU").string(), olderPasswordFile());
    Outcome converted = run(PTOZ_PROGRAM, "PPASS.IGU");
    ASSERT_EQ(converted.status, 0) << converted.err;
    ASSERT_TRUE(fs::exists(dir / "zpass.igu"));

    // The administrator logs in, lists the users and leaves; under
    // customized security choice 8 is not offered.
    Outcome listed = run(KEYWARD_PROGRAM, "", "ADMIN\nsecret\n7\n0\n");
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.err, "");
    EXPECT_EQ(listed.out.find("8.  ADD customized security"), std::string::npos);
    EXPECT_NE(listed.out.find("ADMIN                   ABCDEFGHIJKLMNOP              ABCDEFGHIJKLMNOP\n"),
              std::string::npos)
        << listed.out;
    EXPECT_NE(listed.out.find("CLERK                   A...............              .B..............\n"),
              std::string::npos)
        << listed.out;
    EXPECT_EQ(listed.out.find("GONE"), std::string::npos);

    // The exit packed the file: the deleted user is gone, the security
    // value and the kind stay, and the clerk still logs in with his codes.
    FixtureTable packed = read_fixture_table((dir / "zpass.igu").string());
    EXPECT_EQ(packed.kindByte, 0x93);
    EXPECT_EQ(packed.securityValue, 0x4321);
    EXPECT_EQ(packed.records.size(), 2u);
    Outcome clerk = run(KEYWARD_PROGRAM, "", "CLERK\nPEN\n0\n");
    EXPECT_EQ(clerk.status, 0) << clerk.err;
    EXPECT_EQ(clerk.err, "");
}

// keyward -c makes the password file the converter would make of an older
// one with the same users: the same kind, fields, widths, codes and layout
// of header and descriptor area.
TEST_F(Crossing, NewPasswordFileIsLaidOutAsAConvertedOne) {
    OldFixtureTable older = olderPasswordFile();
    older.kindByte = 0x03; // no customized security
    older.records.resize(1);
    write_old_fixture((dir / "PPASS.IGU").string(), older);
    ASSERT_EQ(run(PTOZ_PROGRAM, "PPASS.IGU").status, 0);
    fs::create_directory(dir / "new");
    ProgramRun made =
        run_program(KEYWARD_PROGRAM, {"-c"}, (dir / "new").string(), "admin\nsecret\nsecret\n", dir.string());
    ASSERT_EQ(made.status, 0) << made.err;

    FixtureTable converted = read_fixture_table((dir / "zpass.igu").string());
    FixtureTable fresh = read_fixture_table((dir / "new" / "zpass.igu").string());
    EXPECT_EQ(fresh.kindByte, converted.kindByte);
    EXPECT_EQ(fresh.blockSize, converted.blockSize);
    EXPECT_EQ(fresh.readCodes, converted.readCodes);
    EXPECT_EQ(fresh.writeCodes, converted.writeCodes);
    EXPECT_EQ(fresh.fields, converted.fields);
    // The administrator's record is the same bytes in both.
    EXPECT_EQ(fresh.records, converted.records);
    // Header words 2-9 (record blocks, descriptor length, header blocks and
    // length) agree too; the table name is the file's own (the converted
    // one keeps its source's, PPASS).
    std::vector<uint8_t> a = read_file_bytes((dir / "zpass.igu").string());
    std::vector<uint8_t> b = read_file_bytes((dir / "new" / "zpass.igu").string());
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(std::vector<uint8_t>(a.begin() + 2, a.begin() + 10), std::vector<uint8_t>(b.begin() + 2, b.begin() + 10));
    EXPECT_EQ(std::string(b.begin() + 44, b.begin() + 50), std::string("ZPASS\0", 6));
}

// A data table converted under customized security is read by the engine
// (as the dictionary program reads field names) when the installation's
// security value is the table's, and refused otherwise.
TEST_F(Crossing, ConvertedSecuredTableOpensOnlyUnderItsSecurityValue) {
    OldFixtureTable t;
    t.kindByte = 0x81;
    t.security = 0x4321;
    t.fields = {old_field("#MARK", 2, 1), old_field("TERM", 4, 12), old_field("AMOUNT", 1, 8)};
    auto amount = old_number("-125");
    t.records.push_back(old_fixture_record(t, {{0}, fixture_bytes("WIDGET"), {amount.begin(), amount.end()}}));
    write_old_fixture((dir / "STOCK.ITB").string(), t);
    Outcome converted = run(PTOZ_PROGRAM, "STOCK.ITB");
    ASSERT_EQ(converted.status, 0) << converted.err;
    const std::string name = (dir / "STOCK.ITB").string();

    table_reset_engine_state();
    table_set_security_value(0x1234);
    EXPECT_EQ(table_open(17, name.c_str(), TABLE_READONLY, 1), nullptr);
    EXPECT_EQ(table_error(0), TE_ACCESS_DENIED);

    table_set_security_value(0x4321);
    TableHandle table = table_open(17, name.c_str(), TABLE_READONLY, 1);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table_goto(table, 1, GOTO_RECORD), 0);
    char term[12] = {};
    double value = 0;
    ASSERT_EQ(table_get_field(table, "TERM", term), 0);
    ASSERT_EQ(table_get_field(table, "AMOUNT", &value), 0);
    EXPECT_STREQ(term, "WIDGET");
    EXPECT_EQ(value, -125.0);
    EXPECT_EQ(table_discard(table), 0);
}

} // namespace
