// Field names of a data table on the virtual terminal: the Table Name
// input, the list in its box and its scrolling, the names kept for the run,
// and damaged or refused tables.
#include "dialogue.h"
#include "help_compiler.h"
#include "help_test_support.h"
#include "screen_areas.h"
#include "table_fields.h"
#include "table_fixture.h"

#include "table/table.h"

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>

namespace {

// The one-character "#MARK" field goes in ahead of the given names, so even an empty list of names
// gives a table with one field, and three names give four.
FixtureTable tableWithFields(std::vector<std::string> names) {
    FixtureTable t;
    t.fields.push_back({"#MARK", FIELD_STRING, 1});
    for (const std::string& name : names) t.fields.push_back({name, FIELD_STRING, 10});
    return t;
}

// Rows 13 to 19 of TableListBox, columns 2 to 17.
std::vector<std::string> boxLines() {
    std::vector<std::string> lines;
    // The row numbers go to shadow_row as they are, but substr counts from 0, so offset 1 is
    // column 2 and 16 characters end at column 17.
    for (int row = 13; row <= 19; ++row) lines.push_back(shadow_row(row).substr(1, 16));
    return lines;
}

// Builds the full 16 characters of a box line: two blanks, the name, then padding, so "name" takes
// 2 + 4 + 10. The name may have at most 14 characters, since the subtraction is unsigned and would
// wrap to a huge count.
std::string boxLine(const std::string& name) { return "  " + name + std::string(14 - name.size(), ' '); }
const std::string kEmptyLine(16, ' ');

// Takes 59 characters of row 23 from column 21 and trims the blanks at both ends, so tests can
// compare the bare message text.
std::string messageLine() {
    std::string text = shadow_row(23).substr(20, 59);
    size_t first = text.find_first_not_of(' ');
    // A blank line must leave here, because substr with npos as its start would throw.
    if (first == std::string::npos) return "";
    // The length runs from the first to the last non-blank: text at offsets 3 to 12 gives 12 + 1 -
    // 3 = 10 characters.
    return text.substr(first, text.find_last_not_of(' ') + 1 - first);
}

// Whether the Table Name input is asking (its label highlighted).
bool askingForTableName() { return shadow_row(12).substr(2, 10) == "Table Name" && shadow_attr(12, 3) != 0x0B; }

// The dialogue, the screen areas and the loaded tables are reached through free functions and
// outlive a run of the Table item. They are therefore reset around each test, while two runs
// inside one test see what the first one left.
class TableFieldsTest : public HelpTest {
protected:
    void SetUp() override {
        HelpTest::SetUp();
        dialogue_reset();
        screen_areas_reset();
        table_fields_reset();
        table_reset_engine_state();
    }
    void TearDown() override {
        table_fields_reset();
        HelpTest::TearDown();
    }

    // Runs the Table item with one step per wait for input; each step looks
    // at the screen and feeds the next keys.  Returns the waits taken.
    size_t runTable(std::vector<std::function<void()>> steps) {
        // The steps run from inside showTableFields, whenever it waits for input, so lambdas may
        // capture a test's locals by reference: those locals outlive the call.
        IdleSteps idle;
        idle.steps = std::move(steps);
        idle.install();
        // A name left by an earlier run would still stand in the input; type() counts on an empty
        // one.
        std::strcpy(dialogue().tableNameBuffer, "");
        showTableFields();
        // The hook is cleared while idle still exists, so that no later wait for input can reach
        // the steps of a finished run.
        vterm_set_idle_hook(nullptr, nullptr);
        return idle.next;
    }

