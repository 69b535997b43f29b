#include "fault_hooks.h"
#include "platform/dos_file.h"
#include "scratch_dir.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace fault;
using DosFileTest = ScratchTest;

// Fault hooks: plain functions, steered by these counters.
int readCalls = 0;
// Each even call is interrupted, and each odd call gives at most 3 bytes. A dos_read of 20 bytes
// thus needs seven transfers, six of 3 and one of 2, with an interrupt between each pair.
long shortEintrRead(int fd, void* buf, size_t count) {
    if (++readCalls % 2 == 0) {
        errno = EINTR;
        return -1;
    }
    return ::read(fd, buf, count < 3 ? count : 3);
}
// Each third call is interrupted and the others take at most 5 bytes, so 100 bytes need at least
// 20 successful calls and cannot pass without retries.
long shortWrite(int fd, const void* buf, size_t count) {
    if (++readCalls % 3 == 0) {
        errno = EINTR;
        return -1;
    }
    return ::write(fd, buf, count < 5 ? count : 5);
}
// Fails on the first call after readCalls is set to 0 and works from then on, so a single retry is
// enough to succeed.
int interruptedOpen(const char* path, int flags, int mode) {
    if (readCalls++ == 0) {
        errno = EINTR;
        return -1;
    }
    return ::open(path, flags, mode);
}
int interruptedFsync(int fd) {
    if (readCalls++ == 0) {
        errno = EINTR;
        return -1;
    }
    return ::fsync(fd);
}
// The first call gives up to 4 bytes and each later one fails with EIO: a disk that breaks down in
// the middle of a transfer.
long readThenFail(int fd, void* buf, size_t count) {
    if (readCalls++ == 0) return ::read(fd, buf, count < 4 ? count : 4);
    errno = EIO;
    return -1;
}

} // namespace

TEST_F(DosFileTest, ReadLoopsOverShortTransfersAndInterrupts) {
    std::string text = "0123456789abcdefghijklmnopqrstuvwxyz";
    write("data.bin", text);
    // The counter is shared by the hooks and keeps its value from earlier tests; from 0 the first
    // read is a transfer and the second an interrupt.
    readCalls = 0;
    dos_ops()->read = shortEintrRead;
    int h = dos_open("data.bin", DOS_READ);
    ASSERT_GE(h, 0);
    char buf[64] = {};
    EXPECT_EQ(dos_read(h, buf, 20), 20);
    EXPECT_EQ(std::string(buf, 20), text.substr(0, 20));
    // The rest, then the end of the file.
    EXPECT_EQ(dos_read(h, buf, sizeof buf), static_cast<long>(text.size() - 20));
    // The end of the file is a result of 0, distinct from the -1 of an error, even though this
    // read too may be interrupted on its way.
    EXPECT_EQ(dos_read(h, buf, sizeof buf), 0);
    EXPECT_EQ(dos_close(h), 0);
}

TEST_F(DosFileTest, ReadErrorAfterSomeBytesReturnsThoseBytes) {
    write("data.bin", "0123456789");
    readCalls = 0;
    dos_ops()->read = readThenFail;
    int h = dos_open("data.bin", DOS_READ);
    char buf[10];
    // Ten bytes are asked for, 4 arrive and the next transfer fails. The call returns the 4 bytes
    // so that they are not lost, and the error shows in the next call, which gets no byte at all.
    EXPECT_EQ(dos_read(h, buf, sizeof buf), 4);
    EXPECT_EQ(dos_read(h, buf, sizeof buf), -1);
    EXPECT_EQ(dos_last_errno(), EIO);
    dos_close(h);
}

TEST_F(DosFileTest, WriteLoopsOverShortTransfersAndInterrupts) {
    readCalls = 0;
    dos_ops()->write = shortWrite;
    int h = dos_create("out.bin");
    ASSERT_GE(h, 0);
    std::string text(100, 'x');
    // A running alphabet instead of equal letters: a piece of 5 bytes that is lost, repeated or
    // written out of order would change the text read back.
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
    EXPECT_EQ(dos_write(h, text.data(), text.size()), 100);
    EXPECT_EQ(dos_close(h), 0);
    EXPECT_EQ(read("out.bin"), text);
}

