/*
 * Checks copying and moving of files, above all that a failure at any tested step costs the user
 * no data. A copy is written to a temporary "fcpy" file in the destination's folder and then
 * renamed over the destination; a move tries a rename first and falls back on copy and delete.
 * Failures are injected by replacing entries of dos_ops() with hooks. The hooks are plain
 * functions, so they keep their settings and findings in globals, which outlive a test and must be
 * set or cleared by each test that depends on them.
 */
#include "fault_hooks.h"
#include "scratch_dir.h"
#include "util/file_name.h"
#include "util/file_ops.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace fault;
using CopyFileTest = ScratchTest;
using MoveFileTest = ScratchTest;

// Fault hooks and what they saw.
std::vector<std::string> renamesFrom;
// Part of a source path whose rename is to fail; empty lets every rename through.
std::string failRenameFrom;
int writesBeforeFailure = 0;

// Notes the source before deciding on failure, so refused renames are recorded too. EXDEV is the
// error a real rename gives between two file systems.
int recordingRename(const char* from, const char* to) {
    renamesFrom.push_back(from);
    if (!failRenameFrom.empty() && std::strstr(from, failRenameFrom.c_str()) != nullptr) {
        errno = EXDEV;
        return -1;
    }
    return ::rename(from, to);
}
// The counter is tested before it is lowered: with 2, the calls see 2 and 1 and pass, the third
// sees 0 and fails. It then goes negative, so later calls fail as well.
long failingLaterWrite(int fd, const void* buf, size_t count) {
    if (writesBeforeFailure-- > 0) return ::write(fd, buf, count);
    errno = ENOSPC;
    return -1;
}
// The temporary file cannot be made for the copy (its name was taken,
// though): every creation of an "fcpy" file after the first fails.
int fcpyCreations = 0;
// The counter comes last in the condition, so only creations of an "fcpy" file are counted;
// opening the source or any other file does not use up the one that is allowed.
int failingSecondCreate(const char* path, int flags, int mode) {
    if ((flags & O_CREAT) != 0 && std::strstr(path, "fcpy") != nullptr && ++fcpyCreations > 1) {
        errno = EACCES;
        return -1;
    }
    return ::open(path, flags, mode);
}

// The pattern i * 7 alone would repeat every 256 bytes. Adding i / 256 makes the stretches differ,
// so a lost, repeated or swapped block shows: byte 0 is 0, byte 256 is 1 and byte 1024 is 4.
std::string bytes(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    return s;
}

bool hasTempFile(const std::vector<std::string>& names) {
    for (const std::string& n : names)
        if (n.rfind("fcpy", 0) == 0) return true;
    return false;
}

} // namespace

TEST_F(CopyFileTest, CopiesEverySizeExactly) {
    // Covers the empty file, which must still be created, and the sizes on both sides of 1024.
    // From the second round on the copy also replaces an existing file.
    for (size_t size : {size_t{0}, size_t{1}, size_t{1023}, size_t{1024}, size_t{1025}, size_t{5000}}) {
        write("src.bin", bytes(size));
        ASSERT_EQ(copy_file("src.bin", "dst.bin"), 0) << size;
        EXPECT_TRUE(read("dst.bin") == bytes(size)) << size;
        EXPECT_TRUE(read("src.bin") == bytes(size)) << "source unchanged";
    }
    EXPECT_EQ(list(), (std::vector<std::string>{"dst.bin", "src.bin"})) << "no temporary file left";
}

