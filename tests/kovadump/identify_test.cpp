// What kovadump says a file is: a table of fixture files of every kind,
// sound and damaged, each with the line it must print and its status.
#include "kovadump_harness.h"

#include "icf_fixture.h"
#include "old_fixture.h"
#include "util/bytes.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Bytes = std::vector<uint8_t>;

// Fields: #MARK, NAME (string 12), N (number), OK (logical), V virtual.
FixtureTable small_table(uint8_t kindByte, uint8_t key = 0, uint16_t security = 0) {
    FixtureTable t;
    t.kindByte = kindByte;
    t.scrambleKey = key;
    t.securityValue = security;
    // The dates and the count appear word for word in the expected lines, so a change here means
    // changing kCases and TABLE_FACTS.
    t.updateDate = "03/04/91";
    t.createDate = "01/02/90";
    t.updateCount = 7;
    // A record takes 1 + 12 + 8 + 1 = 22 bytes: V is virtual and adds none, though it counts among
    // the 5 fields.
    t.fields = {FixtureField{"#MARK", 2, 1}, FixtureField{"NAME", 4, 12}, FixtureField{"N", 1, 8},
                FixtureField{"OK", 2, 1}, FixtureField{"V", 1 | 0x80, 8}};
    t.fields[4].expression = {0xE9, 'N', 0};
    t.records.push_back(fixture_record(t, {{0}, fixture_bytes("ONE"), double_bytes(1), {1}}));
    // Marked deleted, and still counted in the "2 records" of the expected lines.
    t.records.push_back(fixture_record(t, {{1}, fixture_bytes("TWO"), double_bytes(2), {0}}));
    return t;
}

Bytes table_bytes(const FixtureTable& t) { return fixture_table_bytes(t); }

OldFixtureTable old_table(uint8_t kindByte) {
    OldFixtureTable t;
    t.kindByte = kindByte;
    // The expected lines print this name for OLD.ITB and PPASS.IGU, so for older tables it comes
    // from the file's contents. Newer tables are named after the file, as CUST for CUST.ITB.
    t.tableName = "OLDCUST";
    t.fields = {old_field("#MARK", 2, 1), old_field("NAME", 4, 10)};
    t.records.push_back(old_fixture_record(t, {{0}, fixture_bytes("A")}));
    t.records.push_back(old_fixture_record(t, {{0}, fixture_bytes("B")}));
    t.records.push_back(old_fixture_record(t, {{0}, fixture_bytes("C")}));
    return t;
}

// A context file or template of either generation: kind, body, tag 0,
// (template) layout block and last byte, the check sum.
Bytes framed(uint8_t kind, bool isTemplate, uint16_t sumError = 0) {
    Bytes b = {kind, 0};
    if (isTemplate) {
        Bytes layout = icf_layout_pattern();
        b.insert(b.end(), layout.begin(), layout.end());
        b.push_back(0x5C);
    }
    // The sum covers what stands before it, so it is taken before its own two bytes are added, low
    // byte first. A sumError of 1 makes the stored sum wrong by one and leaves the rest of the
    // file intact.
    uint16_t sum = static_cast<uint16_t>(icf_sum(b) + sumError);
    b.push_back(static_cast<uint8_t>(sum));
    b.push_back(static_cast<uint8_t>(sum >> 8));
    return b;
}

// The word at offset 10, low byte first, is the figure kovadump is expected to print: 0x88 gives
// "88" and 0xF808 gives "f808". The size must be at least 2 for the letters M and Z; below 12 the
// word is not written.
Bytes exe(uint16_t minimum, size_t size = 64) {
    Bytes b(size, 0x30);
    b[0] = 'M';
    b[1] = 'Z';
    if (size >= 12) {
        b[10] = static_cast<uint8_t>(minimum);
        b[11] = static_cast<uint8_t>(minimum >> 8);
    }
    return b;
}

// resize can also grow a vector, adding zeros, so the size given must be below the length of b for
// this to cut anything.
Bytes cut(Bytes b, size_t size) {
    b.resize(size);
    return b;
}

Bytes with_byte(Bytes b, size_t at, uint8_t value) {
    b[at] = value;
    return b;
}

Bytes with_count(Bytes b, uint32_t count) {
    put4(&b[10], count);
    return b;
}