TEST_F(DosFileTest, OpenAndCommitRetryInterrupts) {
    readCalls = 0;
    dos_ops()->open = interruptedOpen;
    int h = dos_create("out.bin");
    ASSERT_GE(h, 0);
    // The open has already moved the counter on. Without this reset interruptedFsync would not
    // interrupt, and the commit would pass without a retry.
    readCalls = 0;
    dos_ops()->fsync = interruptedFsync;
    EXPECT_EQ(dos_commit(h), 0);
    // One interrupted call and one that succeeded: the commit retries after EINTR and does not
    // sync again after success.
    EXPECT_EQ(readCalls, 2);
    dos_close(h);
}

TEST_F(DosFileTest, WriteFailuresAreReported) {
    // Each hook is paired with the errno that dos_last_errno() must give. Both kinds of failure
    // end in -1, and a write that makes no progress has to end with ENOSPC rather than loop for
    // ever.
    struct Case {
        long (*hook)(int, const void*, size_t);
        int err;
    } cases[] = {{failingWrite, EIO}, {stalledWrite, ENOSPC}};
    for (const Case& c : cases) {
        dos_ops()->write = c.hook;
        int h = dos_create("out.bin");
        ASSERT_GE(h, 0);
        EXPECT_EQ(dos_write(h, "abc", 3), -1);
        EXPECT_EQ(dos_last_errno(), c.err);
        dos_close(h);
    }
}

TEST_F(DosFileTest, CloseDeleteAndRenameFailuresAreReported) {
    write("a.txt", "A");
    dos_ops()->close = failingClose;
    int h = dos_open("a.txt", DOS_READ);
    EXPECT_EQ(dos_close(h), -1);
    EXPECT_EQ(dos_last_errno(), EIO);

    // The hooks add up: close still fails here, and unlink and rename join it one by one. Each
    // check therefore looks at the result of its own call alone.
    dos_ops()->unlink = failingUnlink;
    EXPECT_EQ(dos_delete("a.txt"), -1);
    EXPECT_EQ(dos_last_errno(), EACCES);
    EXPECT_TRUE(exists("a.txt"));

    dos_ops()->rename = failingRename;
    EXPECT_EQ(dos_rename("a.txt", "b.txt"), -1);
    EXPECT_EQ(dos_last_errno(), EXDEV);

    // Back to the real calls. The same file can now be renamed and deleted, each time by a
    // spelling in another case than the one on the disk.
    dos_reset_ops();
    EXPECT_EQ(dos_rename("A.TXT", "b.txt"), 0);
    EXPECT_EQ(read("b.txt"), "A");
    EXPECT_EQ(dos_delete("B.TXT"), 0);
    EXPECT_FALSE(exists("b.txt"));
}