TEST_F(CopyFileTest, ReplacesTheDestinationThroughATempInItsFolder) {
    write("lexkeep.edf", "template");
    // Longer than the new contents, so a destination overwritten in place without being cut would
    // keep a tail of the old text.
    write("dict/words.dic", "old dictionary, longer than the template");
    std::filesystem::permissions(at("lexkeep.edf"), std::filesystem::perms(0640));
    renamesFrom.clear();
    failRenameFrom.clear();
    dos_ops()->rename = recordingRename;
    // Upper case and backslashes must lead to the existing lower-case files and not create new
    // ones beside them.
    ASSERT_EQ(copy_file("LEXKEEP.EDF", "DICT\\WORDS.DIC"), 0);
    EXPECT_EQ(read("dict/words.dic"), "template");
    EXPECT_EQ(list("dict"), std::vector<std::string>{"words.dic"});
    ASSERT_EQ(renamesFrom.size(), 1u);
    // The temporary file must be in the destination's own folder: there the rename stays within
    // one file system and replaces the old file in a single step.
    EXPECT_EQ(std::filesystem::path(renamesFrom[0]).parent_path().filename(), "dict");
    EXPECT_EQ(std::filesystem::path(renamesFrom[0]).filename().string().substr(0, 4), "fcpy");
    EXPECT_EQ(std::filesystem::status(at("dict/words.dic")).permissions(), std::filesystem::perms(0640));
}

TEST_F(CopyFileTest, CopyOfAReadOnlyFileCanBeWritten) {
    write("template.edf", "t");
    std::filesystem::permissions(at("template.edf"), std::filesystem::perms(0444));
    ASSERT_EQ(copy_file("template.edf", "new.dic"), 0);
    // The source's 0444 is kept and write permission for the owner added, which gives 0644.
    EXPECT_EQ(std::filesystem::status(at("new.dic")).permissions(), std::filesystem::perms(0644));
}

TEST_F(CopyFileTest, TwoCopiesUseDifferentTempNames) {
    write("src", "abc");
    renamesFrom.clear();
    failRenameFrom.clear();
    dos_ops()->rename = recordingRename;
    ASSERT_EQ(copy_file("src", "one"), 0);
    ASSERT_EQ(copy_file("src", "two"), 0);
    ASSERT_EQ(renamesFrom.size(), 2u);
    // The first temporary name is free again by the time of the second copy, yet it must not be
    // used twice.
    EXPECT_NE(renamesFrom[0], renamesFrom[1]);
}

// Every failure before the rename leaves the destination as it was and
// removes the temporary file.
TEST_F(CopyFileTest, FailureLeavesTheDestinationUntouched) {
    struct Case {
        const char* what;
        // Lambdas without captures convert to this plain pointer; that is why they set globals and
        // not locals.
        void (*inject)();
    } cases[] = {
        {"write fails after two blocks",
         [] {
             // The source of 4000 bytes must need more than two writes, or this failure would
             // never be reached.
             writesBeforeFailure = 2;
             dos_ops()->write = failingLaterWrite;
         }},
        {"write makes no progress", [] { dos_ops()->write = stalledWrite; }},
        {"read fails", [] { dos_ops()->read = failingRead; }},
        {"flush fails", [] { dos_ops()->fsync = failingFsync; }},
        {"close fails", [] { dos_ops()->close = failingClose; }},
        {"temporary file cannot be made",
         [] {
             fcpyCreations = 0;
             dos_ops()->open = failingSecondCreate;
         }},
    };
    for (const Case& c : cases) {
        write("src", bytes(4000));
        write("dst", "precious");
        c.inject();
        EXPECT_EQ(copy_file("src", "dst"), -1) << c.what;
        // The real operations come back before the checks, which look at the files that the failed
        // copy left.
        dos_reset_ops();
        EXPECT_EQ(read("dst"), "precious") << c.what;
        EXPECT_TRUE(read("src") == bytes(4000)) << c.what;
        EXPECT_FALSE(hasTempFile(list())) << c.what;
    }
}

TEST_F(CopyFileTest, MissingSourceOrFolder) {
    write("dst", "precious");
    EXPECT_EQ(copy_file("missing", "dst"), -1);
    EXPECT_EQ(read("dst"), "precious");
    write("src", "abc");
    EXPECT_EQ(copy_file("src", "nodir/dst"), -1);
    // Neither the missing folder nor a temporary file may have been created by the failed copies.
    EXPECT_EQ(list(), (std::vector<std::string>{"dst", "src"}));
}

