// kovadump --csv, --json and --fields on a table holding every field type,
// read back with Python's csv and json modules and compared with the values
// the fixture stored.
#include "kovadump_harness.h"
#include "util/bytes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <sys/wait.h>

namespace {

using Bytes = std::vector<uint8_t>;

// Fields: #MARK, NAME (string 24), NUM (number), OK (logical), CODE
// (type 3, 2 bytes), WIDE (type 3, 10 bytes), LONG (type 3, 8 bytes), TOTAL
// (virtual), SALARY (closed to the default code A), NOTE (string 6).
FixtureTable rich_table(uint8_t kindByte = 17, uint8_t key = 0, uint16_t security = 0) {
    FixtureTable t;
    // The parameters change how the table is stored and not what it holds, so one list of expected
    // records serves each kind and key.
    t.kindByte = kindByte;
    t.scrambleKey = key;
    t.securityValue = security;
    t.fields = {
        FixtureField{"#MARK", 2, 1}, FixtureField{"NAME", 4, 24},        FixtureField{"NUM", 1, 8},
        FixtureField{"OK", 2, 1},    FixtureField{"CODE", 3, 2},         FixtureField{"WIDE", 3, 10},
        FixtureField{"LONG", 3, 8},  FixtureField{"TOTAL", 1 | 0x80, 8}, FixtureField{"SALARY", 1, 8, codes("B")},
        FixtureField{"NOTE", 4, 6}};
    t.fields[1].picture = "!!!!";
    t.fields[1].description = "Customer name";
    // Index 7 is TOTAL, whose type carries 0x80 for virtual. A field inserted before it in the
    // list above moves this index too.
    t.fields[7].expression = {0xE9, 'N', 0};
    // Nine values for ten fields: a virtual field has no bytes in the record, so TOTAL gets none
    // and the 5000 belongs to SALARY. A value out of step with the field list would land in the
    // wrong field.
    auto record = [&](uint8_t mark, const std::string& name, double num, uint8_t ok, uint64_t code, Bytes wide,
                      uint64_t longValue, const std::string& note) {
        return fixture_record(t, {{mark},
                                  fixture_bytes(name),
                                  double_bytes(num),
                                  {ok},
                                  le_bytes(code, 2),
                                  wide,
                                  le_bytes(longValue, 8),
                                  double_bytes(5000),
                                  fixture_bytes(note)});
    };
    // The values are ones an export can easily lose: a comma and quotes, line breaks inside NOTE,
    // a LONG of 2^64-1 that no double holds exactly, an empty NAME, and an infinity, for which
    // JSON has no number and null is expected. The second record is marked deleted, so
    // LIVE_RECORDS has four entries. The bytes 0x82, 0x81 and 0xAB must come out as é, ü and ½.
    // The literal is split after 0x81 because the b and e of "ber" are hexadecimal digits and
    // would join the escape.
    t.records = {
        record(0, "Smith, \"Jo\"", 0.1, 1, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, ~0ull, "a\nb"),
        record(1, "GONE", 9, 0, 1, {}, 0, ""),
        record(0,
               "Caf\x82 \x81"
               "ber \xAB",
               -2.5e300, 0, 0, {}, 1, "x\r\ny"),
        record(0, "", 123.45, 1, 65535, {}, 2, "ABCDEF"),
        record(0, "last", std::numeric_limits<double>::infinity(), 0, 7, {}, 3, "z"),
    };
    return t;
}

// The bytes of a table file without their last `bytes`.
Bytes cut(Bytes file, size_t bytes) {
    file.resize(file.size() - bytes);
    return file;
}

Bytes with_count(Bytes file, uint32_t count) {
    put4(&file[10], count);
    return file;
}

// The live records as kovadump must give them (the Python side compares).
const char* const LIVE_RECORDS = R"([
 {"NAME": "Smith, \"Jo\"", "NUM": 0.1, "OK": true, "CODE": 4660, "WIDE": "0x0a090807060504030201",
  "LONG": 18446744073709551615, "NOTE": "a\nb"},
 {"NAME": "Café über ½", "NUM": -2.5e300, "OK": false, "CODE": 0, "WIDE": "0x00000000000000000000",
  "LONG": 1, "NOTE": "x\r\ny"},
 {"NAME": "", "NUM": 123.45, "OK": true, "CODE": 65535, "WIDE": "0x00000000000000000000", "LONG": 2,
  "NOTE": "ABCDEF"},
 {"NAME": "last", "NUM": null, "OK": false, "CODE": 7, "WIDE": "0x00000000000000000000", "LONG": 3, "NOTE": "z"}
])";

