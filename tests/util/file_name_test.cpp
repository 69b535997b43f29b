#include "util/file_name.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct NameCase {
    int mode;
    std::string name;
    const char* arg1;
    const char* arg2;
    const char* arg3;
    std::string built;
    int directoryLimit = FILE_NAME_MAX;
};

const std::string dir70 = std::string(69, 'd') + "\\"; // 70 characters with its "\"
const std::string plain70(70, 'n');
const std::string dir75 = std::string(74, 'f') + "\\";
const std::string dir79 = std::string(78, 'e') + "\\";

const NameCase nameCases[] = {
    // 0x0C, 0x0D: default extension
    {0x0C, "DATA", "itb", nullptr, nullptr, "DATA.itb"},
    {0x0C, "DATA.DIC", "itb", nullptr, nullptr, "DATA.DIC"},
    {0x0D, "DATA.", "itb", nullptr, nullptr, "DATA.itb"},
    {0x0C, "A:FILE", "dic", nullptr, nullptr, "A:FILE.dic"},
    {0x0C, "sub/words", "dic", nullptr, nullptr, "sub/words.dic"},
    // 0x08, 0x09: replace the extension; an empty argument drops it
    {0x08, "C:\\SUB\\WORDS.DIC", "dbk", nullptr, nullptr, "C:\\SUB\\WORDS.dbk"},
    {0x09, "WORDS", "bak", nullptr, nullptr, "WORDS.bak"},
    {0x08, "WORDS.DIC", "", nullptr, nullptr, "WORDS"},
    {0x08, "WORDS.DIC", nullptr, nullptr, nullptr, "WORDS"},
    // 0x02: copy cut to 8.3
    {0x02, "VERYLONGNAME.TEXT", nullptr, nullptr, nullptr, "VERYLONG.TEX"},
    {0x02, "dir\\VERYLONGNAME.TEXT", nullptr, nullptr, nullptr, "dir\\VERYLONG.TEX"},
    {0x02, "name.a.b", nullptr, nullptr, nullptr, "name.a.b"}, // extension from the first "."
    {0x02, "", nullptr, nullptr, nullptr, ""},
    // 0x10: no directory
    {0x10, "C:\\SUB\\WORDS.DIC", nullptr, nullptr, nullptr, "WORDS.DIC"},
    {0x10, "/a/b:c/x.y", nullptr, nullptr, nullptr, "x.y"},
    // 0x14: base name only
    {0x14, "C:\\SUB\\WORDS.DIC", nullptr, nullptr, nullptr, "WORDS"},
    {0x14, "SUB\\", nullptr, nullptr, nullptr, ""},
    // 0x50: extension only, without its dot
    {0x50, "X.ITB", nullptr, nullptr, nullptr, "ITB"},
    {0x50, "X", nullptr, nullptr, nullptr, ""},
    // 0x44, 0x45: directory only
    {0x44, "SUB\\X.ITB", nullptr, nullptr, nullptr, "SUB\\"},
    {0x45, "C:X.ITB", nullptr, nullptr, nullptr, "C:"},
    {0x44, "X.ITB", nullptr, nullptr, nullptr, ""},
    // 0x20: replace the directory; a separator is added when it lacks one
    {0x20, "OLD\\X.ITB", "NEW", nullptr, nullptr, "NEW\\X.ITB"},
    {0x20, "OLD\\X.ITB", "new/", nullptr, nullptr, "new/X.ITB"},
    {0x20, "OLD\\X.ITB", "", nullptr, nullptr, "X.ITB"},
    // 0x84: directory kept, new base name, no extension
    {0x84, "C:\\SUB\\WORDS.DIC", "fcpyXXXX", nullptr, nullptr, "C:\\SUB\\fcpyXXXX"},
    {0x84, "WORDS.DIC", "fcpyXXXX", nullptr, nullptr, "fcpyXXXX"},
    {0x84, "/tmp/a/WORDS.DIC", "longerthaneight", nullptr, nullptr, "/tmp/a/longerth"},
    // Arguments go to the fields in the order directory, base, extension;
    // action 3 consumes its argument even when the name has the component.
    {0xA8, "OLD\\X.ITB", "D\\", "Y", "Z", "D\\Y.Z"},
    {0x3C, "SUB\\X", "unused\\", "itb", nullptr, "SUB\\X.itb"},
    {0x3C, "X", "D:", "itb", nullptr, "D:X.itb"},
    {0xFC, ".ext", "d", "base", "e", "d\\base.ext"}, // an empty base name is absent
    // Directory cut: the converter cuts it to 66, the default to 79; the
    // whole name never passes 79 characters.
    {0x0C, dir70 + "NAME", "itb", nullptr, nullptr, std::string(66, 'd') + "\\NAME.itb", 66},
    {0x0C, dir70 + "NAME", "itb", nullptr, nullptr, dir70 + "NAME.itb"},
    {0x20, "NAME.ITB", plain70.c_str(), nullptr, nullptr, plain70 + "\\NAME.ITB"},
    {0x84, dir75 + "WORD", "fcpyXXXX", nullptr, nullptr, (dir75 + "fcpyXXXX").substr(0, FILE_NAME_MAX)},
    {0x02, dir79 + "x", nullptr, nullptr, nullptr, dir79}, // the name itself is cut to 79 first
};

} // namespace

