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

const char* const programs[] = {"keyward", "ptoz", "stkfix", "kovadump"};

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
        // "<name> ... <version>": the name first, the project's version last.
        const std::string version = " " KOVA_VERSION "\n";
        EXPECT_EQ(r.out.rfind(std::string(name) + " ", 0), 0u) << r.out;
        EXPECT_TRUE(r.out.size() > version.size() && r.out.substr(r.out.size() - version.size()) == version) << r.out;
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

} // namespace