// Names resolve component by component without regard to case; missing
// components are kept as written (files about to be created).
TEST_F(DosFileTest, HostPathResolvesCaseAndSeparators) {
    write("data.itb", "");
    write("sub/x.itb", "");
    write("Sub2/Deeper/File.Txt", "");
    // Each case pairs a name as given with the host path expected for it. In "SUB\\NEW.ITB" the
    // folder is found as sub, while NEW.ITB matches nothing and keeps its capitals. In
    // "NODIR\\Sub\\X" the first part is already missing, so just the separators change. A doubled
    // separator counts as one, and an empty name stays empty.
    struct Case {
        const char* name;
        std::string host;
    } cases[] = {
        {"DATA.ITB", "data.itb"},
        {"SUB\\X.ITB", "sub/x.itb"},
        {"sub/X.itb", "sub/x.itb"},
        {"SUB2\\deeper\\FILE.TXT", "Sub2/Deeper/File.Txt"},
        {"SUB\\NEW.ITB", "sub/NEW.ITB"},
        {"NODIR\\Sub\\X", "NODIR/Sub/X"},
        {"SUB\\", "sub/"},
        {"SUB\\\\X.ITB", "sub/x.itb"},
        {".\\sub\\..\\DATA.ITB", "./sub/../data.itb"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(dos_host_path(c.name), c.host) << c.name;
    // The same for an absolute path that mixes both separators: the part that exists in the right
    // case is kept, and the rest is matched as in a relative name.
    EXPECT_EQ(dos_host_path((root_ + "\\SUB\\X.ITB").c_str()), root_ + "/sub/x.itb");
}

TEST_F(DosFileTest, OpenFindsFilesWhateverTheCase) {
    write("data.itb", "lower");
    write("sub/x.itb", "nested");
    char buf[16] = {};
    for (auto [name, want] : {std::pair{"DATA.ITB", "lower"}, std::pair{"SUB\\X.ITB", "nested"}}) {
        int h = dos_open(name, DOS_READWRITE);
        ASSERT_GE(h, 0) << name;
        long n = dos_read(h, buf, sizeof buf);
        EXPECT_EQ(std::string(buf, n), want);
        dos_close(h);
    }
    EXPECT_EQ(dos_open("missing.itb", DOS_READ), -1);
    EXPECT_EQ(dos_last_errno(), ENOENT);
    // A directory exists under this name, yet it is refused like a missing file. The next line
    // gives a mode that is none of the three DOS_ ones, which is refused although the file exists.
    EXPECT_EQ(dos_open("sub", DOS_READ), -1) << "a directory is no file";
    EXPECT_EQ(dos_open("data.itb", 7), -1);
}

// Only files are opened: a pipe or a device under a file's name (a FIFO
// nobody writes, a link to /dev/zero) would make a reader wait or read for
// ever.  The refusal comes at once; the alarm fails a test that would hang.
TEST_F(DosFileTest, PipesAndDevicesAreNoFiles) {
    ASSERT_EQ(::mkfifo(at("pipe.idf").c_str(), 0600), 0);
    // The link has an ordinary file name but leads to a device, so the refusal has to depend on
    // what the link points to.
    ASSERT_EQ(::symlink("/dev/zero", at("zero.idf").c_str()), 0);
    write("file.idf", "text");
    ::alarm(10);
    // PIPE.IDF reaches the pipe through the search without regard to case, so that way in must
    // refuse it as well. Each mode is tried because opening a FIFO blocks differently for reading
    // and for writing.
    for (const char* name : {"pipe.idf", "PIPE.IDF", "zero.idf"}) {
        for (int mode : {DOS_READ, DOS_WRITE, DOS_READWRITE}) {
            EXPECT_EQ(dos_open(name, mode), -1) << name << " " << mode;
        }
        EXPECT_EQ(dos_create(name), -1) << name;
    }
    ::alarm(0);
    int h = dos_open("file.idf", DOS_READ);
    ASSERT_GE(h, 0);
    char buf[8] = {};
    EXPECT_EQ(dos_read(h, buf, sizeof buf), 4) << "a file is read as before, waiting for its bytes";
    dos_close(h);
}

TEST_F(DosFileTest, CreateNewRefusesAnExistingFile) {
    write("data.itb", "keep me");
    // The second spelling matters on a host that tells case apart: there a plain exclusive create
    // of DATA.ITB would succeed and leave two files that differ only in case.
    for (const char* name : {"data.itb", "DATA.ITB"}) {
        EXPECT_EQ(dos_create_new(name), -1) << name;
        EXPECT_EQ(dos_last_errno(), EEXIST);
    }
    EXPECT_EQ(read("data.itb"), "keep me");

    int h = dos_create_new("Fresh.ITB");
    ASSERT_GE(h, 0);
    EXPECT_EQ(dos_write(h, "new", 3), 3);
    dos_close(h);
    EXPECT_EQ(read("Fresh.ITB"), "new") << "created with the name as given";
}

TEST_F(DosFileTest, CreateTruncatesTheExistingFileOfAnyCase) {
    write("data.itb", "old contents");
    int h = dos_create("DATA.ITB");
    ASSERT_GE(h, 0);
    dos_write(h, "new", 3);
    dos_close(h);
    // One file, still under its old spelling: the create went to data.itb and did not put a
    // DATA.ITB beside it.
    EXPECT_EQ(list(), std::vector<std::string>{"data.itb"});
    EXPECT_EQ(read("data.itb"), "new");
}

// Two files that differ only in case: each spelling reaches its own file;
// a third spelling says neither, and every operation on it is refused
// (ENOTUNIQ) rather than given to one of them.  A folder's name is held to
// the same rule.
TEST_F(DosFileTest, NameOfCaseTwinsReachesOnlyTheFileItSpells) {
    // The test needs a file system that tells case apart; elsewhere the second write would replace
    // the first file and there would be no twins.
    write("T.ITB", "fifty");
    write("t.itb", "nineteen hundred");
    write("Sub/a", "1");
    write("SUB/a", "2");
    for (auto [name, want] : {std::pair{"T.ITB", "fifty"}, std::pair{"t.itb", "nineteen hundred"}}) {
        int h = dos_open(name, DOS_READ);
        ASSERT_GE(h, 0) << name;
        char buf[32] = {};
        EXPECT_EQ(std::string(buf, dos_read(h, buf, sizeof buf)), want);
        dos_close(h);
    }
    write("new.itb", "new");
    // The operations are plain function pointers, which lambdas without captures convert to. Each
    // one names a twin by a spelling that fits neither file, or passes through a folder that has a
    // twin.
    struct Case {
        const char* what;
        int (*operation)();
    } cases[] = {
        {"open", [] { return dos_open("t.ITB", DOS_READ); }},
        {"create", [] { return dos_create("T.itb"); }},
        {"create new", [] { return dos_create_new("T.itb"); }},
        {"delete", [] { return dos_delete("t.ITB"); }},
        {"rename onto it", [] { return dos_rename("new.itb", "T.itb"); }},
        {"rename it away", [] { return dos_rename("T.itb", "other.itb"); }},
        {"link to it", [] { return dos_link("new.itb", "T.itb"); }},
        {"a folder of twins", [] { return dos_open("sub/a", DOS_READ); }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.operation(), -1) << c.what;
        EXPECT_EQ(dos_last_errno(), ENOTUNIQ) << c.what;
    }
    // None of the refused operations may have touched a file. The list shows further that no third
    // spelling was created and that new.itb was not moved.
    EXPECT_EQ(read("T.ITB"), "fifty");
    EXPECT_EQ(read("t.itb"), "nineteen hundred");
    EXPECT_EQ(read("new.itb"), "new");
    EXPECT_EQ(list(), (std::vector<std::string>{"SUB", "Sub", "T.ITB", "new.itb", "t.itb"}));
    // A name is ambiguous when it has several matches and none of them is spelled exactly so:
    // t.itb is a twin but names its own file, and NEW.ITB has just one match. dos_case_twins
    // counts the matches whatever the spelling, the file itself included, hence 2 and 1.
    EXPECT_EQ(dos_name_ambiguous("t.ITB"), 1);
    EXPECT_EQ(dos_name_ambiguous("t.itb"), 0);
    EXPECT_EQ(dos_name_ambiguous("NEW.ITB"), 0);
    EXPECT_EQ(dos_case_twins("t.itb"), 2);
    EXPECT_EQ(dos_case_twins("NEW.ITB"), 1);
}

TEST_F(DosFileTest, SeekFromEachOrigin) {
    write("f.bin", "0123456789");
    int h = dos_open("f.bin", DOS_READWRITE);
    char c;
    // The position is traced through the calls: seek to 3, the read of one byte moves it to 4, 2
    // further is 6, and one before the end of ten bytes is 9. A target before the start and an
    // unknown origin both give -1.
    EXPECT_EQ(dos_seek(h, 3, DOS_SEEK_SET), 3);
    dos_read(h, &c, 1);
    EXPECT_EQ(c, '3');
    EXPECT_EQ(dos_seek(h, 2, DOS_SEEK_CUR), 6);
    EXPECT_EQ(dos_seek(h, -1, DOS_SEEK_END), 9);
    dos_read(h, &c, 1);
    EXPECT_EQ(c, '9');
    EXPECT_EQ(dos_seek(h, -20, DOS_SEEK_SET), -1);
    EXPECT_EQ(dos_seek(h, 0, 9), -1);
    dos_close(h);
}

TEST_F(DosFileTest, SameFileSeesThroughSpellings) {
    write("data.itb", "x");
    // The contents are equal on purpose: two files with the same bytes are still two files, and a
    // missing one is the same as none.
    write("other.itb", "x");
    EXPECT_EQ(dos_same_file("data.itb", "DATA.ITB"), 1);
    EXPECT_EQ(dos_same_file("./data.itb", (root_ + "/data.itb").c_str()), 1);
    EXPECT_EQ(dos_same_file("data.itb", "other.itb"), 0);
    EXPECT_EQ(dos_same_file("data.itb", "missing.itb"), 0);
}

namespace {

// What a hold of `name` taken in another process meets: 0 taken, 1 refused
// as held, 2 another failure.  A hold for writing, or with `toRead` one for
// reading.
int holdFromAnotherProcess(const char* name, bool toRead = false) {
    pid_t pid = fork();
    if (pid == 0) {
        const int hold = toRead ? dos_hold_file_to_read(name) : dos_hold_file(name);
        _exit(hold >= 0 ? 0 : dos_last_errno() == EAGAIN ? 1 : 2);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

// A held file is refused to every other hold, by any spelling or link of
// its name, even after the holder opened and closed other handles of it
// (which would drop a per-process lock); the release, or the end of the
// holding process, frees it.
TEST_F(DosFileTest, AHeldFileIsRefusedToOtherHoldsUntilReleased) {
    write("held.dat", "data");
    // A hard link is a second name of the same file, so a hold that went by the name alone would
    // not be noticed through it.
    std::filesystem::create_hard_link(at("held.dat"), at("other.dat"));
    int hold = dos_hold_file("held.dat");
    ASSERT_GE(hold, 0);
    int other = dos_open("HELD.DAT", DOS_READWRITE);
    ASSERT_GE(other, 0);
    EXPECT_EQ(dos_close(other), 0);
    for (const char* name : {"held.dat", "Held.Dat", "./HELD.DAT", "other.dat"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(holdFromAnotherProcess(name), 1);
    }
    EXPECT_EQ(dos_hold_file("held.dat"), -1) << "a second hold in the holding program too";
    EXPECT_EQ(dos_last_errno(), EAGAIN);
    dos_release_file(hold);
    EXPECT_EQ(holdFromAnotherProcess("held.dat"), 0);
    EXPECT_EQ(read("held.dat"), "data");

    // Held by a process that then ends.
    int ready[2], finish[2];
    // Two pipes keep the processes in step: the child reports its hold through ready, and then
    // waits on finish until the parent lets it end.
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(finish), 0);
    pid_t holder = fork();
    if (holder == 0) {
        close(finish[1]); // so that the parent's close ends the read below
        char c = dos_hold_file("held.dat") >= 0 ? 'y' : 'n';
        (void)::write(ready[1], &c, 1);
        (void)::read(finish[0], &c, 1);
        _exit(0);
    }
    char taken = 0;
    // Blocks until the child has tried to take its hold; without this wait the check below could
    // run first and find the file free.
    ASSERT_EQ(::read(ready[0], &taken, 1), 1);
    EXPECT_EQ(taken, 'y');
    EXPECT_EQ(dos_hold_file("held.dat"), -1);
    // Closing the last write end makes the child's read return, and the child ends without a
    // release. The waitpid that follows makes sure that it is gone before the file is held again.
    close(finish[1]);
    waitpid(holder, nullptr, 0);
    hold = dos_hold_file("held.dat");
    EXPECT_GE(hold, 0);
    dos_release_file(hold);
    for (int fd : {ready[0], ready[1], finish[0]}) close(fd);
}

// Holds for reading share a file, also one nobody may write; a hold for
// writing and one for reading refuse each other, in this program and from
// another one.
TEST_F(DosFileTest, HoldsForReadingShareAFileAndRefuseAWriter) {
    write("held.dat", "data");
    const struct {
        bool firstToRead, secondToRead;
        int other; // what another program's second hold meets
    } cases[] = {
        {true, true, 0},
        {true, false, 1},
        {false, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.firstToRead ? "read" : "write") + " then " + (c.secondToRead ? "read" : "write"));
        const bool writer = !c.firstToRead || !c.secondToRead;
        std::filesystem::permissions(at("held.dat"), std::filesystem::perms(writer ? 0644 : 0444));
        const int hold = c.firstToRead ? dos_hold_file_to_read("held.dat") : dos_hold_file("held.dat");
        ASSERT_GE(hold, 0);
        EXPECT_EQ(holdFromAnotherProcess("held.dat", c.secondToRead), c.other);
        const int second = c.secondToRead ? dos_hold_file_to_read("HELD.DAT") : dos_hold_file("HELD.DAT");
        EXPECT_EQ(second >= 0, c.other == 0) << "the same in the holding program";
        dos_release_file(second);
        dos_release_file(hold);
        EXPECT_EQ(holdFromAnotherProcess("held.dat", c.secondToRead), 0) << "free once released";
    }
    EXPECT_EQ(read("held.dat"), "data");
}

// The hold needs a file it may write; a lock the system refuses for another
// reason than a holder is a failure with that reason, and a file system
// without locks holds nothing but refuses nothing.
int failingHoldLock(int, short) {
    errno = EIO;
    return -1;
}
int holdLockWithoutLocks(int, short) {
    errno = ENOLCK;
    return -1;
}

TEST_F(DosFileTest, HoldFailuresAreReported) {
    write("held.dat", "data");
    EXPECT_EQ(dos_hold_file("missing.dat"), -1);
    EXPECT_EQ(dos_last_errno(), ENOENT);
    dos_ops()->holdLock = failingHoldLock;
    EXPECT_EQ(dos_hold_file("held.dat"), -1);
    EXPECT_EQ(dos_last_errno(), EIO);
    dos_ops()->holdLock = holdLockWithoutLocks;
    int hold = dos_hold_file("held.dat");
    EXPECT_GE(hold, 0);
    dos_release_file(hold);
    if (geteuid() != 0) { // root may write any file
        std::filesystem::permissions(at("held.dat"), std::filesystem::perms(0444));
        // The hook for missing locks is still set and has to go, so that the EACCES below comes
        // from the real calls on a file that is now read-only.
        dos_reset_ops();
        EXPECT_EQ(dos_hold_file("held.dat"), -1);
        EXPECT_EQ(dos_last_errno(), EACCES);
    }
}

TEST_F(DosFileTest, CopyPermissionsAndCommit) {
    write("src", "s");
    write("dst", "d");
    // The mode 0750 has an execute bit and group rights that a newly written file would not
    // normally have, so the equality at the end cannot come about by chance.
    std::filesystem::permissions(at("src"), std::filesystem::perms(0750));
    int from = dos_open("src", DOS_READ);
    int to = dos_open("dst", DOS_READWRITE);
    EXPECT_EQ(dos_copy_permissions(from, to), 0);
    EXPECT_EQ(dos_commit(to), 0);
    dos_close(from);
    dos_close(to);
    EXPECT_EQ(std::filesystem::status(at("dst")).permissions(), std::filesystem::perms(0750));
}

TEST(DosEnvironment, DirectoriesAndVariables) {
    EXPECT_EQ(dos_current_directory(), std::filesystem::current_path().string());
    EXPECT_EQ(dos_program_directory(), std::filesystem::canonical(TEST_BINARY_DIR).string());
    setenv("KOVA_TEST_VARIABLE", "value", 1);
    ASSERT_NE(dos_getenv("KOVA_TEST_VARIABLE"), nullptr);
    EXPECT_STREQ(dos_getenv("KOVA_TEST_VARIABLE"), "value");
    // A variable that is not set gives a null pointer, not an empty string, so callers can tell
    // the two apart.
    EXPECT_EQ(dos_getenv("KOVA_TEST_UNSET_VARIABLE"), nullptr);
}

namespace {
int heldSignals = 0;
void countSignal(int) { ++heldSignals; }
} // namespace

// Nested holds: a signal raised inside them is delivered once, at the last
// release, and the signal mask is as before.
TEST(EndingSignals, AreHeldUntilTheLastRelease) {
    struct sigaction count {
    }, previous{};
    count.sa_handler = countSignal;
    sigemptyset(&count.sa_mask);
    sigaction(SIGHUP, &count, &previous);
    sigset_t before, after;
    // With a null set sigprocmask changes nothing and just reads the current mask, here and again
    // at the end.
    sigprocmask(SIG_BLOCK, nullptr, &before);
    heldSignals = 0;
    dos_hold_ending_signals();
    dos_hold_ending_signals();
    // The signal is blocked at this point, so it stays pending and the handler has not run when
    // raise returns.
    raise(SIGHUP);
    // Two holds were taken, so the first release leaves one in force and the count stays 0. The
    // second ends the hold, and the pending signal reaches the handler before that call returns.
    dos_release_ending_signals();
    EXPECT_EQ(heldSignals, 0);
    dos_release_ending_signals();
    EXPECT_EQ(heldSignals, 1);
    dos_release_ending_signals(); // one release too many changes nothing
    sigprocmask(SIG_BLOCK, nullptr, &after);
    EXPECT_EQ(sigismember(&after, SIGHUP), sigismember(&before, SIGHUP));
    // Puts the earlier handling of SIGHUP back, since it belongs to the whole process and would
    // carry over into later tests.
    sigaction(SIGHUP, &previous, nullptr);
}
