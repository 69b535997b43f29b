// --help and --version on every program: the exact first argument only,
// output on standard output, status 0; anything else keeps its meaning.
#include "program_run.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Program {
    const char* name;
    const char* path;
    const char* versionNote = ""; // after the version, where a program shows another one
};

// keyward's title line keeps the original program's version, which its
// --version explains.
const Program programs[] = {
    {"keyward", KEYWARD_PROGRAM, "; the title line shows version 1.1, the original program's"},
    {"ptoz", PTOZ_PROGRAM},
    {"stkfix", STKFIX_PROGRAM},
    {"kovadump", KOVADUMP_PROGRAM},
    {"lexkeep", LEXKEEP_PROGRAM},
};

class Options : public testing::Test {
protected:
    ScratchFolder work;
    ScratchFolder capture; // the output files, apart from the program's folder

    ProgramRun run(const Program& p, const std::vector<std::string>& args) {
        return run_program(p.path, args, work.file(), "", capture.file());
    }
};

TEST_F(Options, HelpAndVersionGoToStandardOutputWithStatusZero) {
    for (const Program& p : programs) {
        SCOPED_TRACE(p.name);
        ProgramRun help = run(p, {"--help"});
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.err, "");
        EXPECT_EQ(help.out.rfind(std::string("Usage: ") + p.name, 0), 0u) << help.out;
        EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;

        ProgramRun version = run(p, {"--version", "ignored"});
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.err, "");
        EXPECT_EQ(version.out, std::string(p.name) + " (KOVA utilities) " KOVA_VERSION + p.versionNote + "\n");
        // Nothing was made in the folder.
        EXPECT_TRUE(fs::is_empty(work.path()));
    }
}

TEST_F(Options, OutputThatCannotBeWrittenIsAFailure) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
    for (const Program& p : programs) {
        for (const char* option : {"--help", "--version"}) {
            std::string command = std::string(p.path) + " " + option + " >/dev/full";
            EXPECT_NE(std::system(command.c_str()), 0) << p.name << " " << option;
        }
    }
}

// Only the exact words, and only first: otherwise each program goes on as
// it always did.
TEST_F(Options, OtherArgumentsKeepTheirMeaning) {
    struct Case {
        const Program& program;
        std::vector<std::string> args;
        int status;
        const char* out;
        const char* err;
    };
    const Program& keyward = programs[0];
    const Program& ptoz = programs[1];
    const Program& stkfix = programs[2];
    const Program& lexkeep = programs[4];
    const Case cases[] = {
        {stkfix, {"-help"}, 1, "### Don't understand -help \n", ""},
        {stkfix, {"prog", "--help"}, 1, "### Don't understand --help \n", ""},
        {stkfix, {"--HELP"}, 1, "### Don't understand --HELP \n", ""},
        {ptoz, {"--versions"}, 0, "", "ptoz: can't find file --versions\n"},
        {ptoz, {"x.itb", "--help"}, 0, "", "ptoz: can't find file x.itb\nptoz: can't find file --help\n"},
        // keyward takes no arguments: it starts as always and the input
        // ends at the user name.
        // A name beginning with "-" other than "-c" names no dictionary.
        {lexkeep, {"-help"}, 1, "Can't open or create dictionary\n", ""},
        {keyward, {"--help=1"}, 0, "KEYWARD - A Kova Utility  Version 1.1\nUser Name: ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program.name) + " " + c.args[0]);
        ProgramRun r = run(c.program, c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
}

} // namespace
