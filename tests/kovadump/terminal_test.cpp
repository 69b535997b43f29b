// Texts of a table that hold terminal commands (ESC, BEL, CSI sequences):
// shown visibly when kovadump writes to a terminal, so that none reaches
// it, and exported exactly to a pipe.
#include "kovadump_harness.h"

#include <gtest/gtest.h>

namespace {

// A field name, picture, description, update date and record texts that
// would clear the screen, set the window's title or ring the bell.
FixtureTable hostile_table() {
    FixtureTable t;
    t.kindByte = 17 | 0x40; // with descriptions
    t.updateDate = "\x1b[2J0203";
    t.fields = {FixtureField{"#MARK", 2, 1}, FixtureField{"N\x1b[2J", 4, 20}, FixtureField{"B\x07", 4, 10}};
    t.fields[1].picture = "\x1b]2;pic\x07";
    t.fields[1].description = "desc\x1b[31mred";
    t.records.push_back(fixture_record(t, {{0}, fixture_bytes("\x1b]2;owned\x07"), fixture_bytes("x\x1b[2Jy")}));
    return t;
}

class HostileTextTest : public ::testing::Test {
protected:
    void SetUp() override { write_fixture_table(scratch.file("HOSTILE.ITB"), hostile_table()); }
    ScratchFolder scratch;
};

TEST_F(HostileTextTest, NoControlCharacterReachesTheTerminal) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> shown; // parts of what the terminal gets
    };
    const Case cases[] = {
        {{"HOSTILE.ITB"}, {"updated ^[[2J0203"}},
        {{"--fields", "HOSTILE.ITB"}, {"N^[[2J", "\"^[]2;pic^G\"  desc^[[31mred", "B^G"}},
        {{"--csv", "HOSTILE.ITB"}, {"N^[[2J,B^G\r\n^[]2;owned^G,x^[[2Jy\r\n"}},
        {{"--json", "HOSTILE.ITB"}, {"\"N\\u001b[2J\":\"\\u001b]2;owned\\u0007\""}},
        {{"--csv", "--fields-only", "Q\x1b[2J", "HOSTILE.ITB"}, {"kovadump: HOSTILE.ITB: Q^[[2J: "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        ProgramRun run = run_program_on_terminal(KOVADUMP_PROGRAM, c.args, scratch.file());
        EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find('\x07'), std::string::npos) << run.out;
        for (const std::string& part : c.shown) EXPECT_NE(run.out.find(part), std::string::npos) << run.out;
    }
}

TEST_F(HostileTextTest, CsvToAPipeKeepsEveryByte) {
    ProgramRun run = run_kovadump(scratch, {"--csv", "HOSTILE.ITB"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "N\x1b[2J,B\x07\r\n\x1b]2;owned\x07,x\x1b[2Jy\r\n");
    EXPECT_EQ(run.err, "");
}

} // namespace
