/*
 * Tests DOS-style wildcard matching and directory search. The matcher is checked by itself on
 * pattern and name pairs, with a step count for patterns full of stars. The search tests work in a
 * scratch folder that is the working directory, so relative patterns resolve there. A search
 * begins with dos_find_first, which fills a DosFind, and goes on with dos_find_next on that same
 * object until an answer other than 0.
 */
#include "platform/dos_file.h"
#include "platform/dos_internal.h"
#include "scratch_dir.h"

namespace {

std::string repeat(const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
}

using DosFindTest = ScratchTest;

// Runs a whole search; a first call that fails gives an empty list. Directories get a trailing
// "/", so an expected list also tells which entries are folders.
std::vector<std::string> findAll(const char* pattern, int attributes) {
    std::vector<std::string> names;
    DosFind find;
    for (int rc = dos_find_first(pattern, attributes, &find); rc == 0; rc = dos_find_next(&find))
        names.push_back(find.name + (find.directory ? "/" : ""));
    return names;
}

} // namespace

TEST(DosMatchName, WildcardsMatchBaseNameAndExtensionApart) {
    // A lone "*" matches "a.b", although "DATA*" does not match "data.itb": without a "." a
    // pattern asks for an empty extension, and "*" is the exception. In "*.*" the second star also
    // accepts an empty extension, so "noext" matches.
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.ITB", "t1.itb", true},
        {"*.ITB", "t1.itbx", false},
        {"*.ITB", "itb", false},
        {"*", "noext", true},
        {"*", "a.b", true},
        {"*.*", "noext", true},
        {"*.*", "a.b", true},
        {"*.", "noext", true},
        {"*.", "a.b", false},
        {"DATA*", "DATA1", true},
        {"DATA*", "data.itb", false}, // no "." in the pattern: no extension
        {"DATA*.*", "data.itb", true},
        {"?.ITB", "a.itb", true},
        {"?.ITB", "ab.itb", false},
        {"DATA?.ITB", "data.itb", true}, // "?" matches nothing at the end
        {"DATA?.ITB", "data12.itb", false},
        {"D*A.I?B", "dXyZa.iTb", true},
        {"D*A.I?B", "dXyZb.itb", false},
        {"*A*B*C*", "xxaxxbxxcxx", true},
        {"*A*B*C*", "xxaxxcxxbxx", false},
        {"LEXKEEP.EDF", "lexkeep.edf", true},
        {"lexkeep.edf", "lexkeep.edfx", false},
        {"*.gz", "archive.tar.gz", true}, // split at the last "."
        {"archive.tar.*", "ARCHIVE.TAR.GZ", true},
    };
    for (const Case& c : cases) EXPECT_EQ(dos_match_name(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

// A matcher that tried every way of sharing the name among the stars would
// take steps growing with a power of the name's length; this one backtracks
// only to the last star, so its steps stay within a few times the lengths
// of pattern and name.
TEST(DosMatchName, ManyStarsTakeStepsInProportionToTheLengths) {
    struct Case {
        std::string pattern;
        std::string name;
        bool match;
    } cases[] = {
        {std::string(200, '*') + "b", std::string(5000, 'a'), false},
        {std::string(200, '*') + "b", std::string(5000, 'a') + "b", true},
        {repeat("*a", 100) + "*b", std::string(5000, 'a'), false},
        {repeat("*?", 100) + ".*", std::string(5000, 'a') + ".x", true},
    };
    for (const Case& c : cases) {
        // For the first case the bounds are 2500 and 3 * (201 + 5000) = 15603 steps, far below the
        // 200 * 5000 of going over the name again for each star.
        size_t steps = 0;
        EXPECT_EQ(dos_match_name_counted(c.pattern.c_str(), c.name.c_str(), &steps), c.match) << c.pattern;
        EXPECT_GT(steps, c.name.size() / 2) << c.pattern; // the count is real
        EXPECT_LE(steps, 3 * (c.pattern.size() + c.name.size())) << c.pattern;
    }
}

TEST_F(DosFindTest, MatchesComeInNameOrderIgnoringCase) {
    // The mixed case tells the orders apart: by byte value "B.txt" would come before "a1.itb".
    // "A.ITB" precedes "a1.itb" because "." sorts below "1". The dot file shows up with
    // DOS_ATTR_ALL but not with 0.
    for (const char* name : {"b.itb", "A.ITB", "c.ITB", "a1.itb", "B.txt", "noext", ".hidden.itb"}) write(name, "x");
    mkdir("d.itb");
    struct Case {
        const char* pattern;
        int attributes;
        std::vector<std::string> found;
    } cases[] = {
        {"*.ITB", 0, {"A.ITB", "a1.itb", "b.itb", "c.ITB"}},
        {"*.itb", DOS_ATTR_DIRECTORY, {"A.ITB", "a1.itb", "b.itb", "c.ITB", "d.itb/"}},
        {"*.itb", DOS_ATTR_ALL, {".hidden.itb", "A.ITB", "a1.itb", "b.itb", "c.ITB", "d.itb/"}},
        {"*", 0, {"A.ITB", "a1.itb", "b.itb", "B.txt", "c.ITB", "noext"}},
        {"B.*", 0, {"b.itb", "B.txt"}},
        {"*.", 0, {"noext"}},
        {"*.dic", 0, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(findAll(c.pattern, c.attributes), c.found) << c.pattern;
}

TEST_F(DosFindTest, SearchesTheDirectoryOfThePattern) {
    write("Sub/One.Dat", "12345");
    write("Sub/two.dat", "");
    write("top.dat", "");
    // Both separators, and a folder name in upper or lower case, reach "Sub"; found names keep
    // their stored case and carry no folder part.
    EXPECT_EQ(findAll("SUB\\*.DAT", 0), (std::vector<std::string>{"One.Dat", "two.dat"}));
    EXPECT_EQ(findAll((root_ + "/sub/*.dat").c_str(), 0), (std::vector<std::string>{"One.Dat", "two.dat"}));

    DosFind find;
    ASSERT_EQ(dos_find_first("sub/ONE.DAT", 0, &find), 0);
    EXPECT_EQ(find.name, "One.Dat");
    EXPECT_EQ(find.size, 5u);
    EXPECT_FALSE(find.directory);
    EXPECT_EQ(dos_find_next(&find), -1);
    EXPECT_EQ(dos_find_next(&find), -1) << "stays at the end";
}

TEST_F(DosFindTest, NothingToFind) {
    write("a.txt", "");
    mkdir("dir");
    DosFind find;
    EXPECT_EQ(dos_find_first("missing\\*.*", 0, &find), -1);
    EXPECT_EQ(dos_find_first("dir", 0, &find), -1) << "attribute 0 finds no directory";
    EXPECT_EQ(dos_find_first("sub\\", 0, &find), -1);
    EXPECT_EQ(dos_find_first("*.dic", 0, &find), -1);
    EXPECT_EQ(dos_find_first("dir", DOS_ATTR_DIRECTORY, &find), 0);
    EXPECT_TRUE(find.directory);
}

TEST_F(DosFindTest, FileRemovedDuringTheSearchIsSkipped) {
    for (const char* name : {"a.dat", "b.dat", "c.dat"}) write(name, "");
    DosFind find;
    ASSERT_EQ(dos_find_first("*.dat", 0, &find), 0);
    EXPECT_EQ(find.name, "a.dat");
    // b.dat goes away between two calls, so an answer prepared by the first call must not be
    // handed out unchecked.
    std::filesystem::remove(at("b.dat"));
    ASSERT_EQ(dos_find_next(&find), 0);
    EXPECT_EQ(find.name, "c.dat");
}
