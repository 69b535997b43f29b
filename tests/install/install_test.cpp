// `cmake --install` under a scratch prefix: the programs, their manual
// pages and the README land where a user looks, and the installed programs
// run from there.
#include "program_run.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const programs[] = {"keyward", "ptoz", "stkfix", "kovadump", "lexkeep"};

class Installed : public testing::Test {
protected:
    // One installation for all tests of the suite.
    static std::unique_ptr<ScratchFolder> prefix;
    static ProgramRun install;

    static void SetUpTestSuite() {
        prefix = std::make_unique<ScratchFolder>();
        ScratchFolder capture;
        install = run_program(CMAKE_PROGRAM, {"--install", KOVA_BUILD_DIR, "--prefix", prefix->file()}, prefix->file(),
                              "", capture.file());
    }
    static void TearDownTestSuite() { prefix.reset(); }

    void SetUp() override { ASSERT_EQ(install.status, 0) << install.out << install.err; }
    static std::string at(const std::string& rel) { return prefix->file(rel); }
};

std::unique_ptr<ScratchFolder> Installed::prefix;
ProgramRun Installed::install;

TEST_F(Installed, ProgramsAnswerWithTheirVersion) {
    for (const char* name : programs) {
        SCOPED_TRACE(name);
        ScratchFolder work;
        ScratchFolder capture;
        ProgramRun r = run_program(at(std::string("bin/") + name), {"--version"}, work.file(), "", capture.file());
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, std::string(name) + " (KOVA utilities) " KOVA_VERSION "\n");
        EXPECT_EQ(r.err, "");
    }
}

TEST_F(Installed, ManualPagesAndReadmeAreInPlace) {
    const char* files[] = {
        "share/man/man1/keyward.1",  "share/man/man1/lexkeep.1",     "share/man/man1/ptoz.1",
        "share/man/man1/stkfix.1",   "share/man/man1/kovadump.1",    "share/man/man5/kova-table.5",
        "share/man/man5/kova-idf.5", "share/man/man5/lexkeep.hlp.5", "share/doc/kova-utilities/README.md",
    };
    for (const char* file : files) EXPECT_TRUE(fs::is_regular_file(at(file))) << file;
}

// The installed dictionary editor, in an empty folder with a PATH that does
// not lead to the installation, finds its template (it starts and quits)
// and its help file (Ctrl-L shows the first topic), in share/kova beside
// its bin/.
TEST_F(Installed, LexkeepFindsItsTemplateAndHelpFile) {
    ScratchFolder work;
    ScratchFolder capture;
    const std::string lexkeep = at("bin/lexkeep");
    // Ctrl-L on the main menu, a key to close the help, Quit.
    ProgramRun r = run_program(lexkeep, {}, work.file(), "\x0cxq", capture.file());
    EXPECT_EQ(r.status, 0) << r.out.substr(0, 200);
    EXPECT_EQ(r.out.find("Can't find lexkeep.edf"), std::string::npos);
    EXPECT_NE(r.out.find("CREATE adds entries"), std::string::npos);
    EXPECT_EQ(r.out.find("is not accessible"), std::string::npos);

    // Without them in the installation it finds neither: it was the
    // installed files that were found.
    if (fs::exists(KOVA_CONFIGURED_DATA_DIR))
        GTEST_SKIP() << KOVA_CONFIGURED_DATA_DIR " exists on this machine: the files could come from there";
    fs::remove(at("share/kova/lexkeep.hlp"));
    r = run_program(lexkeep, {}, work.file(), "\x0cxq", capture.file());
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("is not accessible"), std::string::npos);
    fs::remove(at("share/kova/lexkeep.edf"));
    r = run_program(lexkeep, {}, work.file(), "q", capture.file());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Can't find lexkeep.edf on the search path\n");
}

} // namespace