    // Types a name into the (empty) Table Name input.
    void type(const std::string& name) { vterm_feed_keys(name + ENTER); }
};

TEST_F(TableFieldsTest, ShowsFieldNamesInLowerCaseWithoutTheMark) {
    write_fixture_table(at("customer.itb"), tableWithFields({"NAME", "City", "POSTCODE"}));
    // Taken before the run, to be compared with the file afterwards.
    std::vector<uint8_t> before = read_file_bytes(at("customer.itb"));
    std::vector<std::string> shown;
    std::string label;
    runTable({[&] { type("customer"); },
              [&] {
                  // The screen is read before ESC is fed, so this is the list as it stands while
                  // the program waits in it.
                  shown = boxLines();
                  label = shadow_row(12).substr(2, 12);
                  vterm_feed_keys(ESC);
              }});
    EXPECT_EQ(label, "CUSTOMER.ITB");
    // The fields keep the table's order and "#MARK" is absent, which leaves four of the seven rows
    // empty.
    EXPECT_EQ(shown, (std::vector<std::string>{boxLine("name"), boxLine("city"), boxLine("postcode"), kEmptyLine,
                                               kEmptyLine, kEmptyLine, kEmptyLine}));
    EXPECT_TRUE(dialogue().tableListShown);
    EXPECT_EQ(dialogue().helpContext, HELP_FIELD_LIST);
    // The list stays on the screen; the table is closed, byte for byte as it was.
    EXPECT_EQ(boxLines(), shown);
    EXPECT_EQ(read_file_bytes(at("customer.itb")), before);
}

// A name longer than the box's top border is shown without its folder, so
// the label never runs over the list pane beside the box.
TEST_F(TableFieldsTest, LabelOfALongNameStaysInTheBox) {
    mkdir("tables");
    write_fixture_table(at("tables/customer.itb"), tableWithFields({"NAME"}));
    std::string before = shadow_row(12);
    std::string row;
    runTable({[&] { type("tables/customer"); },
              [&] {
                  row = shadow_row(12);
                  vterm_feed_keys(ESC);
              }});
    // The name fills 12 characters, and the 13th must be the border character again, so nothing of
    // the folder or of a longer label is left behind.
    EXPECT_EQ(row.substr(2, 13), "CUSTOMER.ITB" + std::string(1, '\xCD'));
    EXPECT_EQ(row.substr(19), before.substr(19)); // from column 20, the list pane
    // Only the label drops the folder; the name kept for the run has it, in upper case and with
    // the extension added.
    EXPECT_EQ(tableFieldsState().loadedTables.front().name, "TABLES/CUSTOMER.ITB");
}

TEST_F(TableFieldsTest, SameTableAskedAgainIsNotReadAgain) {
    write_fixture_table(at("customer.itb"), tableWithFields({"NAME"}));
    runTable({[&] { type("customer"); }, [] { vterm_feed_keys(ESC); }});
    // With the file gone, the second run can list the field only from the names kept in memory.
    std::filesystem::remove(at("customer.itb"));
    std::vector<std::string> shown;
    // Leading blanks, upper case and a written extension must all lead to the entry that
    // "customer" made, which is why one loaded table is expected below.
    runTable({[&] { type("  CUSTOMER.ITB"); },
              [&] {
                  shown = boxLines();
                  vterm_feed_keys(ESC);
              }});
    EXPECT_EQ(shown[0], boxLine("name"));
    EXPECT_EQ(tableFieldsState().loadedTables.size(), 1u);
}

TEST_F(TableFieldsTest, ScrollsByFieldAndBySeven) {
    std::vector<std::string> names;
    // Adding 100 and dropping the first digit pads to two digits: 2 becomes "102", then "02". The
    // 19 names are FIELD02 to FIELD20, numbered from 2 because the mark is the table's first
    // field.
    for (int i = 2; i <= 20; ++i) names.push_back("FIELD" + std::to_string(100 + i).substr(1));
    write_fixture_table(at("wide.itb"), tableWithFields(names));
    std::vector<std::string> firstLines;
    // Makes a step that notes the top line and then feeds keys, so each noted name shows the
    // effect of the step before it. nextKeys is captured by value because the parameter is gone
    // when the step runs.
    auto take = [&](const std::string& nextKeys) {
        return [&, nextKeys] {
            // Offset 3 skips the column before the list and the two leading blanks; seven
            // characters hold a name such as "field02".
            firstLines.push_back(shadow_row(13).substr(3, 7));
            vterm_feed_keys(nextKeys);
        };
    };
    // Page keys move by seven and stop at the ends: 02, 09, then DOWN to 10, 17, and the next page
    // stops at 20 instead of 24. Going up, 19, 12 and 05 are followed by 02, as seven less would
    // pass the first name. DOWN at 20 and UP at 02 change nothing.
    runTable({[&] { type("wide"); }, take(PGDN), take(DOWN), take(PGDN), take(PGDN), take(DOWN), take(UP), take(PGUP),
              take(PGUP), take(PGUP), take(UP), take(ESC)});
    EXPECT_EQ(firstLines, (std::vector<std::string>{"field02", "field09", "field10", "field17", "field20", "field20",
                                                    "field19", "field12", "field05", "field02", "field02"}));
    // The index counts from 0 without the mark, so 0 goes with FIELD02 on the top line.
    EXPECT_EQ(tableFieldsState().firstShownField, 0u);
}

TEST_F(TableFieldsTest, TableWithTheMarkOnlyShowsAnEmptyBox) {
    write_fixture_table(at("bare.itb"), tableWithFields({}));
    std::vector<std::string> shown;
    runTable({[&] { type("bare"); },
              [&] {
                  shown = boxLines();
                  // The scroll keys come before ESC to show that a list with no names takes them
                  // and can still be left.
                  vterm_feed_keys(DOWN + PGDN + ESC);
              }});
    EXPECT_EQ(shown, std::vector<std::string>(7, kEmptyLine));
}

TEST_F(TableFieldsTest, NamesTheCutWouldChangeAreRefused) {
    write_fixture_table(at("customer.itb"), tableWithFields({"NAME"}));
    // This file exists under the nine-letter name, so the refusal of "customers" comes from the
    // name and not from a missing file. Cut to eight letters, the name would reach customer.itb, a
    // different table.
    write_fixture_table(at("customers.itb"), tableWithFields({"OTHER"}));
    for (const char* name : {"customers", "customer.itbx", "customer.i.tb"}) {
        std::string message;
        // Two waits are expected: one for the name and one for the input that asks again, where
        // ESC ends the run.
        size_t waits = runTable({[&] { type(name); },
                                 [&] {
                                     message = messageLine();
                                     EXPECT_TRUE(askingForTableName());
                                     vterm_feed_keys(ESC);
                                 }});
        EXPECT_EQ(message, "Invalid file name") << name;
        EXPECT_EQ(waits, 2u) << name;
    }
    EXPECT_TRUE(tableFieldsState().loadedTables.empty());
}

struct BadTable {
    const char* name;
    std::function<void(const std::string& path)> make;
};
// GoogleTest finds this overload through the parameter's type and prints the case name when a test
// fails, instead of the object's bytes.
void PrintTo(const BadTable& c, std::ostream* os) { *os << c.name; }

// Returns a fresh copy on each call, so a case can damage its bytes without touching another's.
// The table has three fields: the mark, NAME and CITY.
std::vector<uint8_t> goodBytes() { return fixture_table_bytes(tableWithFields({"NAME", "CITY"})); }

class BadTableTest : public TableFieldsTest, public ::testing::WithParamInterface<BadTable> {};

// Each refused table gives the message, a new Table Name input and no list.
TEST_P(BadTableTest, FailsToOpenAndAsksAgain) {
    // The case makes its file, or leaves it out, under the name that the first step types without
    // its extension.
    GetParam().make(at("bad.itb"));
    std::string message;
    bool asking = false;
    runTable({[&] { type("bad"); },
              [&] {
                  message = messageLine();
                  asking = askingForTableName();
                  vterm_feed_keys(ESC);
              }});
    EXPECT_EQ(message, "Failed to open the table");
    EXPECT_TRUE(asking);
    EXPECT_FALSE(dialogue().tableListShown);
    // A refused table must not be kept, or asking for it again would find an entry without a
    // readable table behind it.
    EXPECT_TRUE(tableFieldsState().loadedTables.empty());
}

// The lambda at the end turns each case name into part of the test's name, so the names must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, BadTableTest,
                         ::testing::Values(BadTable{"Missing", [](const std::string&) {}},
                                           BadTable{"EmptyFile", [](const std::string& p) { write_file_bytes(p, {}); }},
                                           BadTable{"ShortHeader",
                                                    [](const std::string& p) {
                                                        std::vector<uint8_t> b = goodBytes();
                                                        b.resize(100);
                                                        write_file_bytes(p, b);
                                                    }},
                                           BadTable{"DescriptorAreaCut",
                                                    [](const std::string& p) {
                                                        std::vector<uint8_t> b = goodBytes();
                                                        // The header stays whole and the cut falls 30 bytes
                                                        // after it, unlike the case before, which leaves 100
                                                        // bytes of the file.
                                                        b.resize(FIXTURE_HEADER_SIZE + 30);
                                                        write_file_bytes(p, b);
                                                    }},
                                           BadTable{"FieldCountBeyondArea",
                                                    [](const std::string& p) {
                                                        std::vector<uint8_t> b = goodBytes();
                                                        // One changed byte in a file of full length: the
                                                        // descriptors present are still those of three
                                                        // fields.
                                                        b[85] = 200;
                                                        write_file_bytes(p, b);
                                                    }},
                                           BadTable{"Dictionary",
                                                    [](const std::string& p) {
                                                        FixtureTable t = tableWithFields({"TEXT"});
                                                        t.kindByte = TABLE_KIND_DICTIONARY;
                                                        write_fixture_table(p, t);
                                                    }},
                                           BadTable{"NoSharedAccessCode",
                                                    [](const std::string& p) {
                                                        FixtureTable t = tableWithFields({"SECRET"});
                                                        // The read and write codes have no bit in common:
                                                        // 0x0002 & 0x0004 is 0.
                                                        t.readCodes = 0x0002;
                                                        t.writeCodes = 0x0004;
                                                        write_fixture_table(p, t);
                                                    }},
                                           BadTable{"OtherInstallationsSecurity",
                                                    [](const std::string& p) {
                                                        FixtureTable t = tableWithFields({"SECRET"});
                                                        t.kindByte = TABLE_KIND_GENERAL | TABLE_CUSTOM_SECURITY;
                                                        t.scrambleKey = 0x45;
                                                        t.securityValue = 0x1234;
                                                        write_fixture_table(p, t);
                                                    }},
                                           BadTable{"Directory",
                                                    [](const std::string& p) { std::filesystem::create_directory(p); }},
                                           BadTable{"Text",
                                                    [](const std::string& p) {
                                                        write_file_bytes(p, fixture_bytes("term : definition\r\n"));
                                                    }}),
                         [](const auto& info) { return std::string(info.param.name); });