// The contents are given as a function, so a row's file is built when its test runs and not while
// the list of cases is set up.
struct IdentifyCase {
    const char* what;
    const char* file;
    std::function<Bytes()> bytes;
    const char* line; // expected standard output after "FILE: ", "" for none
    int status;
    const char* error = ""; // expected part of standard error
};

void PrintTo(const IdentifyCase& c, std::ostream* os) { *os << c.what; }

const char* const TABLE_FACTS = "2 records of 22 bytes, 5 fields, updated 03/04/91 (7 updates), created 01/02/90";

const IdentifyCase kCases[] = {
    {"plain data table", "CUST.ITB", [] { return table_bytes(small_table(17)); },
     "KOVA data table CUST, 2 records of 22 bytes, 5 fields, updated 03/04/91 (7 updates), created 01/02/90, plain", 0},
    {"scrambled dictionary", "WORDS.DIC", [] { return table_bytes(small_table(23, 0x5A)); },
     "KOVA dictionary WORDS, 2 records of 22 bytes, 5 fields, updated 03/04/91 (7 updates), created 01/02/90, "
     "scrambled",
     0},
    {"password file under customized security", "ZPASS.IGU",
     [] { return table_bytes(small_table(19 | 0x80, 0, 0x1234)); },
     "KOVA password file ZPASS, 2 records of 22 bytes, 5 fields, updated 03/04/91 (7 updates), created 01/02/90, "
     "scrambled, customized security",
     0},
    {"table with descriptions, name without extension", "CUST", [] { return table_bytes(small_table(17 | 0x40)); },
     "KOVA data table CUST, 2 records of 22 bytes, 5 fields, updated 03/04/91 (7 updates), created 01/02/90, plain", 0},
    {"customized security without the log-in", "SECRET.ITB",
     [] { return table_bytes(small_table(17 | 0x80, 0x21, 0x1234)); }, "", 1,
     "kovadump: SECRET.ITB: KOVA data table: Access denied\n"},
    {"table closed to the default codes", "CLOSED.ITB",
     [] {
         FixtureTable t = small_table(17);
         t.readCodes = codes("B");
         t.writeCodes = codes("B");
         return table_bytes(t);
     },
     "", 1, "kovadump: CLOSED.ITB: KOVA data table: Access denied\n"},
    {"older data table", "OLD.ITB", [] { return old_fixture_bytes(old_table(1)); },
     "older-generation KOVA data table OLDCUST, 3 records, convert it with ptoz", 0},
    {"older password file under customized security", "PPASS.IGU",
     [] { return old_fixture_bytes(old_table(3 | 0x80)); },
     "older-generation KOVA password file OLDCUST, 3 records, convert it with ptoz", 0},
    {"older context file", "OLD.ICF", [] { return framed(4, false); },
     "older-generation KOVA context file, convert it with ptoz", 0},
    {"older report template", "OLD.TPL", [] { return framed(6, true); },
     "older-generation KOVA report template, convert it with ptoz", 0},
    {"context file", "NEW.ICF", [] { return framed(20, false); }, "KOVA context file", 0},
    {"report template", "NEW.TPL", [] { return framed(22, true); }, "KOVA report template", 0},
    {"DOS executable", "PROG.EXE", [] { return exe(0x88); },
     "DOS executable, size in paragraphs 88 (hexadecimal, as stkfix shows it)", 0},
    {"executable with the 16-bit word stkfix prints", "BIG.EXE", [] { return exe(0xF808); },
     "DOS executable, size in paragraphs f808 (hexadecimal, as stkfix shows it)", 0},
    {"dictionary without records, ending before its data offset (a fresh template)", "EMPTY.DIC",
     [] {
         FixtureTable t = small_table(23);
         t.records.clear();
         return table_bytes(t);
     },
     "KOVA dictionary EMPTY, 0 records of 22 bytes, 5 fields, updated 03/04/91 (7 updates), created 01/02/90, plain",
     0},
    {"text file", "README.TXT", [] { return fixture_bytes("hello, world\n"); }, "not a KOVA file", 0},
    {"empty file", "EMPTY.ITB", [] { return Bytes{}; }, "empty, not a KOVA file", 0},
    // Damaged files: the reason, never a crash; status 1.
    {"table header cut short", "SHORT.ITB", [] { return cut(table_bytes(small_table(17)), 100); },
     "damaged KOVA data table (Disk read error)", 1},
    {"descriptor area cut short", "AREA.ITB", [] { return cut(table_bytes(small_table(17)), 170); },
     "damaged KOVA data table (Disk read error)", 1},
    {"field count beyond the descriptor area", "FIELDS.ITB",
     [] { return with_byte(table_bytes(small_table(17)), 85, 200); }, "damaged KOVA data table (Incorrect file type)",
     1},
    {"records cut short", "RECS.ITB",
     [] {
         Bytes b = table_bytes(small_table(17));
         return cut(b, b.size() - 5);
     },
     "damaged KOVA data table (Disk read error: cut short, 1 of 2 records in the file)", 1},
    {"count past the file's end", "COUNT.ITB", [] { return with_count(table_bytes(small_table(17)), 5); },
     "damaged KOVA data table (Disk read error: cut short, 2 of 5 records in the file)", 1},
    {"count of 2^31 - 1", "HUGE.ITB", [] { return with_count(table_bytes(small_table(17)), 0x7FFFFFFF); },
     "damaged KOVA data table (Disk read error: cut short, 2 of 2147483647 records in the file)", 1},
    {"older table cut inside its descriptors", "OLDCUT.ITB", [] { return cut(old_fixture_bytes(old_table(1)), 140); },
     "damaged older-generation KOVA data table (header or field descriptors short or inconsistent)", 1},
    {"older table cut inside its records", "OLDREC.ITB",
     [] {
         Bytes b = old_fixture_bytes(old_table(1));
         return cut(b, b.size() - 3);
     },
     "damaged older-generation KOVA data table (the file ends before its last record)", 1},
    {"context file with a wrong check sum", "BAD.ICF", [] { return framed(20, false, 1); },
     "damaged KOVA context file (check sum does not match)", 1},
    {"older template cut short", "CUT.TPL", [] { return cut(framed(6, true), 600); },
     "damaged older-generation KOVA report template (too short)", 1},
    {"executable shorter than its header", "TINY.EXE", [] { return exe(8, 20); },
     "damaged DOS executable (header shorter than 28 bytes)", 1},
};