// With the converter's directory cut a long folder name would put the
// temporary file into some other folder; the copy is refused instead.
TEST_F(CopyFileTest, TempNameOutsideTheDestinationFolderIsRefused) {
    // Makes the full folder path exactly 70 characters, 4 more than the limit set below. With a
    // scratch path of 20 characters, folder has 49 letters and cutFolder 45. The scratch path must
    // stay well below 66 characters, or the subtractions wrap around.
    std::string folder = std::string(70 - at().size() - 1, 'L');
    std::string cutFolder = (at(folder)).substr(0, 66).substr(at().size() + 1);
    mkdir(folder);
    // The shortened folder has to exist; otherwise creating a misplaced temporary file would fail
    // anyway and the test would prove nothing.
    mkdir(cutFolder);
    write("src", "abc");
    write(folder + "/dst", "old");
    int previous = file_name_directory_limit(66);
    // An EXPECT and not an ASSERT, so that the limit, which is global, is put back even when the
    // check fails.
    EXPECT_EQ(copy_file("src", at(folder + "/dst").c_str()), -1);
    file_name_directory_limit(previous);
    EXPECT_EQ(read(folder + "/dst"), "old");
    EXPECT_TRUE(list(cutFolder).empty());
    EXPECT_EQ(copy_file("src", at(folder + "/dst").c_str()), 0) << "fits without the cut";
    EXPECT_EQ(read(folder + "/dst"), "abc");
}

// A folder name so long that "fcpyXXXX" after it is cut to "fcp": the cut
// template could be a file of the user's, which must not be overwritten.
TEST_F(CopyFileTest, CutTempNameIsRefused) {
    // The folder's path comes to FILE_NAME_MAX - 4 characters. "/fcp" then fills the limit
    // exactly, while "/d" ends 2 below it, so the destination itself is still a valid name.
    std::string folder(FILE_NAME_MAX - 3 - at().size() - 2, 'F');
    write(folder + "/fcp", "user's file");
    write(folder + "/d", "old");
    write("src", "abc");
    std::string destination = at(folder + "/d");
    ASSERT_EQ(destination.size(), FILE_NAME_MAX - 2u);
    EXPECT_EQ(copy_file("src", destination.c_str()), -1);
    EXPECT_EQ(read(folder + "/fcp"), "user's file");
    EXPECT_EQ(read(folder + "/d"), "old");
    EXPECT_EQ(list(folder), (std::vector<std::string>{"d", "fcp"}));
}

TEST_F(CopyFileTest, FailedRenameKeepsTheCopyUnderItsTempName) {
    write("src", "abc");
    write("dst", "old");
    failRenameFrom = "fcpy";
    dos_ops()->rename = recordingRename;
    EXPECT_EQ(copy_file("src", "dst"), -1);
    EXPECT_EQ(read("dst"), "old");
    ASSERT_EQ(renamesFrom.size() > 0, true);
    // The last recorded source is the temporary file whose rename was refused. It is the only
    // complete new copy, so it must still be there with its contents.
    std::string temp = std::filesystem::path(renamesFrom.back()).filename();
    EXPECT_EQ(read(temp), "abc");
    failRenameFrom.clear();
}

TEST_F(MoveFileTest, WithinOneFileSystemIsARename) {
    write("a.itb", "data");
    struct stat before {};
    ASSERT_EQ(stat(at("a.itb").c_str(), &before), 0);
    mkdir("sub");
    EXPECT_EQ(move_file("A.ITB", "SUB\\b.itb"), 0);
    struct stat after {};
    ASSERT_EQ(stat(at("sub/b.itb").c_str(), &after), 0);
    // The same inode number shows that the file was renamed; a copy would have got a new one.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_FALSE(exists("a.itb"));
}

TEST_F(MoveFileTest, WhereRenameFailsItCopiesAndDeletes) {
    write("packed.$$$", bytes(3000));
    write("table.itb", "old table");
    renamesFrom.clear();
    // Matches only the move's own rename. The copy that follows renames an "fcpy" file, which does
    // not contain "packed", and so gets through.
    failRenameFrom = "packed";
    dos_ops()->rename = recordingRename;
    EXPECT_EQ(move_file("packed.$$$", "table.itb"), 0);
    EXPECT_TRUE(read("table.itb") == bytes(3000));
    EXPECT_EQ(list(), std::vector<std::string>{"table.itb"});
    failRenameFrom.clear();
}