// Random bytes over a good table's header and descriptors: every outcome is
// a list or the message, and the screen outside the box and the message
// line is left alone.
TEST_F(TableFieldsTest, RandomDamageNeverCrashes) {
    // The fixed seed gives the same 120 damaged files on every run, so the round number in a
    // failure is enough to find its bytes again.
    std::mt19937 random(16);
    for (int round = 0; round < 120; ++round) {
        std::vector<uint8_t> bytes = goodBytes();
        // Up to six bytes change; a position may be drawn twice, or a byte may get the value it
        // already had, so some rounds may damage less.
        for (int n = 0; n < 6; ++n) bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
        write_file_bytes(at("bad.itb"), bytes);
        // All rounds share one test and so one SetUp. Without these two resets, a flag left from
        // an earlier round could pass for a list, and names kept under the same file name could be
        // shown without reading the new bytes.
        dialogue().tableListShown = false;
        table_fields_reset();
        std::string message;
        bool listed = false;
        runTable({[&] { type("bad"); },
                  [&] {
                      message = messageLine();
                      listed = dialogue().tableListShown;
                      // ESC leaves either the list or the repeated input; the step after it holds
                      // another ESC in case the run waits once more.
                      vterm_feed_keys(ESC);
                  },
                  [] { vterm_feed_keys(ESC); }});
        EXPECT_TRUE(listed || message == "Failed to open the table") << round << ": " << message;
        // ASSERT ends the test at the first spoiled row, so later rounds do not repeat the same
        // failure.
        for (int row = 1; row <= 11; ++row) ASSERT_EQ(shadow_row(row).substr(0, 19), std::string(19, ' ')) << round;
    }
}

