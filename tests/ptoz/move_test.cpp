// The replacement of a source by its converted file and the password
// file's step, with the system calls watched and made to fail.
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
#include <ostream>
#include <sys/stat.h>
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
        ptoz_state().temporary = "ztmp_tmp.$$$";
    }
    void TearDown() override {
        dos_reset_ops();
        fs::current_path(previous_);
    }
    ScratchFolder dir_;
    fs::path previous_;
};

long failWrite(int, const void*, size_t) {
    errno = ENOSPC;
    return -1;
}

int noLinks(const char*, const char*) {
    errno = EPERM;
    return -1;
}

int failRenameOf(const char* from, const char* to, const char* failing) {
    if (std::strcmp(from, failing) == 0) {
        errno = EXDEV;
        return -1;
    }
    return std::rename(from, to);
}
int failConvertedRename(const char* from, const char* to) { return failRenameOf(from, to, "ztmp_tmp.$$$"); }
int failPasswordRename(const char* from, const char* to) { return failRenameOf(from, to, "ppass.igu"); }

// What the source's name held at each system call of a replacement.
std::vector<std::string> seenUnderSource;
void lookAtSource() {
    std::vector<uint8_t> bytes = read_file_bytes("T.ITB");
    seenUnderSource.emplace_back(bytes.begin(), bytes.end());
}
int watchingRename(const char* from, const char* to) {
    lookAtSource();
    int result = std::rename(from, to);
    lookAtSource();
    return result;
}
int watchingLink(const char* from, const char* to) {
    lookAtSource();
    int result = ::link(from, to);
    lookAtSource();
    return result;
}
int watchingUnlink(const char* path) {
    lookAtSource();
    int result = ::unlink(path);
    lookAtSource();
    return result;
}

struct ReplaceFault {
    const char* what;
    void (*fault)();
    const char* message;
    bool backupKept; // T.bak holds the original
};

// At every step of a replacement the source's name holds the original or
// the converted file, never nothing; the original is kept by a link.
TEST_F(MoveTest, TheSourceNameAlwaysHoldsAFile) {
    write_file_bytes("T.ITB", {'o', 'l', 'd'});
    write_file_bytes("T.bak", {'o', 'l', 'd', 'e', 'r'});
    write_file_bytes("ztmp_tmp.$$$", {'n', 'e', 'w'});
    struct stat before {};
    ASSERT_EQ(::stat("T.ITB", &before), 0);
    seenUnderSource.clear();
    dos_ops()->rename = watchingRename;
    dos_ops()->link = watchingLink;
    dos_ops()->unlink = watchingUnlink;
    EXPECT_EQ(replace_source("T.ITB"), 0);
    dos_reset_ops();
    ASSERT_FALSE(seenUnderSource.empty());
    for (const std::string& seen : seenUnderSource) EXPECT_TRUE(seen == "old" || seen == "new") << seen;
    EXPECT_EQ(read_file_bytes("T.ITB"), (Bytes{'n', 'e', 'w'}));
    EXPECT_EQ(read_file_bytes("T.bak"), (Bytes{'o', 'l', 'd'}));
    struct stat backup {};
    ASSERT_EQ(::stat("T.bak", &backup), 0);
    EXPECT_EQ(backup.st_ino, before.st_ino);
    EXPECT_EQ(directory_names("."), (std::vector<std::string>{"T.ITB", "T.bak"}));
}

class ReplaceFaultTest : public MoveTest, public ::testing::WithParamInterface<ReplaceFault> {};

void PrintTo(const ReplaceFault& c, std::ostream* os) { *os << c.what; }

// A step that fails leaves the source as it was, and the message names the
// step that failed and the file where the converted data are.
TEST_P(ReplaceFaultTest, LeavesTheSourceAndSaysWhereTheConvertedFileIs) {
    const ReplaceFault& c = GetParam();
    write_file_bytes("T.ITB", {'o', 'l', 'd'});
    write_file_bytes("ztmp_tmp.$$$", {'n', 'e', 'w'});
    int errors = ptoz_error_count();
    c.fault();
    testing::internal::CaptureStderr();
    EXPECT_EQ(replace_source("T.ITB"), -1);
    std::string err = testing::internal::GetCapturedStderr();
    dos_reset_ops();
    EXPECT_EQ(err, c.message);
    EXPECT_EQ(ptoz_error_count(), errors + 1);
    EXPECT_EQ(read_file_bytes("T.ITB"), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(read_file_bytes("ztmp_tmp.$$$"), (Bytes{'n', 'e', 'w'}));
    EXPECT_EQ(file_exists("T.bak"), c.backupKept);
    if (c.backupKept) {
        EXPECT_EQ(read_file_bytes("T.bak"), (Bytes{'o', 'l', 'd'}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ReplaceFaultTest,
    ::testing::Values(ReplaceFault{"converted file cannot be renamed", [] { dos_ops()->rename = failConvertedRename; },
                                   "ptoz: cannot rename ztmp_tmp.$$$ to T.ITB; T.ITB is unchanged and the "
                                   "converted file is ztmp_tmp.$$$\n",
                                   true},
                      ReplaceFault{"no links, and the backup copy fails",
                                   [] {
                                       dos_ops()->link = noLinks;
                                       dos_ops()->write = failWrite;
                                   },
                                   "ptoz: cannot copy T.ITB to T.bak; T.ITB is unchanged and the converted file "
                                   "is ztmp_tmp.$$$\n",
                                   false}));

TEST_F(MoveTest, WithoutLinksTheBackupIsACopy) {
    write_file_bytes("T.ITB", {'o', 'l', 'd'});
    write_file_bytes("ztmp_tmp.$$$", {'n', 'e', 'w'});
    dos_ops()->link = noLinks;
    EXPECT_EQ(replace_source("T.ITB"), 0);
    dos_reset_ops();
    EXPECT_EQ(read_file_bytes("T.ITB"), (Bytes{'n', 'e', 'w'}));
    EXPECT_EQ(read_file_bytes("T.bak"), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(directory_names("."), (std::vector<std::string>{"T.ITB", "T.bak"}));
}

// The converted password file cannot take the current name: it stays
// under the older one, and the earlier current file under its own name
// (and its backup).
TEST_F(MoveTest, FailedPasswordMoveSaysWhereBothFilesAre) {
    write_file_bytes("ppass.igu", {'n', 'e', 'w'});
    write_file_bytes("zpass.igu", {'o', 'l', 'd'});
    int errors = ptoz_error_count();
    dos_ops()->rename = failPasswordRename;
    testing::internal::CaptureStderr();
    rename_password_file("ppass.igu");
    std::string err = testing::internal::GetCapturedStderr();
    dos_reset_ops();
    EXPECT_EQ(err, " writing ZPASS.IGU - ptoz: cannot rename ppass.igu to zpass.igu; the "
                   "converted password file is ppass.igu and the earlier one is zpass.igu\n");
    EXPECT_EQ(ptoz_error_count(), errors + 1);
    EXPECT_EQ(read_file_bytes("ppass.igu"), (Bytes{'n', 'e', 'w'}));
    EXPECT_EQ(read_file_bytes("zpass.igu"), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(read_file_bytes("zpass.bak"), (Bytes{'o', 'l', 'd'}));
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
