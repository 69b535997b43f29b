#include "scratch_dir.h"
#include "util/file_name.h"
#include "util/file_ops.h"

namespace {

using UniqueTempNameTest = ScratchTest;

std::string makeUnique(const std::string& templ) {
    char buf[FILE_NAME_MAX + 1];
    std::snprintf(buf, sizeof buf, "%s", templ.c_str());
    char* r = unique_temp_name(buf);
    if (r == nullptr) return "(null)";
    EXPECT_EQ(r, buf);
    return r;
}

} // namespace

// The counter counts down in lower-case hex, passes over names that exist
// in any letter case, and leaves each name behind as a new empty file.
TEST_F(UniqueTempNameTest, CountsDownPastExistingNames) {
    mkdir("dir");
    write("dir/fcpyabcb", "taken");
    write("dir/FCPYABCA", "taken too");
    unique_temp_name_reset(0xabcd);
    EXPECT_EQ(makeUnique("dir/fcpyXXXX"), "dir/fcpyabcd");
    EXPECT_EQ(makeUnique("dir/fcpyXXXX"), "dir/fcpyabcc");
    EXPECT_EQ(makeUnique("dir\\fcpyXXXX"), "dir\\fcpyabc9");
    EXPECT_EQ(read("dir/fcpyabcd"), "");
    EXPECT_EQ(read("dir/fcpyabcb"), "taken");
    EXPECT_EQ(read("dir/FCPYABCA"), "taken too");
    EXPECT_EQ(list("dir"), (std::vector<std::string>{"FCPYABCA", "fcpyabc9", "fcpyabcb", "fcpyabcc", "fcpyabcd"}));
}

TEST_F(UniqueTempNameTest, TemplateShapes) {
    struct Case {
        unsigned start;
        const char* templ;
        const char* result;
    } cases[] = {
        {0x0000, "fcpyXXXX", "fcpy0000"},     // padded to four digits
        {0x0001, "fcpyXXXX.ext", "fcpy0001"}, // the extension is not kept
        {0x00ff, "abXXXX", "ab00ff"},
        {0x1234, "XX", "1234"},                  // a short base name is all placeholder
        {0x1234, "toolongnameXXXX", "tool1234"}, // the base name is cut to 8 first
    };
    for (const Case& c : cases) {
        unique_temp_name_reset(c.start);
        EXPECT_EQ(makeUnique(c.templ), c.result) << c.templ;
    }
}

TEST_F(UniqueTempNameTest, CounterWrapsAtSixteenBits) {
    unique_temp_name_reset(0x0001);
    EXPECT_EQ(makeUnique("fcpyXXXX"), "fcpy0001");
    EXPECT_EQ(makeUnique("fcpyXXXX"), "fcpy0000");
    EXPECT_EQ(makeUnique("fcpyXXXX"), "fcpyffff");
}

TEST_F(UniqueTempNameTest, NoFileCanBeMade) {
    unique_temp_name_reset(0x10);
    EXPECT_EQ(makeUnique("missing/fcpyXXXX"), "(null)");
}
