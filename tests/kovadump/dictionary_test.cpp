// kovadump on the dictionary program's tables: the records as TERM and
// DEFINITION (read back with Python's csv and json modules), --raw for
// the fields one by one; distinct JSON keys for fields that share a name.
#include "kovadump_harness.h"

#include <gtest/gtest.h>

namespace {

// A dictionary as the dictionary program lays it out: #MARK, SPARE (9),
// TAG, TERMLEN, TEXT (52), one 64-byte record per entry.
FixtureTable dictionary() {
    FixtureTable t;
    t.kindByte = 23;
    t.scrambleKey = 0x2C;
    t.fields = {FixtureField{"#MARK", 2, 1}, FixtureField{"SPARE", 4, 9}, FixtureField{"TAG", 4, 1},
                FixtureField{"TERMLEN", 4, 1}, FixtureField{"TEXT", 4, 52}};
    auto entry = [&](uint8_t mark, const std::string& term, const std::string& definition, int termLength = -1) {
        const uint8_t length = static_cast<uint8_t>(termLength < 0 ? term.size() : termLength);
        return fixture_record(t, {{mark}, {}, fixture_bytes("1"), {length}, fixture_bytes(term + definition)});
    };
    t.records = {
        entry(0, "network", "Machines that talk, \"linked\""),
        entry(1, "gone", "A deleted entry"),
        entry(0, "Caf\x82",
              "\x81"
              "ber \xAB, line\r\nend"),
        entry(0, std::string(20, 'T'), std::string(32, 'd')), // 52 characters, no terminator
        entry(0, "ab", std::string("\0\0\0next", 7), 5),      // a term ending before its length
        entry(0, "alone", ""),
        entry(0, std::string(40, 'L'), "x"), // a length of 40 is the character '('
    };
    return t;
}

const char* const ENTRIES = R"([
 {"TERM": "network", "DEFINITION": "Machines that talk, \"linked\""},
 {"TERM": "Café", "DEFINITION": "über ½, line\r\nend"},
 {"TERM": "TTTTTTTTTTTTTTTTTTTT", "DEFINITION": "dddddddddddddddddddddddddddddddd"},
 {"TERM": "ab", "DEFINITION": "next"},
 {"TERM": "alone", "DEFINITION": ""},
 {"TERM": "LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL", "DEFINITION": "x"}
])";

class DictionaryExport : public ::testing::Test {
protected:
    void SetUp() override {
        if (!python_available()) GTEST_SKIP() << "python3 is needed to read the output back";
        write_fixture_table(scratch.file("WORDS.DIC"), dictionary());
    }
    std::string read_back(const std::vector<std::string>& args, const std::string& format, const std::string& expected,
                          ProgramRun& run) {
        return export_read_back(scratch, args, format, expected, run);
    }
    ScratchFolder scratch;
};

TEST_F(DictionaryExport, TermsAndDefinitionsInCsvAndJson) {
    for (const char* format : {"csv", "json"}) {
        SCOPED_TRACE(format);
        ProgramRun run;
        EXPECT_EQ(read_back({std::string("--") + format, "WORDS.DIC"}, format, ENTRIES, run), "");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
    }
}

TEST_F(DictionaryExport, ColumnsNamedAndDeletedEntries) {
    ProgramRun run;
    EXPECT_EQ(read_back({"--json", "--deleted", "--fields-only", "definition,Term", "WORDS.DIC"}, "json",
                        R"([{"#MARK": false, "DEFINITION": "Machines that talk, \"linked\"", "TERM": "network"},
                            {"#MARK": true, "DEFINITION": "A deleted entry", "TERM": "gone"},
                            {"#MARK": false, "DEFINITION": "über ½, line\r\nend", "TERM": "Café"},
                            {"#MARK": false, "DEFINITION": "dddddddddddddddddddddddddddddddd",
                             "TERM": "TTTTTTTTTTTTTTTTTTTT"},
                            {"#MARK": false, "DEFINITION": "next", "TERM": "ab"},
                            {"#MARK": false, "DEFINITION": "", "TERM": "alone"},
                            {"#MARK": false, "DEFINITION": "x", "TERM": "LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL"}])",
                        run),
              "");
    EXPECT_EQ(run.status, 0);

    run = run_kovadump(scratch, {"--json", "--fields-only", "TEXT", "WORDS.DIC"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "kovadump: WORDS.DIC: TEXT: Undefined name\n");
}

// --raw: the fields as stored, the term's length as its number (a raw
// byte such as 7 or 13 would split a spreadsheet's line), except where it
// is a printable character.
TEST_F(DictionaryExport, RawGivesTheFieldsOneByOne) {
    const char* const raw = R"([
 {"SPARE": "", "TAG": "1", "TERMLEN": 7, "TEXT": "networkMachines that talk, \"linked\""},
 {"SPARE": "", "TAG": "1", "TERMLEN": 4, "TEXT": "Caféüber ½, line\r\nend"},
 {"SPARE": "", "TAG": "1", "TERMLEN": 20, "TEXT": "TTTTTTTTTTTTTTTTTTTTdddddddddddddddddddddddddddddddd"},
 {"SPARE": "", "TAG": "1", "TERMLEN": 5, "TEXT": "ab"},
 {"SPARE": "", "TAG": "1", "TERMLEN": 5, "TEXT": "alone"},
 {"SPARE": "", "TAG": "1", "TERMLEN": "(", "TEXT": "LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLx"}
])";
    for (const char* format : {"csv", "json"}) {
        SCOPED_TRACE(format);
        ProgramRun run;
        EXPECT_EQ(read_back({std::string("--") + format, "--raw", "WORDS.DIC"}, format, raw, run), "");
        EXPECT_EQ(run.status, 0);
    }
}

// Only the dictionary's own layout is read as terms and definitions.
TEST_F(DictionaryExport, OtherLayoutsOfKind23AreFieldByField) {
    FixtureTable other = dictionary();
    other.fields[3].name = "LENGTH";
    write_fixture_table(scratch.file("OTHER.DIC"), other);
    ProgramRun run = run_kovadump(scratch, {"--csv", "OTHER.DIC"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1), "SPARE,TAG,LENGTH,TEXT\r\n");
}

// Fields that share a name: each JSON key is distinct, so every value
// reads back; a name already taken by another field is passed over.
TEST(JsonKeys, FieldsSharingANameGetDistinctKeys) {
    if (!python_available()) GTEST_SKIP() << "python3 is needed to read the output back";
    ScratchFolder scratch;
    FixtureTable t;
    t.fields = {FixtureField{"NAME", 4, 5}, FixtureField{"NAME", 4, 5}, FixtureField{"NAME_2", 4, 5},
                FixtureField{"CITY", 4, 5}, FixtureField{"NAME", 4, 5}};
    t.records.push_back(fixture_record(
        t, {fixture_bytes("a"), fixture_bytes("b"), fixture_bytes("c"), fixture_bytes("d"), fixture_bytes("e")}));
    write_fixture_table(scratch.file("T.ITB"), t);
    ProgramRun run;
    EXPECT_EQ(export_read_back(scratch, {"--json", "T.ITB"}, "json",
                               R"([{"NAME": "a", "NAME_3": "b", "NAME_2": "c", "CITY": "d", "NAME_4": "e"}])", run),
              "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "{\"NAME\":\"a\",\"NAME_3\":\"b\",\"NAME_2\":\"c\",\"CITY\":\"d\",\"NAME_4\":\"e\"}\n");
}

} // namespace