TEST(BuildFileName, EveryModeAndCut) {
    for (const NameCase& c : nameCases) {
        int previous = file_name_directory_limit(c.directoryLimit);
        // Guard bytes after the buffer catch a write past FILE_NAME_MAX + 1.
        char buf[FILE_NAME_MAX + 1 + 8];
        std::memset(buf, '#', sizeof buf);
        char* out = build_file_name(buf, c.mode, c.name.c_str(), c.arg1, c.arg2, c.arg3);
        file_name_directory_limit(previous);
        EXPECT_EQ(out, buf);
        EXPECT_EQ(std::string(out), c.built) << "mode " << std::hex << c.mode << " name " << c.name;
        EXPECT_EQ(std::string(buf + FILE_NAME_MAX + 1, 8), "########");
    }
}

TEST(BuildFileName, StaticBufferIsReusedByTheNextCall) {
    char* first = build_file_name(nullptr, 0x0C, "DATA", "itb");
    EXPECT_STREQ(first, "DATA.itb");
    char* second = build_file_name(nullptr, 0x08, "DATA.ITB", "bak");
    EXPECT_EQ(first, second);
    EXPECT_STREQ(second, "DATA.bak");
}

TEST(BuildFileName, DirectoryLimitSetterReturnsThePreviousValue) {
    EXPECT_EQ(file_name_directory_limit(0), FILE_NAME_MAX);
    EXPECT_EQ(file_name_directory_limit(66), FILE_NAME_MAX);
    EXPECT_EQ(file_name_directory_limit(0), 66);
    EXPECT_EQ(file_name_directory_limit(500), 66);
    EXPECT_EQ(file_name_directory_limit(FILE_NAME_MAX), FILE_NAME_MAX) << "capped at the buffer";
}

// Names the builder keeps as they stand, and host names it would cut into
// the name of another file.
TEST(FileNameKeptWhole, OnlyNamesTheBuilderLeavesAlone) {
    const struct {
        const char* name;
        bool whole;
    } cases[] = {
        {"DATA.ITB", true},       {"sub/dir/t1.itb", true}, {"SUB\\X.ITB", true}, {"prog", true},
        {"customers.itb", false}, {"T.ITB.OLD", false},     {"prog.exe1", false}, {"verylongname", false},
    };
    for (const auto& c : cases) EXPECT_EQ(file_name_kept_whole(c.name), c.whole) << c.name;
    EXPECT_FALSE(file_name_kept_whole(std::string(80, 'a').c_str()));
    EXPECT_FALSE(file_name_kept_whole(nullptr));
}

TEST(FileNameParts, FolderUpToTheLastSeparatorAndTheRest) {
    const struct {
        const char* name;
        const char* folder;
        const char* lastPart;
    } cases[] = {
        {"words.dic", "", "words.dic"},
        {"", "", ""},
        {"data/words.dic", "data/", "words.dic"},
        {"C:\\KOVA\\WORDS.DIC", "C:\\KOVA\\", "WORDS.DIC"},
        {"A:WORDS.DIC", "A:", "WORDS.DIC"},
        {"a/b\\c/", "a/b\\c/", ""},
        {"/a.folder.with.dots/and a very long name beyond any cut of eight.three", "/a.folder.with.dots/",
         "and a very long name beyond any cut of eight.three"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(file_name_folder(c.name), c.folder);
        EXPECT_EQ(file_name_last_part(c.name), c.lastPart);
    }
}

TEST(TemporaryName, FourCharactersOfThePrefix) {
    struct Case {
        const char* prefix;
        const char* name;
    } cases[] = {{"ztmp", "ztmp_tmp.$$$"}, {"ztmpLONGER", "ztmp_tmp.$$$"}, {"ab", "ab_tmp.$$$"}, {"", "_tmp.$$$"}};
    for (const Case& c : cases) {
        char buf[FILE_NAME_MAX + 1];
        EXPECT_EQ(temporary_name(buf, c.prefix), buf);
        EXPECT_STREQ(buf, c.name) << c.prefix;
    }
    EXPECT_STREQ(temporary_name(nullptr, "ztmp"), "ztmp_tmp.$$$");
}