// Compared whole, so the order counts: the virtual fields first, then the closed ones. #MARK is
// left out of a plain export without a note.
const char* const LEFT_OUT = "kovadump: T.ITB: virtual fields left out (the environment computes them): TOTAL\n"
                             "kovadump: T.ITB: fields you may not read left out: SALARY\n";

struct Storage {
    const char* what;
    uint8_t kindByte;
    uint8_t key;
};

// GoogleTest finds this by the argument's type, so it has to stay in Storage's namespace. Without
// it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const Storage& s, std::ostream* os) { *os << s.what; }

class ExportTest : public ::testing::TestWithParam<Storage> {
protected:
    // A skip raised here also keeps the test body from running, so the tests need no check of
    // their own.
    void SetUp() override {
        if (!python_available()) GTEST_SKIP() << "python3 is needed to read the output back";
        write_fixture_table(scratch.file("T.ITB"), rich_table(GetParam().kindByte, GetParam().key));
    }
    // kovadump's standard output, saved for Python to read.
    ProgramRun run_to_file(const std::vector<std::string>& args, const std::string& file) {
        // The output is saved whatever the status, which the caller checks. The bytes must reach
        // the file unaltered, because the CRLF line ends and the line breaks inside fields are
        // part of what is tested.
        ProgramRun run = run_kovadump(scratch, args);
        write_file_bytes(scratch.file(file), fixture_bytes(run.out));
        return run;
    }
    ScratchFolder scratch;
};

TEST_P(ExportTest, CsvReadsBackAsTheStoredValues) {
    ProgramRun run = run_to_file({"--csv", "T.ITB"}, "out.csv");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, LEFT_OUT);
    // If the output has no line end, find gives npos, adding 1 wraps to 0 and the empty string
    // fails the comparison. The heading lacks #MARK, TOTAL and SALARY.
    EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1), "NAME,NUM,OK,CODE,WIDE,LONG,NOTE\r\n");
    EXPECT_EQ(python_compare(scratch, "csv", "out.csv", LIVE_RECORDS), "");
}

TEST_P(ExportTest, JsonLinesReadBackAsTheStoredValues) {
    ProgramRun run = run_to_file({"--json", "T.ITB"}, "out.json");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, LEFT_OUT);
    EXPECT_EQ(python_compare(scratch, "json", "out.json", LIVE_RECORDS), "");
}

INSTANTIATE_TEST_SUITE_P(Storages, ExportTest,
                         ::testing::Values(Storage{"plain", 17, 0}, Storage{"scrambled", 17, 0x5A},
                                           Storage{"dictionary", 23, 0x33}, Storage{"password_file", 19, 0x44}));

class ExportOptions : public ::testing::Test {
protected:
    void SetUp() override {
        if (!python_available()) GTEST_SKIP() << "python3 is needed to read the output back";
        write_fixture_table(scratch.file("T.ITB"), rich_table());
    }
    std::string compare(const std::vector<std::string>& args, const std::string& format, const std::string& expected,
                        ProgramRun& run) {
        return export_read_back(scratch, args, format, expected, run);
    }
    ScratchFolder scratch;
};

// --deleted: every record, a #MARK column first saying which are deleted.
TEST_F(ExportOptions, DeletedRecordsWithTheirMark) {
    ProgramRun run;
    EXPECT_EQ(compare({"--json", "--deleted", "--fields-only", "NAME", "T"}, "json",
                      R"([{"#MARK": false, "NAME": "Smith, \"Jo\""}, {"#MARK": true, "NAME": "GONE"},
                          {"#MARK": false, "NAME": "Café über ½"}, {"#MARK": false, "NAME": ""},
                          {"#MARK": false, "NAME": "last"}])",
                      run),
              "");
    EXPECT_EQ(run.status, 0);
    // The other spelling of the option, with an equals sign, and a name in small letters: the
    // column must still be headed CODE.
    EXPECT_EQ(compare({"--csv", "--deleted", "--fields-only=code", "T.ITB"}, "csv",
                      R"([{"#MARK": false, "CODE": 4660}, {"#MARK": true, "CODE": 1}, {"#MARK": false, "CODE": 0},
                          {"#MARK": false, "CODE": 65535}, {"#MARK": false, "CODE": 7}])",
                      run),
              "");
}