TEST_F(TableFieldsTest, HelpKeyShowsTheTopicsOfTheInputAndOfTheList) {
    std::vector<uint8_t> file;
    std::vector<std::string> errors;
    std::ifstream in(KOVA_HELP_SOURCE, std::ios::binary);
    // The help file is compiled from its source during the test, so the topics checked below are
    // those of the current help text.
    ASSERT_TRUE(compileHelp(std::string(std::istreambuf_iterator<char>(in), {}), "help", &file, &errors));
    write(HELP_FILE_NAME, std::string(file.begin(), file.end()));
    write_fixture_table(at("customer.itb"), tableWithFields({"NAME"}));
    dialogue().helpContext = HELP_TABLE_NAME; // as the Files menu sets it
    std::string inputHelp, listHelp;
    std::vector<std::string> afterHelp;
    runTable({[] { vterm_feed_keys(HELP); },
              [&] {
                  inputHelp = shadow_row(4).substr(40, 10);
                  // This key closes the help and must not reach the input, or the name typed next
                  // would become "xcustomer".
                  vterm_feed_keys("x");
              },
              [&] { type("customer"); }, [] { vterm_feed_keys(HELP); },
              [&] {
                  listHelp = shadow_row(4).substr(40, 10);
                  vterm_feed_keys("x");
              },
              [&] {
                  // Read after the help has closed, to show that the list is back in its box.
                  afterHelp = boxLines();
                  vterm_feed_keys(ESC);
              }});
    EXPECT_EQ(inputHelp, "TABLE NAME");
    EXPECT_EQ(listHelp, "FIELD LIST");
    EXPECT_EQ(afterHelp[0], boxLine("name"));
}

TEST_F(TableFieldsTest, AskingAgainErasesTheShownList) {
    write_fixture_table(at("customer.itb"), tableWithFields({"NAME"}));
    runTable({[&] { type("customer"); }, [] { vterm_feed_keys(ESC); }});
    // The list must be there after the first run, otherwise finding it gone in the second would
    // prove nothing.
    ASSERT_TRUE(dialogue().tableListShown);
    std::vector<std::string> whileAsking;
    runTable({[&] {
        // The box is read at the first wait, before a name is typed, so the erasing belongs to the
        // asking and not to a new table.
        whileAsking = boxLines();
        vterm_feed_keys(ESC);
    }});
    EXPECT_FALSE(dialogue().tableListShown);
    // Rows 13 and 14 are the File Name box again; below it the list is gone.
    for (size_t i = 2; i < whileAsking.size(); ++i) EXPECT_EQ(whileAsking[i], kEmptyLine) << i;
}

} // namespace