TEST_F(MoveFileTest, FailsOnlyWhenRenameAndCopyBothFail) {
    write("src", "keep");
    write("dst", "keep too");
    failRenameFrom = "src";
    dos_ops()->rename = recordingRename;
    // The refused rename leads to the copy, and the failing read stops that as well, so the source
    // must not be deleted.
    dos_ops()->read = failingRead;
    EXPECT_EQ(move_file("src", "dst"), -1);
    dos_reset_ops();
    EXPECT_EQ(read("src"), "keep");
    EXPECT_EQ(read("dst"), "keep too");
    EXPECT_EQ(move_file("missing", "dst"), -1);
    failRenameFrom.clear();
}

// Two spellings of one file: a copy onto itself followed by deleting the
// "source" would lose the file.
TEST_F(MoveFileTest, OntoItselfKeepsTheFile) {
    write("data.itb", "contents");
    // Refusing the rename forces the move past its easy way out, to where a copy and delete would
    // do the harm.
    failRenameFrom = "data";
    dos_ops()->rename = recordingRename;
    for (const char* other : {"data.itb", "DATA.ITB", "./data.itb"}) {
        EXPECT_EQ(move_file("data.itb", other), 0) << other;
        EXPECT_EQ(read("data.itb"), "contents") << other;
    }
    failRenameFrom.clear();
}

TEST_F(MoveFileTest, BetweenTwoFileSystems) {
    struct stat tmp {
    }, shm{};
    if (stat("/dev/shm", &shm) != 0 || !S_ISDIR(shm.st_mode) || access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no writable /dev/shm";
    ASSERT_EQ(stat(at().c_str(), &tmp), 0);
    // On one file system the real rename would succeed and the fallback would not be tried.
    if (tmp.st_dev == shm.st_dev) GTEST_SKIP() << "/dev/shm is on the same file system as the scratch folder";

    ScratchFolder other("/dev/shm");
    write("moved.bin", bytes(2500));
    std::string target = other.file("moved.bin");
    EXPECT_EQ(move_file("moved.bin", target.c_str()), 0);
    const std::vector<uint8_t> moved = read_file_bytes(target);
    EXPECT_TRUE(std::string(moved.begin(), moved.end()) == bytes(2500));
    EXPECT_FALSE(exists("moved.bin"));
    // The temporary file was made in the target's folder, so that is where a leftover would be
    // found.
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(other.path())) left.push_back(e.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"moved.bin"});
}

namespace {

// unique_temp_name cannot make a file: the copy falls back to the template
// name itself.
int refusingNumberedCreate(const char* path, int flags, int mode) {
    const std::string name = path;
    if ((flags & O_CREAT) != 0 && name.find("fcpy") != std::string::npos &&
        name.find("fcpyXXXX") == std::string::npos) {
        errno = EACCES;
        return -1;
    }
    return ::open(path, flags, mode);
}

} // namespace

// A link that holds the copy's temporary name is never written through:
// the copy fails and leaves the link's target and the destination alone.
TEST_F(CopyFileTest, LinkUnderTheTemporaryNameIsNotWrittenThrough) {
    write("src", "new");
    write("dst", "old");
    write("victim", "keep");
    ASSERT_EQ(::symlink("victim", at("fcpyXXXX").c_str()), 0);
    dos_ops()->open = refusingNumberedCreate;
    EXPECT_EQ(copy_file("src", "dst"), -1);
    dos_reset_ops();
    EXPECT_EQ(read("victim"), "keep");
    EXPECT_EQ(read("dst"), "old");
    // Uses lstat, which does not follow links: had the link been renamed over "dst", stat would
    // report the regular file behind it and miss the change.
    struct stat st {};
    ASSERT_EQ(::lstat(at("dst").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
}
