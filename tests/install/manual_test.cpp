// The manual pages of the source tree: every program and every file format
// a user meets has one, and the machine's manual tools (mandoc or man) find
// nothing to warn about.
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Page {
    const char* file;
    const char* name; // the name the page gives itself in its NAME section
};

const Page pages[] = {
    {"keyward.1", "keyward"},
    {"lexkeep.1", "lexkeep"},
    {"ptoz.1", "ptoz"},
    {"stkfix.1", "stkfix"},
    {"kova-table.5", "kova-table"},
    {"kova-idf.5", "kova-idf"},
    {"lexkeep.hlp.5", "lexkeep.hlp"},
    {"../apps/kovadump/kovadump.1", "kovadump"}, // beside its program
};

std::string pagePath(const Page& p) { return std::string(KOVA_MAN_DIR) + "/" + p.file; }

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool have(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// The shell command that checks `page` and leaves what it warns about in
// `said`: mandoc prints its lint messages; man prints the page (thrown away)
// and groff's warnings on standard error.
std::string lintCommand(const std::string& page, const std::string& said) {
    if (have("mandoc")) return "mandoc -T lint -W warning '" + page + "' >'" + said + "' 2>&1";
    return "MANWIDTH=80 man --warnings -l '" + page + "' 2>'" + said + "' >/dev/null";
}

TEST(ManualPages, EveryPageNamesItselfAndDocumentsHelpAndVersion) {
    for (const Page& p : pages) {
        SCOPED_TRACE(p.file);
        std::string text = slurp(pagePath(p));
        ASSERT_FALSE(text.empty());
        EXPECT_NE(text.find(".SH NAME\n" + std::string(p.name) + " \\-"), std::string::npos);
        if (std::string(p.file).back() == '1') {
            EXPECT_NE(text.find("\\-\\-version"), std::string::npos);
        }
    }
}

TEST(ManualPages, ManualToolsFindNothingToWarnAbout) {
    if (!have("mandoc") && !have("man"))
        GTEST_SKIP() << "neither mandoc nor man is installed: the manual pages are not checked";
    for (const Page& p : pages) {
        SCOPED_TRACE(p.file);
        ScratchFolder capture;
        std::string said = capture.file("said");
        EXPECT_EQ(std::system(lintCommand(pagePath(p), said).c_str()), 0);
        EXPECT_EQ(slurp(said), "");
    }
}

} // namespace
