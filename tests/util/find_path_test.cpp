/*
 * Checks where find_on_path looks for a file and in which order: the current directory, the
 * elements of a colon-separated list, the data folder set beforehand, and last the program's own
 * folder. The tests put small files into a scratch directory, join some of its folders into a list
 * and compare the name that comes back. The fixture makes the folders and sets the data folder
 * before a test, and clears that setting afterwards because it outlasts a single call.
 */
#include "scratch_dir.h"
#include "util/file_name.h"
#include "util/file_ops.h"

namespace {

class FindOnPathTest : public ScratchTest {
protected:
    void SetUp() override {
        ScratchTest::SetUp();
        for (const char* dir : {"p1", "p2", "data", "empty"}) mkdir(dir);
        find_on_path_set_data_dir(at("data").c_str());
    }
    void TearDown() override {
        // Left set, the folder of this test would still be searched by tests that run later in the
        // same process.
        find_on_path_set_data_dir(nullptr);
        ScratchTest::TearDown();
    }
    std::string pathList(std::initializer_list<const char*> dirs) const {
        std::string list;
        for (const char* d : dirs) {
            if (!list.empty()) list += ':';
            list += at(d);
        }
        return list;
    }
    // find_on_path's answer as a string, "" for not found.
    static std::string found(const char* name, const std::string& list) {
        const char* r = find_on_path(name, list.c_str());
        return r != nullptr ? r : "";
    }
};

} // namespace

TEST_F(FindOnPathTest, PlacesAreSearchedInOrder) {
    write("p1/only1.edf", "");
    write("p2/only2.edf", "");
    write("p2/both.edf", "");
    // Written after p2's copy, so an answer from p1 can only come from the order of the list.
    write("p1/both.edf", "");
    write("data/lexkeep.hlp", "");
    write("p2/inpath.hlp", "");
    write("data/inpath.hlp", "");
    write("here.edf", "");
    write("p1/here.edf", "");
    std::string list = pathList({"empty", "p1", "p2"});
    struct Case {
        const char* name;
        std::string result;
    } cases[] = {
        {"here.edf", at("here.edf")},    // current directory before the path
        {"both.edf", at("p1/both.edf")}, // path elements in their order
        {"only2.edf", at("p2/only2.edf")},
        {"inpath.hlp", at("p2/inpath.hlp")},     // the path before the data folder
        {"lexkeep.hlp", at("data/lexkeep.hlp")}, // the data folder after the path
        {"missing.edf", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(found(c.name, list), c.result) << c.name;
}

TEST_F(FindOnPathTest, NamesMatchWhateverTheCase) {
    write("p1/lexkeep.edf", "");
    // The answer keeps the caller's spelling: the file on disk is lexkeep.edf, yet the name
    // returned ends in LEXKEEP.EDF.
    EXPECT_EQ(found("LEXKEEP.EDF", pathList({"p1"})), at("p1/LEXKEEP.EDF"));
}

TEST_F(FindOnPathTest, PathElementsEndingInASeparatorGetNoOther) {
    write("p1/x.edf", "");
    EXPECT_EQ(found("x.edf", at("p1") + "/"), at("p1/x.edf"));
    // A backslash also counts as a closing separator and stays in the answer as it is.
    EXPECT_EQ(found("x.edf", at("p1") + "\\"), at("p1") + "\\x.edf");
}

TEST_F(FindOnPathTest, NameWithRootOrDriveIsOnlyTestedAsGiven) {
    write("x.edf", "");
    write("p1/x.edf", "");
    std::string list = pathList({"p1"});
    std::string absolute = at("x.edf");
    // EXPECT_EQ on two char pointers compares addresses, so this asks for the very pointer passed
    // in, not an equal string.
    EXPECT_EQ(find_on_path(absolute.c_str(), list.c_str()), absolute.c_str()) << "the caller's own name";
    EXPECT_EQ(find_on_path("/x.edf", list.c_str()), nullptr) << "never combined with a place";
    EXPECT_EQ(find_on_path("\\x.edf", list.c_str()), nullptr);
    EXPECT_EQ(find_on_path("c:x.edf", list.c_str()), nullptr);
    // To the host a colon is an ordinary character, so a file with this literal name can exist and
    // is then found as given.
    write("c:x.edf", "");
    EXPECT_STREQ(find_on_path("c:x.edf", list.c_str()), "c:x.edf");
}

TEST_F(FindOnPathTest, NoNameOrNoList) {
    write("p1/x.edf", "");
    EXPECT_EQ(find_on_path(nullptr, "p1"), nullptr);
    EXPECT_EQ(find_on_path("", pathList({"p1"}).c_str()), nullptr);
    // Must come before data/x.edf is written: p1/x.edf exists, but without a list nothing leads to
    // it.
    EXPECT_EQ(find_on_path("x.edf", nullptr), nullptr);
    write("data/x.edf", "");
    EXPECT_STREQ(find_on_path("x.edf", nullptr), at("data/x.edf").c_str()) << "data folder without a list";
}

TEST_F(FindOnPathTest, ProgramFolderComesLast) {
    std::string program = dos_program_directory() + "/kova_util_tests";
    if (program.size() > FILE_NAME_MAX) GTEST_SKIP() << "build folder name too long for a DOS name";
    EXPECT_EQ(found("kova_util_tests", pathList({"p1"})), program);
    write("data/kova_util_tests", "");
    EXPECT_EQ(found("kova_util_tests", pathList({"p1"})), at("data/kova_util_tests"));
}

// A candidate longer than a DOS name is passed over: cut to 79 characters
// it would name some other file.
TEST_F(FindOnPathTest, OverlongCandidateIsNotCut) {
    // Whatever the length of the scratch path, at(deep) has 94 characters, and 106 with
    // "/lexkeep.edf".
    std::string deep = "p1/" + std::string(90 - at().size(), 'd');
    write(deep + "/lexkeep.edf", "");
    // The cut falls inside the run of d's, so this decoy is the file a shortened candidate would
    // wrongly hit.
    std::string cut = (at(deep) + "/lexkeep.edf").substr(0, FILE_NAME_MAX);
    write(cut.substr(at().size() + 1), "");
    EXPECT_EQ(find_on_path("lexkeep.edf", at(deep).c_str()), nullptr);
}

// In a current directory too deep for a DOS name the file there is still
// found first, under its name relative to that directory.
TEST_F(FindOnPathTest, DeepCurrentDirectoryGivesTheRelativeName) {
    // Makes at(deep) one character longer than FILE_NAME_MAX, before a file name is even added.
    std::string deep = std::string(FILE_NAME_MAX - at().size(), 'c');
    write(deep + "/lexkeep.edf", "here");
    write("data/lexkeep.edf", "installed");
    std::filesystem::current_path(at(deep));
    EXPECT_EQ(found("lexkeep.edf", pathList({"p1"})), "lexkeep.edf");
    EXPECT_EQ(found("LEXKEEP.EDF", pathList({"p1"})), "LEXKEEP.EDF");
    EXPECT_EQ(found("other.edf", pathList({"p1"})), "");
}
