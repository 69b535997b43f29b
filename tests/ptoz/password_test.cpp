// The converted "ppass.igu" becomes "zpass.igu"; an earlier "zpass.igu"
// is kept as "zpass.bak".
#include "ptoz_harness.h"
#include "table_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

OldFixtureTable olderPasswordFile() {
    OldFixtureTable t = sample_table("PPASS");
    t.kindByte = 0x83;
    t.security = 0x4321;
    return t;
}

TEST(Password, ConvertedPasswordFileTakesTheCurrentName) {
    ScratchFolder dir;
    Bytes older = old_fixture_bytes(olderPasswordFile());
    write_file_bytes(dir.file("PPASS.IGU"), older);
    fs::permissions(dir.file("PPASS.IGU"), fs::perms::owner_read | fs::perms::owner_write);
    write_file_bytes(dir.file("zpass.igu"), {'e', 'a', 'r', 'l', 'i', 'e', 'r'});
    RunResult r = run_ptoz(dir.path(), {"PPASS.IGU"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "ptoz: converting file PPASS.IGU -  writing ZPASS.IGU - conversion complete\n");
    EXPECT_EQ(directory_names(dir.path()), (std::vector<std::string>{"PPASS.bak", "zpass.bak", "zpass.igu"}));
    EXPECT_EQ(read_file_bytes(dir.file("PPASS.bak")), older);
    EXPECT_EQ(read_file_bytes(dir.file("zpass.bak")), (Bytes{'e', 'a', 'r', 'l', 'i', 'e', 'r'}));
    FixtureTable current = read_fixture_table(dir.file("zpass.igu"));
    EXPECT_EQ(current.kindByte, 0x93);
    EXPECT_EQ(current.securityValue, 0x4321);
    EXPECT_EQ(current.records.size(), 2u);
    // A password file readable by its owner alone stays so.
    EXPECT_EQ(fs::status(dir.file("zpass.igu")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

// A password file made where the folder had none is readable and writable
// by its owner only, whatever the umask and the older file's mode; one that
// takes the place of an earlier password file keeps its mode, owner and
// group (a group that shares the installation keeps its access).
TEST(Password, NewPasswordFileIsPrivateAndAReplacedOneKeepsItsMode) {
    const fs::perms rw = fs::perms::owner_read | fs::perms::owner_write;
    struct Case {
        const char* what;
        fs::perms older;   // mode of PPASS.IGU
        bool earlier;      // a zpass.igu is there
        fs::perms current; // its mode
        fs::perms made;    // mode of the new zpass.igu
    };
    const Case cases[] = {
        {"no earlier password file", rw | fs::perms::group_read | fs::perms::others_read, false, fs::perms::none, rw},
        {"an earlier one shared with the group", rw | fs::perms::group_read | fs::perms::others_read, true,
         rw | fs::perms::group_read, rw | fs::perms::group_read},
        {"an earlier one the group writes", rw | fs::perms::group_all | fs::perms::others_all, true,
         rw | fs::perms::group_read | fs::perms::group_write, rw | fs::perms::group_read | fs::perms::group_write},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder dir;
        write_file_bytes(dir.file("PPASS.IGU"), old_fixture_bytes(olderPasswordFile()));
        fs::permissions(dir.file("PPASS.IGU"), c.older);
        if (c.earlier) {
            write_file_bytes(dir.file("zpass.igu"), {'e', 'a', 'r', 'l', 'i', 'e', 'r'});
            fs::permissions(dir.file("zpass.igu"), c.current);
        }
        RunResult r =
            run_program_by_shell("umask 022 && exec \"$0\" \"$@\"", PTOZ_PROGRAM, {"PPASS.IGU"}, dir.path().string());
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(fs::status(dir.file("zpass.igu")).permissions() & fs::perms::all, c.made);
    }
}

// The move depends on the name alone, also for a table of kind 1, and
// happens in the source's directory.
TEST(Password, TableNamedPpassInADirectoryMovesToZpassThere) {
    ScratchFolder dir;
    fs::create_directory(dir.path() / "SUB");
    write_file_bytes(dir.file("SUB/ppass.igu"), old_fixture_bytes(sample_table()));
    RunResult r = run_ptoz(dir.path(), {"SUB\\PPASS.IGU"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(directory_names(dir.path() / "SUB"), (std::vector<std::string>{"ppass.bak", "zpass.igu"}));
    EXPECT_EQ(kind_byte_of(dir.file("SUB/zpass.igu")), 17);
    EXPECT_EQ(directory_names(dir.path()), std::vector<std::string>{"SUB"});
}

// When the earlier password file cannot take its backup name, it stays as
// it is and the converted file keeps the older name.
TEST(Password, FailedMoveLeavesTheConvertedFileUnderTheOlderName) {
    ScratchFolder dir;
    write_file_bytes(dir.file("ppass.igu"), old_fixture_bytes(olderPasswordFile()));
    write_file_bytes(dir.file("zpass.igu"), {'e', 'a', 'r', 'l', 'i', 'e', 'r'});
    fs::create_directories(dir.path() / "zpass.bak" / "inside");
    RunResult r = run_ptoz(dir.path(), {"ppass.igu"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ptoz: converting file ppass.igu -  writing ZPASS.IGU - "
                     "ptoz: cannot rename zpass.igu to zpass.bak; the converted password "
                     "file is ppass.igu\nconversion complete\n");
    EXPECT_EQ(read_file_bytes(dir.file("zpass.igu")), (Bytes{'e', 'a', 'r', 'l', 'i', 'e', 'r'}));
    EXPECT_EQ(kind_byte_of(dir.file("ppass.igu")), 0x93);
    EXPECT_FALSE(file_exists(dir.file("fcpy_tmp")));
}

// An earlier password file that cannot be opened for writing is still an
// earlier password file: it is backed up, not overwritten.
TEST(Password, ReadOnlyEarlierPasswordFileIsBackedUp) {
    ScratchFolder dir;
    write_file_bytes(dir.file("ppass.igu"), old_fixture_bytes(olderPasswordFile()));
    write_file_bytes(dir.file("zpass.igu"), {'r', 'o'});
    fs::permissions(dir.file("zpass.igu"), fs::perms::owner_read);
    RunResult r = run_ptoz(dir.path(), {"ppass.igu"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file_bytes(dir.file("zpass.bak")), (Bytes{'r', 'o'}));
    EXPECT_EQ(kind_byte_of(dir.file("zpass.igu")), 0x93);
}

} // namespace
