// The converter's move (rename, else a copy through "fcpy_tmp") and the
// replacement of a source, with the system calls made to fail.
#include "convitb.h"
#include "ptoz.h"
#include "ptoz_harness.h"
#include "ptoz_state.h"

#include "platform/dos_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Runs a test inside a scratch directory with the system calls restored
// afterwards.
class MoveTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = fs::current_path();
        fs::current_path(dir_.path());
    }
    void TearDown() override {
        dos_reset_ops();
        fs::current_path(previous_);
    }
    ScratchFolder dir_;
    fs::path previous_;
};

int failRename(const char*, const char*) {
    errno = EXDEV;
    return -1;
}

// Renames fail across "file systems": the copy path is taken, but the
// final rename of the copy onto its destination is allowed.
int renameOnlyCopies(const char* from, const char* to) {
    if (std::strstr(from, "fcpy_tmp") != nullptr) return std::rename(from, to);
    errno = EXDEV;
    return -1;
}

long failWrite(int, const void*, size_t) {
    errno = ENOSPC;
    return -1;
}

TEST_F(MoveTest, CopiesWhenTheRenameFails) {
    Bytes content(3000);
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<uint8_t>(i * 7);
    write_file_bytes("src", content);
    write_file_bytes("dst", {'o', 'l', 'd'});
    dos_ops()->rename = renameOnlyCopies;
    EXPECT_EQ(ptoz_move_file("src", "dst"), 0);
    dos_reset_ops();
    EXPECT_EQ(read_file_bytes("dst"), content);
    EXPECT_EQ(directory_names("."), std::vector<std::string>{"dst"});
}

TEST_F(MoveTest, FailedCopyLeavesBothFilesAsTheyWere) {
    write_file_bytes("src", {'n', 'e', 'w'});
    write_file_bytes("dst", {'o', 'l', 'd'});
    dos_ops()->rename = failRename;
    dos_ops()->write = failWrite;
    EXPECT_EQ(ptoz_move_file("src", "dst"), -1);
    dos_reset_ops();
    EXPECT_EQ(read_file_bytes("src"), (Bytes{'n', 'e', 'w'}));
    EXPECT_EQ(read_file_bytes("dst"), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(directory_names("."), (std::vector<std::string>{"dst", "src"}));
}

TEST_F(MoveTest, MovingAFileOntoItselfKeepsIt) {
    write_file_bytes("T.ITB", {'x'});
    EXPECT_EQ(ptoz_move_file("T.ITB", "t.itb"), 0);
    EXPECT_EQ(read_file_bytes("T.ITB"), Bytes{'x'});
}

int failSecondMove(const char* from, const char* to) {
    if (std::strcmp(from, "ztmp_tmp.$$$") == 0) {
        errno = EXDEV;
        return -1;
    }
    return std::rename(from, to);
}

// The converted file cannot take the source's name: the original goes back
// under its own name and the converted file stays under the temporary one.
TEST_F(MoveTest, FailedSecondMovePutsTheOriginalBack) {
    write_file_bytes("T.ITB", {'o', 'l', 'd'});
    write_file_bytes("ztmp_tmp.$$$", {'n', 'e', 'w'});
    int errors = ptoz_error_count();
    dos_ops()->rename = failSecondMove;
    dos_ops()->write = failWrite;
    testing::internal::CaptureStderr();
    EXPECT_EQ(replace_source("T.ITB"), -1);
    std::string err = testing::internal::GetCapturedStderr();
    dos_reset_ops();
    EXPECT_EQ(err, "ptoz: cannot rename ztmp_tmp.$$$ to T.ITB; T.ITB is unchanged and the "
                   "converted file is ztmp_tmp.$$$\n");
    EXPECT_EQ(ptoz_error_count(), errors + 1);
    EXPECT_EQ(read_file_bytes("T.ITB"), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(read_file_bytes("ztmp_tmp.$$$"), (Bytes{'n', 'e', 'w'}));
    EXPECT_FALSE(file_exists("T.bak"));
}

TEST_F(MoveTest, ReplacementKeepsTheSourceAsItsBackup) {
    write_file_bytes("T.ITB", {'o', 'l', 'd'});
    write_file_bytes("ztmp_tmp.$$$", {'n', 'e', 'w'});
    EXPECT_EQ(replace_source("T.ITB"), 0);
    EXPECT_EQ(read_file_bytes("T.ITB"), (Bytes{'n', 'e', 'w'}));
    EXPECT_EQ(read_file_bytes("T.bak"), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(directory_names("."), (std::vector<std::string>{"T.ITB", "T.bak"}));
}

int failPasswordMove(const char* from, const char* to) {
    if (std::strcmp(from, "ppass.igu") == 0) {
        errno = EXDEV;
        return -1;
    }
    return std::rename(from, to);
}

// The converted password file cannot take the current name: it stays
// under the older one, and the earlier current file under its backup name.
TEST_F(MoveTest, FailedPasswordMoveSaysWhereBothFilesAre) {
    write_file_bytes("ppass.igu", {'n', 'e', 'w'});
    write_file_bytes("zpass.igu", {'o', 'l', 'd'});
    int errors = ptoz_error_count();
    dos_ops()->rename = failPasswordMove;
    dos_ops()->write = failWrite;
    testing::internal::CaptureStderr();
    rename_password_file("ppass.igu");
    std::string err = testing::internal::GetCapturedStderr();
    dos_reset_ops();
    EXPECT_EQ(err, " writing ZPASS.IGU - ptoz: cannot rename ppass.igu to zpass.igu; the "
                   "converted password file is ppass.igu and the earlier one is zpass.bak\n");
    EXPECT_EQ(ptoz_error_count(), errors + 1);
    EXPECT_EQ(read_file_bytes("ppass.igu"), (Bytes{'n', 'e', 'w'}));
    EXPECT_EQ(read_file_bytes("zpass.bak"), (Bytes{'o', 'l', 'd'}));
    EXPECT_FALSE(file_exists("zpass.igu"));
}

// An interrupt that arrives during the password moves ends the program only
// once both are done, so the directory is never left without a current
// password file.
TEST_F(MoveTest, InterruptDuringThePasswordMovesWaitsForBoth) {
    write_file_bytes("ppass.igu", {'n', 'e', 'w'});
    write_file_bytes("zpass.igu", {'o', 'l', 'd'});
    EXPECT_EXIT(
        {
            ptoz_state().interruptPending = 1;
            rename_password_file("ppass.igu");
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(1), "INTERRUPT!");
    EXPECT_EQ(read_file_bytes("zpass.igu"), (Bytes{'n', 'e', 'w'}));
    EXPECT_EQ(read_file_bytes("zpass.bak"), (Bytes{'o', 'l', 'd'}));
    EXPECT_FALSE(file_exists("ppass.igu"));
}

} // namespace