// --fields-only: the named columns in the order named, names in any case;
// a name the table lacks is the engine's "Undefined name".
TEST_F(ExportOptions, FieldsOnlyInTheOrderNamed) {
    ProgramRun run;
    EXPECT_EQ(compare({"--csv", "--fields-only", "note,Ok", "T.ITB"}, "csv",
                      R"([{"NOTE": "a\nb", "OK": true}, {"NOTE": "x\r\ny", "OK": false},
                          {"NOTE": "ABCDEF", "OK": true}, {"NOTE": "z", "OK": false}])",
                      run),
              "");
    EXPECT_EQ(run.err, "");
    // One unknown name stops the run before anything is written, so not even the valid NAME column
    // appears.
    run = run_kovadump(scratch, {"--csv", "--fields-only", "NAME,NOPE", "T.ITB"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "kovadump: T.ITB: NOPE: Undefined name\n");
}

TEST(Export, NoReadableFieldIsAccessDenied) {
    ScratchFolder scratch;
    FixtureTable t = rich_table();
    for (FixtureField& f : t.fields) f.readCodes = codes("C");
    write_fixture_table(scratch.file("T.ITB"), t);
    ProgramRun run = run_kovadump(scratch, {"--json", "T.ITB"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("kovadump: T.ITB: Access denied\n"), std::string::npos) << run.err;
}

// Tables cut short (the count runs past the file's end): the records in
// the file are written, then one line says how many are missing, status 1.
// A count of 2^31 - 1 is not walked.
TEST(Export, TablesCutShortGiveTheRecordsThereAndSayHowManyAreMissing) {
    FixtureTable five;
    five.fields = {FixtureField{"#MARK", 2, 1}, FixtureField{"NAME", 4, 8}};
    for (const char* name : {"ANNA", "BERT", "CARL", "DORA", "EMIL"})
        five.records.push_back(fixture_record(five, {{0}, fixture_bytes(name)}));
    const size_t length = 9;
    const std::string csv3 = "NAME\r\nANNA\r\nBERT\r\nCARL\r\n";
    const std::string json3 = "{\"NAME\":\"ANNA\"}\n{\"NAME\":\"BERT\"}\n{\"NAME\":\"CARL\"}\n";
    const std::string missing2 = "kovadump: T.ITB: Disk read error: cut short, 3 of 5 records in the file, 2 missing\n";
    const struct {
        const char* what;
        Bytes file;
        std::vector<std::string> args;
        std::string out, err;
    } cases[] = {
        {"5 counted, 3 in the file, CSV",
         cut(fixture_table_bytes(five), 2 * length),
         {"--csv", "T.ITB"},
         csv3,
         missing2},
        {"5 counted, 3 in the file, JSON",
         cut(fixture_table_bytes(five), 2 * length),
         {"--json", "T.ITB"},
         json3,
         missing2},
        {"5 counted, the 4th cut", cut(fixture_table_bytes(five), length + 4), {"--csv", "T.ITB"}, csv3, missing2},
        {"the last record cut, a deleted one before",
         cut(fixture_table_bytes(rich_table()), 3),
         {"--csv", "--fields-only", "NAME", "T.ITB"},
         "NAME\r\n\"Smith, \"\"Jo\"\"\"\r\nCafé über ½\r\n\"\"\r\n",
         "kovadump: T.ITB: Disk read error: cut short, 4 of 5 records in the file, 1 missing\n"},
        {"2^31 - 1 counted, 5 in the file",
         with_count(fixture_table_bytes(five), 0x7FFFFFFF),
         {"--json", "T.ITB"},
         json3 + "{\"NAME\":\"DORA\"}\n{\"NAME\":\"EMIL\"}\n",
         "kovadump: T.ITB: Disk read error: cut short, 5 of 2147483647 records in the file, 2147483642 missing\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder scratch;
        write_file_bytes(scratch.file("T.ITB"), c.file);
        ProgramRun run = run_kovadump(scratch, c.args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(read_file_bytes(scratch.file("T.ITB")), c.file);
    }
}

// Without a "#MARK" field the first byte is data: no record is deleted.
TEST(Export, TableWithoutMarkHasNoDeletedRecords) {
    ScratchFolder scratch;
    FixtureTable t;
    t.fields = {FixtureField{"FLAG", 2, 1}, FixtureField{"N", 3, 1}};
    // The first record starts with byte 1, which would mean deleted if the first byte were taken
    // for a mark. It must come out as FLAG true instead.
    t.records = {fixture_record(t, {{1}, {5}}), fixture_record(t, {{0}, {6}})};
    write_fixture_table(scratch.file("T.ITB"), t);
    ProgramRun run = run_kovadump(scratch, {"--json", "T.ITB"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "{\"FLAG\":true,\"N\":5}\n{\"FLAG\":false,\"N\":6}\n");
}

TEST(Fields, OneLinePerField) {
    ScratchFolder scratch;
    write_fixture_table(scratch.file("T.ITB"), rich_table(17 | 0x40)); // with its description table
    ProgramRun run = run_kovadump(scratch, {"--fields", "T"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const std::string all = "ABCDEFGHIJKLMNOP";
    // Builds a line in the columns of the heading: name padded to 10, type to 9, read codes to 18.
    // Width and storage come in already padded, hence the space in "stored ". A name longer than
    // 10 would make the unsigned subtraction wrap and std::string throw.
    auto line = [&](const char* name, const char* type, const char* width, const std::string& read, const char* storage,
                    const char* rest) {
        std::string l = std::string(name) + std::string(10 - std::strlen(name), ' ') + type +
                        std::string(9 - std::strlen(type), ' ') + width + "  " + read +
                        std::string(18 - read.size(), ' ') + all + "  " + storage + "  " + rest + "\n";
        return l;
    };
    // SALARY is listed although its values are closed to this run, and TOTAL although it is
    // virtual: --fields describes the table and does not read its records' values.
    EXPECT_EQ(run.out, "NAME      TYPE     WIDTH  READ              WRITE             STORAGE  PICTURE  DESCRIPTION\n" +
                           line("#MARK", "logical", "    1", all, "stored ", "-") +
                           line("NAME", "string", "   24", all, "stored ", "\"!!!!\"  Customer name") +
                           line("NUM", "number", "    8", all, "stored ", "-") +
                           line("OK", "logical", "    1", all, "stored ", "-") +
                           line("CODE", "number2", "    2", all, "stored ", "-") +
                           line("WIDE", "number2", "   10", all, "stored ", "-") +
                           line("LONG", "number2", "    8", all, "stored ", "-") +
                           line("TOTAL", "number", "    8", all, "virtual", "-") +
                           line("SALARY", "number", "    8", "B", "stored ", "-") +
                           line("NOTE", "string", "    6", all, "stored ", "-"));
}

} // namespace

namespace {

// Output that cannot be written (a full disk) is a failure, not a table
// shown: status 1 and the message every program gives.
TEST(Export, OutputThatCannotBeWrittenIsAFailure) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
    ScratchFolder scratch;
    write_fixture_table(scratch.file("T.ITB"), rich_table());
    // Goes through a shell and not run_kovadump, because standard output has to be sent to the
    // device. After the cd, err lands in the scratch folder, where it is read below.
    std::string command = "cd '" + scratch.file() + "' && " KOVADUMP_PROGRAM " --csv T.ITB >/dev/full 2>err";
    int status = std::system(command.c_str());
    // std::system gives a wait status and not an exit code. WEXITSTATUS has a meaning only once
    // WIFEXITED holds, and a run killed by a signal must fail the test too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    std::vector<uint8_t> err = read_file_bytes(scratch.file("err"));
    EXPECT_NE(std::string(err.begin(), err.end()).find("kovadump: cannot write standard output\n"), std::string::npos);
}

} // namespace