class IdentifyTest : public ::testing::TestWithParam<IdentifyCase> {};

TEST_P(IdentifyTest, NamesTheFile) {
    const IdentifyCase& c = GetParam();
    ScratchFolder scratch;
    std::string onDisk = c.file;
    // Only the name on disk gets the extension. The command line keeps the bare name, and the line
    // printed must begin with it.
    if (onDisk.find('.') == std::string::npos) onDisk += ".ITB"; // the engine's default extension
    write_file_bytes(scratch.file(onDisk), c.bytes());
    ProgramRun run = run_kovadump(scratch, {c.file});
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out, *c.line ? std::string(c.file) + ": " + c.line + "\n" : "");
    // Compared whole, so a row without an error text demands that nothing is written to standard
    // error.
    EXPECT_EQ(run.err, c.error);
}

// Each row becomes a test of its own, so one that fails does not hide the others.
INSTANTIATE_TEST_SUITE_P(Files, IdentifyTest, ::testing::ValuesIn(kCases));

// Several files: one line each in the order given; one that cannot be
// shown sets the status but the others are still shown.
TEST(Identify, ManyFilesGoOnAfterOneThatFails) {
    ScratchFolder scratch;
    write_file_bytes(scratch.file("A.ITB"), table_bytes(small_table(17)));
    write_file_bytes(scratch.file("B.EXE"), exe(8));
    // The missing file stands between two good ones, so the line for B.EXE proves that the run
    // went on.
    ProgramRun run = run_kovadump(scratch, {"A.ITB", "MISSING.ITB", "B.EXE"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, std::string("A.ITB: KOVA data table A, ") + TABLE_FACTS +
                           ", plain\nB.EXE: DOS executable, size in paragraphs 8 (hexadecimal, as stkfix shows it)\n");
    EXPECT_EQ(run.err, "kovadump: MISSING.ITB: Cannot open file\n");
}

// Looking at a password file under customized security must not make its
// security value the installation's: a table secured with it still needs
// the log-in.
TEST(Identify, PasswordFileLookedAtGivesNoSecurityValue) {
    ScratchFolder scratch;
    write_file_bytes(scratch.file("ZPASS.IGU"), table_bytes(small_table(19 | 0x80, 0, 0x1234)));
    write_file_bytes(scratch.file("SECRET.ITB"), table_bytes(small_table(17 | 0x80, 0x21, 0x1234)));
    // The order matters: the password file with the value 0x1234 is looked at first, and
    // SECRET.ITB, secured with the same value, is tried later in the same run. The other way round
    // the test would prove nothing.
    ProgramRun run = run_kovadump(scratch, {"ZPASS.IGU", "SECRET.ITB"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "kovadump: SECRET.ITB: KOVA data table: Access denied\n");
}

// Tables the engine does not open for kovadump, in every mode: the
// engine's message, or why the name cannot be handed to it (the engine cuts
// names to 8.3 and gives a name without extension "itb"), and status 1.
TEST(Identify, TablesNotOpened) {
    ScratchFolder scratch;
    write_file_bytes(scratch.file("customers.itb"), table_bytes(small_table(17)));
    // This is the name that customers.itb becomes when cut to 8 letters. It holds a dictionary, so
    // a message that says data table must come from the file that was named.
    write_file_bytes(scratch.file("customer.itb"), table_bytes(small_table(23)));
    write_file_bytes(scratch.file("DATA"), table_bytes(small_table(17)));
    write_file_bytes(scratch.file("PROG.EXE"), exe(8));
    write_file_bytes(scratch.file("SECRET.ITB"), table_bytes(small_table(17 | 0x80, 0x21, 0x1234)));
    struct Case {
        std::vector<std::string> args;
        const char* err;
    };
    // Without an option the message names the kind of file before the reason. With --json,
    // --fields or --csv it gives the reason alone.
    const Case cases[] = {
        {{"customers.itb"},
         "kovadump: customers.itb: KOVA data table: not a DOS name (8 letters, a dot and 3): "
         "the engine would read another file\n"},
        {{"--json", "customers.itb"},
         "kovadump: customers.itb: not a DOS name (8 letters, a dot and 3): the "
         "engine would read another file\n"},
        {{"DATA"}, "kovadump: DATA: KOVA data table: a table's name needs an extension: the engine reads DATA.itb\n"},
        {{"--fields", "NONE"}, "kovadump: NONE: Cannot open file\n"},
        {{"--csv", "PROG.EXE"}, "kovadump: PROG.EXE: Incorrect file type\n"},
        {{"--csv", "SECRET.ITB"}, "kovadump: SECRET.ITB: Access denied\n"},
    };
    for (const Case& c : cases) {
        ProgramRun run = run_kovadump(scratch, c.args);
        EXPECT_EQ(run.status, 1) << c.err;
        EXPECT_EQ(run.out, "") << c.err;
        EXPECT_EQ(run.err, c.err);
    }
}

TEST(CommandLine, HelpVersionAndMistakes) {
    ScratchFolder scratch;
    // Anywhere on the line, not only first as for every program.
    ProgramRun help = run_kovadump(scratch, {"--csv", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--fields-only NAME,..."), std::string::npos);
    ProgramRun version = run_kovadump(scratch, {"X.ITB", "--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "kovadump (KOVA utilities) " KOVA_VERSION "\n");
    struct Mistake {
        std::vector<std::string> args;
        const char* message;
    };
    const Mistake mistakes[] = {
        {{}, "kovadump: no file named\n"},
        {{"--bogus", "X.ITB"}, "kovadump: unknown option --bogus\n"},
        {{"--csv", "--json", "X.ITB"}, "kovadump: --fields, --csv and --json go one at a time\n"},
        {{"--csv", "A.ITB", "B.ITB"}, "kovadump: --fields, --csv and --json take one table\n"},
        {{"--deleted", "X.ITB"}, "kovadump: --deleted, --fields-only, --passwords and --raw go with --csv or --json\n"},
        {{"--csv", "--fields-only", ",", "X.ITB"}, "kovadump: --fields-only names no field\n"},
    };
    for (const Mistake& m : mistakes) {
        ProgramRun run = run_kovadump(scratch, m.args);
        EXPECT_EQ(run.status, 1) << m.message;
        EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1), m.message);
        EXPECT_NE(run.err.find("Usage: kovadump"), std::string::npos) << m.message;
        EXPECT_EQ(run.out, "");
    }
}

} // namespace
