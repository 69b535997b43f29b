// `cmake --install` under a scratch prefix: the programs, their manual
// pages and the README land where a user looks, and the installed programs
// run from there.
#include "program_run.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const programs[] = {"keyward", "ptoz", "stkfix", "kovadump", "lexkeep"};

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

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
        // keyward adds the version of its title line (tests/programs).
        EXPECT_EQ(r.out.rfind(std::string(name) + " (KOVA utilities) " KOVA_VERSION, 0), 0u) << r.out;
        EXPECT_EQ(r.out.back(), '\n');
        EXPECT_EQ(r.err, "");
    }
}

// The manual pages land compressed (where gzip is there), and each holds
// its source page whole; the README, the copyright file and the changelog
// are in the documentation folder.
TEST_F(Installed, ManualPagesAndDocumentationAreInPlace) {
    const std::pair<const char*, const char*> pages[] = {
        {"share/man/man1/keyward.1", "man/keyward.1"},
        {"share/man/man1/lexkeep.1", "man/lexkeep.1"},
        {"share/man/man1/ptoz.1", "man/ptoz.1"},
        {"share/man/man1/stkfix.1", "man/stkfix.1"},
        {"share/man/man1/kovadump.1", "apps/kovadump/kovadump.1"},
        {"share/man/man5/kova-table.5", "man/kova-table.5"},
        {"share/man/man5/kova-idf.5", "man/kova-idf.5"},
        {"share/man/man5/lexkeep.hlp.5", "man/lexkeep.hlp.5"},
    };
    const std::string suffix = KOVA_COMPRESSED_SUFFIX;
    for (const auto& [installed, source] : pages) {
        SCOPED_TRACE(installed);
        const std::string page = at(installed + suffix);
        ASSERT_TRUE(fs::is_regular_file(page));
        if (suffix.empty()) continue;
        ScratchFolder capture;
        ProgramRun unpacked = run_program(KOVA_GZIP_PROGRAM, {"-dc", page}, capture.file(), "", capture.file());
        EXPECT_EQ(unpacked.status, 0) << unpacked.err;
        EXPECT_TRUE(unpacked.out == slurp(KOVA_SOURCE_DIR "/" + std::string(source))) << "differs from " << source;
    }
    for (const std::string& file : {std::string("README.md"), std::string("copyright"), "changelog" + suffix})
        EXPECT_TRUE(fs::is_regular_file(at("share/doc/kova-utilities/" + file))) << file;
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

// The README's first steps with the converter, in the block that begins
// with `make demo-files`: the arguments its ptoz line gives (as the shell
// sees them) and the lines it shows ptoz printing.
struct ReadmeConversion {
    std::string arguments;
    std::string printed;
};

ReadmeConversion readmeConversion() {
    std::ifstream in(KOVA_SOURCE_DIR "/README.md");
    ReadmeConversion c;
    bool inBlock = false, afterPtoz = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("$ make demo-files", 0) == 0) inBlock = true;
        if (!inBlock) continue;
        if (line == "```") break;
        const size_t ptoz = line.find("bin/ptoz ");
        if (line.rfind("$ ", 0) == 0) {
            afterPtoz = ptoz != std::string::npos;
            if (afterPtoz) c.arguments = line.substr(ptoz + 9);
        } else if (afterPtoz) {
            c.printed += line + "\n";
        }
    }
    return c;
}

int kindByte(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char c = 0;
    return in.get(c) ? static_cast<unsigned char>(c) : -1;
}

// The sample of an older installation, as `make demo-files` writes it,
// converted by the installed ptoz with the README's command line: ptoz
// prints what the README shows, every file is of the current generation
// beside its backup, no temporary file is left, and the converted password
// file, for its owner alone, lets the README's users log in with the
// installed keyward.
TEST_F(Installed, SampleInstallationConvertsAsTheReadmeSays) {
    const ReadmeConversion readme = readmeConversion();
    ASSERT_NE(readme.arguments, "") << "no ptoz line after make demo-files in the README";
    ScratchFolder work;
    ScratchFolder capture;
    const std::string older = work.file("older");
    ProgramRun written = run_program(KOVA_SAMPLE_WRITER, {older}, work.file(), "", capture.file());
    ASSERT_EQ(written.status, 0) << written.err;

    ProgramRun r =
        run_program_by_shell("exec \"$0\" " + readme.arguments, at("bin/ptoz"), {}, older, "", capture.file());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, readme.printed);
    const std::pair<const char*, int> converted[] = {
        {"CUSTOMER.ITB", 17}, {"ORDERS.ITB", 17},  {"PARTS.ITB", 17},
        {"BUDGET.ICF", 20},   {"INVOICE.TPL", 22}, {"zpass.igu", 19},
    };
    std::vector<std::string> expected;
    for (const auto& [name, kind] : converted) {
        EXPECT_EQ(kindByte(older + "/" + name), kind) << name;
        const std::string base = std::string(name).substr(0, std::string(name).find('.'));
        expected.push_back(name);
        expected.push_back((base == "zpass" ? "PPASS" : base) + ".bak");
    }
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(older)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    EXPECT_EQ(fs::status(older + "/zpass.igu").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    for (const char* login : {"ADMIN\nKOVA\n0\n", "clerk\npen\n0\n"}) {
        ProgramRun k = run_program(at("bin/keyward"), {}, older, login, capture.file());
        EXPECT_EQ(k.status, 0) << login << k.out << k.err;
        EXPECT_NE(k.out.find("KEYWARD   Menu"), std::string::npos) << login << k.out;
    }
}

} // namespace
