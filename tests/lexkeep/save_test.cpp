// The save at Quit under failures: whichever step fails, the message is
// shown, the previous dictionary is left complete under its own name, no
// temporary file stays behind, and the editor goes on with every entry.
#include "lexkeep_fixture.h"
#include "program_state.h"

#include "environment_guard.h"
#include "fault_hooks.h"
#include "fault_run.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Writes that succeed `writesLeft` times, then fail as a full disk.
int writesLeft = 0;
long writeThenFail(int fd, const void* buf, size_t count) {
    if (writesLeft-- > 0) return ::write(fd, buf, count);
    errno = ENOSPC;
    return -1;
}

int failingOpen(const char*, int, int) {
    errno = EACCES;
    return -1;
}

// Opens that create a file fail as in a folder the user may not write;
// other opens go on.
int createRefused(const char* path, int flags, int mode) {
    if ((flags & O_CREAT) != 0 && std::string(path).find("elsewhere") == std::string::npos) {
        errno = EACCES;
        return -1;
    }
    return ::open(path, flags, mode);
}

struct SaveFault {
    const char* name;
    std::function<void(LexkeepTest&)> arm;
    const char* message;
    std::function<void(LexkeepTest&)> disarm = [](LexkeepTest&) { dos_reset_ops(); };
};

class SaveFaults : public LexkeepTest, public ::testing::WithParamInterface<SaveFault> {};

std::vector<Entry> manyEntries() {
    std::vector<Entry> entries;
    for (int i = 0; i < 500; ++i) entries.push_back({"term " + std::to_string(i), "definition " + std::to_string(i)});
    return entries;
}

// Whatever step fails, the message says so, the previous dictionary is
// untouched, no file is left behind, and the program goes back to the main
// menu with every entry: once the cause is gone, Quit saves them.
TEST_P(SaveFaults, ShowTheirMessageAndKeepEveryEntryForTheNextQuit) {
    makeDictionary("words.dic", manyEntries());
    std::vector<uint8_t> before = read_file_bytes(at("words.dic"));
    std::string shown;
    std::vector<std::string> files;
    bool untouched = false;
    Session s;
    s.keys("cnew term" + ENTER + "made before the save" + ENTER + ESC).then([&] {
        GetParam().arm(*this);
        vterm_feed_keys("q");
    });
    s.then([&] {
        shown = message();
        GetParam().disarm(*this);
        untouched = read_file_bytes(at("words.dic")) == before;
        files = list();
        vterm_feed_keys("q");
    });
    EXPECT_EQ(run({"words"}, s), 0);
    EXPECT_EQ(s.strayed, 0);
    EXPECT_EQ(shown, GetParam().message);
    EXPECT_TRUE(untouched);
    files.erase(std::remove(files.begin(), files.end(), "lexkeep.edf"), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"words.dic"})) << "no backup, no temporary file";
    EXPECT_EQ(savedEntries("words.dic").size(), 501u);
    EXPECT_EQ(read_file_bytes(at("words.dbk")), before);
}

INSTANTIATE_TEST_SUITE_P(
    EveryStep, SaveFaults,
    ::testing::Values(
        SaveFault{"EveryWriteFails", [](LexkeepTest&) { dos_ops()->write = fault::failingWrite; }, "Disk write error"},
        SaveFault{"TheDiskIsFull", [](LexkeepTest&) { dos_ops()->write = fault::stalledWrite; },
                  "Dictionary not saved: the disk is full"},
        SaveFault{"TheDiskFillsUpAfterTheTemplate",
                  [](LexkeepTest&) {
                      writesLeft = 1;
                      dos_ops()->write = writeThenFail;
                  },
                  "Dictionary not saved: the disk is full"},
        SaveFault{"TheSyncFails", [](LexkeepTest&) { dos_ops()->fsync = fault::failingFsync; }, "Disk write error"},
        SaveFault{"TheCloseFails", [](LexkeepTest&) { dos_ops()->close = fault::failingClose; }, "Disk write error"},
        SaveFault{"TheRenameFails", [](LexkeepTest&) { dos_ops()->rename = fault::failingRename; }, "Disk write error"},
        SaveFault{"TheFolderCannotBeWritten", [](LexkeepTest&) { dos_ops()->open = createRefused; },
                  "Dictionary not saved: its folder cannot be written"},
        SaveFault{"NoFileCanBeOpened", [](LexkeepTest&) { dos_ops()->open = failingOpen; },
                  "Can't open or create dictionary"},
        SaveFault{"TheTemplateIsGone", [](LexkeepTest&) { ASSERT_EQ(::unlink("lexkeep.edf"), 0); },
                  "Can't open or create dictionary",
                  [](LexkeepTest&) { std::filesystem::copy_file(KOVA_TEMPLATE, "lexkeep.edf"); }},
        SaveFault{"TheBackupNameIsAFolder", [](LexkeepTest&) { std::filesystem::create_directory("words.dbk"); },
                  "Dictionary not saved: words.dbk is a folder",
                  [](LexkeepTest&) { std::filesystem::remove("words.dbk"); }}),
    [](const ::testing::TestParamInfo<SaveFault>& info) { return std::string(info.param.name); });

// A Quit right after a failed one asks before it leaves without the save;
// N goes back to the menu, Y ends with status 1, the dictionary as it was.
TEST_F(LexkeepTest, AQuitAfterAFailedOneAsksBeforeLeavingUnsaved) {
    makeDictionary("words.dic", manyEntries());
    std::vector<uint8_t> before = read_file_bytes(at("words.dic"));
    std::vector<std::string> shown;
    Session s;
    s.keys("cnew term" + ENTER + "made before the save" + ENTER + ESC).then([] {
        dos_ops()->write = fault::stalledWrite;
        vterm_feed_keys("q");
    });
    for (const char* key : {"q", "n", "q", "y"}) s.noteThenKeys(shown, key);
    EXPECT_EQ(run({"words"}, s), 1);
    dos_reset_ops();
    EXPECT_EQ(s.strayed, 0);
    EXPECT_EQ(shown, (std::vector<std::string>{"Dictionary not saved: the disk is full",
                                               "Dictionary not saved. Quit anyway? (Y/N)", "",
                                               "Dictionary not saved. Quit anyway? (Y/N)"}));
    EXPECT_EQ(read_file_bytes(at("words.dic")), before);
    EXPECT_EQ(list(), (std::vector<std::string>{"lexkeep.edf", "words.dic"}));
}

// A folder that cannot be written is said at start-up, before any
// editing; the Quit that cannot save leaves the editor running, and Files,
// Write to another folder keeps the entries.
TEST_F(LexkeepTest, InAFolderThatCannotBeWrittenTheEntriesGoElsewhere) {
    makeDictionary("words.dic", manyEntries());
    mkdir("elsewhere");
    std::vector<std::string> shown;
    dos_ops()->open = createRefused;
    Session s;
    s.noteThenKeys(shown, "cnew term" + ENTER + "made in a locked folder" + ENTER + ESC + "q")
        .noteThenKeys(shown, "fwelsewhere/saved" + ENTER)
        .noteThenKeys(shown, ESC + "q")
        .noteThenKeys(shown, "q")
        .keys("y");
    EXPECT_EQ(run({"words"}, s), 1);
    dos_reset_ops();
    EXPECT_EQ(s.strayed, 0);
    EXPECT_EQ(shown, (std::vector<std::string>{"Warning: the folder cannot be written; Quit cannot save",
                                               "Dictionary not saved: its folder cannot be written", "",
                                               "Dictionary not saved: its folder cannot be written"}));
    const std::string written = read("elsewhere/saved.idf");
    EXPECT_NE(written.find("new term                         : made in a locked folder\r\n"), std::string::npos);
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 501);
}

// A hang-up in a folder that cannot be written: the save that ends the
// editor fails there, so the entries go to a recovery file in the home
// folder, which the next start names (shortly, so that the message line
// shows it whole); the dictionary stays as it was.
TEST_F(LexkeepTest, AHangUpInAFolderThatCannotBeWrittenLeavesTheEntriesAtHome) {
    makeDictionary("words.dic", {{"term", "definition"}});
    const std::vector<uint8_t> before = read_file_bytes(at("words.dic"));
    mkdir("elsewhere"); // the home folder, the one createRefused lets files be made in
    EnvironmentGuard home("HOME", at("elsewhere").c_str());
    FaultRun hungUp = run_with_fault(Fault{}, [this] {
        dos_ops()->open = createRefused;
        Session s;
        s.keys("cnew term" + ENTER + "held at the hang-up" + ENTER + ESC).then([] { raise(SIGHUP); });
        return run({"words"}, s);
    });
    EXPECT_EQ(hungUp.status, 1);
    EXPECT_EQ(read_file_bytes(at("words.dic")), before);
    EXPECT_EQ(read("elsewhere/words.rcv"), "new term                         : held at the hang-up\r\n"
                                           "term                             : definition\r\n");
    EXPECT_EQ(list(), (std::vector<std::string>{"elsewhere", "lexkeep.edf", "words.dic"}));
    std::string shown;
    Session next;
    next.then([&shown] {
        shown = message();
        vterm_feed_keys("q");
    });
    EXPECT_EQ(run({"words"}, next), 0);
    EXPECT_EQ(shown, "Entries an earlier run could not save: ~/words.rcv");
}

// A dictionary file the user may read but not write (one of root's, read
// by a spare user; or one made read-only, for a user who is not root) is
// opened: the warning comes before any editing, Quit fails with its
// message and leaves the editor running, Files, Write to another folder
// keeps the entries, and the file stays as it was.  It is held for
// reading meanwhile: an editor that may write it is refused, and with such
// an editor running it is refused in turn.
TEST_F(LexkeepTest, ADictionaryFileThatCannotBeWrittenIsEditedAndWrittenElsewhere) {
    enum : unsigned { SPARE = 65533 };
    const bool asRoot = ::geteuid() == 0;
    makeDictionary("words.dic", manyEntries());
    mkdir("elsewhere");
    if (asRoot) {
        ASSERT_EQ(::chmod(at().c_str(), 0777), 0);
        ASSERT_EQ(::chmod(at("elsewhere").c_str(), 0777), 0);
    } else {
        ASSERT_EQ(::chmod(at("words.dic").c_str(), 0444), 0);
    }
    const std::vector<uint8_t> before = read_file_bytes(at("words.dic"));
    auto becomeReader = [asRoot] {
        if (asRoot && (::setgroups(0, nullptr) != 0 || ::setgid(SPARE) != 0 || ::setuid(SPARE) != 0)) _exit(99);
    };
    int toParent[2], toChild[2];
    ASSERT_EQ(::pipe(toParent), 0);
    ASSERT_EQ(::pipe(toChild), 0);
    const pid_t reader = ::fork();
    if (reader == 0) {
        becomeReader();
        std::string shown;
        Session s;
        s.then([&] {
            shown += message() + "\n";
            char c = 'h';
            if (::write(toParent[1], &c, 1) != 1 || ::read(toChild[0], &c, 1) != 1) _exit(98);
            vterm_feed_keys("cnew term" + ENTER + "made in a read-only file" + ENTER + ESC + "q");
        });
        s.then([&] {
            shown += message() + "\n";
            vterm_feed_keys("fwelsewhere/saved" + ENTER);
        });
        s.then([&] {
            shown += message() + "\n";
            vterm_feed_keys(ESC + "q");
        });
        s.then([&] {
            shown += message() + "\n";
            vterm_feed_keys("q");
        });
        s.keys("y");
        const int status = run({"words"}, s);
        if (::write(toParent[1], shown.data(), shown.size()) != static_cast<ssize_t>(shown.size())) _exit(97);
        _exit(s.strayed == 0 ? status : 96);
    }
    ::close(toParent[1]);
    ::close(toChild[0]);
    char c = 0;
    ASSERT_EQ(::read(toParent[0], &c, 1), 1) << "the reader's editor started";
    if (asRoot) {
        Session writer;
        writer.keys("q");
        EXPECT_EQ(run({"words"}, writer), 1) << "an editor that may write it is refused";
        EXPECT_EQ(writer.next, 0u);
    }
    ASSERT_EQ(::write(toChild[1], &c, 1), 1);
    ::close(toChild[1]);
    std::string shown;
    for (char buffer[256]; const ssize_t n = ::read(toParent[0], buffer, sizeof buffer);) {
        if (n < 0) break;
        shown.append(buffer, static_cast<size_t>(n));
    }
    ::close(toParent[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(reader, &status, 0), reader);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(shown, "Warning: the file cannot be written; Quit cannot save\n"
                     "Dictionary not saved: its file cannot be written\n"
                     "\n"
                     "Dictionary not saved: its file cannot be written\n");
    EXPECT_EQ(read_file_bytes(at("words.dic")), before);
    const std::string written = read("elsewhere/saved.idf");
    EXPECT_NE(written.find("new term                         : made in a read-only file\r\n"), std::string::npos);
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 501);
    EXPECT_EQ(list(), (std::vector<std::string>{"elsewhere", "lexkeep.edf", "words.dic"}));

    if (!asRoot) return;
    // The other way round: with an editor that may write it holding it,
    // the reader's editor is refused before it reads a key.
    const int writerHold = dos_hold_file("words.dic");
    ASSERT_GE(writerHold, 0);
    FaultRun refused = run_with_fault(Fault{}, [&] {
        becomeReader();
        Session s;
        s.keys("q");
        return run({"words"}, s) == 1 && s.next == 0 ? 0 : 1;
    });
    dos_release_file(writerHold);
    EXPECT_EQ(refused.status, 0) << refused.out;
}

// A dictionary the system refuses to open (no right to read it) is not
// taken for a missing one: it is never replaced by an empty copy of the
// template.
int refuseWords(const char* path, int flags, int mode) {
    if (std::string(path).find("words.dic") != std::string::npos) {
        errno = EACCES;
        return -1;
    }
    return ::open(path, flags, mode);
}

TEST_F(LexkeepTest, ADictionaryThatCannotBeOpenedIsNotReplaced) {
    makeDictionary("words.dic", manyEntries());
    std::vector<uint8_t> before = read_file_bytes(at("words.dic"));
    dos_ops()->open = refuseWords;
    Session s;
    EXPECT_EQ(run({"words"}, s), 1);
    dos_reset_ops();
    EXPECT_EQ(read_file_bytes(at("words.dic")), before);
}

// A hold on the dictionary that cannot be taken is an open failure: the
// dictionary is neither loaded nor written.
int failingHoldLock(int, short) {
    errno = EIO;
    return -1;
}

TEST_F(LexkeepTest, ADictionaryThatCannotBeHeldIsNotOpened) {
    makeDictionary("words.dic", manyEntries());
    std::vector<uint8_t> before = read_file_bytes(at("words.dic"));
    dos_ops()->holdLock = failingHoldLock;
    Session s;
    s.keys("cnew term" + ENTER + "its definition" + ENTER + ESC + "q");
    EXPECT_EQ(run({"words"}, s), 1);
    EXPECT_EQ(s.next, 0u) << "no key read";
    dos_reset_ops();
    EXPECT_EQ(read_file_bytes(at("words.dic")), before);
    EXPECT_FALSE(exists("words.dbk"));
}

// Another editor's save that puts a new dictionary onto the name while
// this one starts (between its open of the file and its hold): this one
// takes the hold, finds it on a file the name no longer stands for, and
// holds and loads the new one, so that its Quit keeps the other's entries.
bool otherSaveDone = false;
int holdAfterAnotherSave(int fd, short type) {
    if (!otherSaveDone) {
        otherSaveDone = true;
        ::rename("saved.dic", "words.dic");
    }
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &lock);
}

TEST_F(LexkeepTest, AStartStalledWhileAnotherEditorSavesLoadsWhatItSaved) {
    makeDictionary("words.dic", {{"first", "there before"}});
    makeDictionary("saved.dic", {{"first", "there before"}, {"second", "saved by the other editor"}});
    otherSaveDone = false;
    dos_ops()->holdLock = holdAfterAnotherSave;
    Session s;
    s.keys("cthird" + ENTER + "added by this one" + ENTER + ESC + "q");
    EXPECT_EQ(run({"words"}, s), 0);
    dos_reset_ops();
    EXPECT_TRUE(otherSaveDone);
    EXPECT_EQ(savedEntries("words.dic"),
              (std::vector<Entry>{
                  {"first", "there before"}, {"second", "saved by the other editor"}, {"third", "added by this one"}}));
}

// What killed saves left in the dictionary's folder goes at the next
// start; a temporary file that another program holds (one it is writing)
// stays.
TEST_F(LexkeepTest, LeftoversOfKilledSavesAreRemovedAtTheNextStart) {
    makeDictionary("words.dic", manyEntries());
    write("lexk_tmp.$$$", std::string(200000, 'x'));
    write("lexk_001.$$$", "a second leftover");
    write("lexk_002.$$$", "being written by another program");
    const int otherWriter = dos_hold_file("lexk_002.$$$");
    ASSERT_GE(otherWriter, 0);
    std::vector<std::string> atStart;
    Session s;
    s.then([&] {
        atStart = list();
        vterm_feed_keys("q");
    });
    EXPECT_EQ(run({"words"}, s), 0);
    dos_release_file(otherWriter);
    EXPECT_EQ(atStart, (std::vector<std::string>{"lexk_002.$$$", "lexkeep.edf", "words.dic"}));
}

// What the user set up stays: a dictionary reached through a symbolic
// link stays a link and the file it leads to holds the edits (its backup
// beside it); one with a second hard link is rewritten in place, so both
// names show the edits; Files, Write through a link writes the file it
// leads to.
TEST_F(LexkeepTest, LinksToTheDictionaryAndToADefinitionFileStay) {
    mkdir("real");
    makeDictionary("real/notes.dic", {{"term", "definition"}});
    ASSERT_EQ(::symlink("real/notes.dic", at("words.dic").c_str()), 0);
    write("real/out.idf", "old : file\r\n");
    ASSERT_EQ(::symlink("real/out.idf", at("out.idf").c_str()), 0);
    Session s;
    s.keys("cnew term" + ENTER + "through the link" + ENTER + ESC + "fwout" + ENTER + ESC + "q");
    EXPECT_EQ(run({"words"}, s), 0);
    const std::vector<Entry> edited{{"new term", "through the link"}, {"term", "definition"}};
    EXPECT_TRUE(std::filesystem::is_symlink(at("words.dic")));
    EXPECT_EQ(savedEntries("real/notes.dic"), edited);
    EXPECT_EQ(savedEntries("real/notes.dbk"), (std::vector<Entry>{{"term", "definition"}}));
    EXPECT_TRUE(std::filesystem::is_symlink(at("out.idf")));
    EXPECT_NE(read("real/out.idf").find("through the link"), std::string::npos);
    EXPECT_EQ(list(), (std::vector<std::string>{"lexkeep.edf", "out.idf", "real", "words.dic"}));

    resetProgram();
    makeDictionary("shared.dic", {{"term", "definition"}});
    std::filesystem::create_hard_link(at("shared.dic"), at("other.dic"));
    Session again;
    again.keys("cnew term" + ENTER + "seen by both names" + ENTER + ESC + "q");
    EXPECT_EQ(run({"shared"}, again), 0);
    EXPECT_TRUE(std::filesystem::equivalent(at("shared.dic"), at("other.dic")));
    EXPECT_EQ(savedEntries("other.dic"),
              (std::vector<Entry>{{"new term", "seen by both names"}, {"term", "definition"}}));
    EXPECT_EQ(savedEntries("shared.dbk"), (std::vector<Entry>{{"term", "definition"}}));
}

// Root saving a dictionary of another user keeps its owner, group and
// mode, so that the owner is not locked out of it.
TEST_F(LexkeepTest, RootsSaveKeepsTheOwnerAndGroup) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the dictionary to a spare user";
    enum : unsigned { SPARE = 65533 };
    makeDictionary("words.dic", {{"term", "definition"}});
    ASSERT_EQ(::chown(at("words.dic").c_str(), SPARE, SPARE), 0);
    ASSERT_EQ(::chmod(at("words.dic").c_str(), 0640), 0);
    Session s;
    s.keys("cnew term" + ENTER + "saved by root" + ENTER + ESC + "q");
    EXPECT_EQ(run({"words"}, s), 0);
    EXPECT_EQ(savedEntries("words.dic").size(), 2u);
    struct stat st {};
    ASSERT_EQ(::stat(at("words.dic").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, SPARE);
    EXPECT_EQ(st.st_gid, SPARE);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// The new dictionary keeps the permission bits of the previous one (a
// dictionary kept private stays private).
TEST_F(LexkeepTest, TheSavedDictionaryKeepsItsPermissions) {
    makeDictionary("words.dic", manyEntries());
    std::filesystem::permissions(at("words.dic"), std::filesystem::perms(0600));
    Session s;
    s.keys("cnew term" + ENTER + "its definition" + ENTER + ESC + "q");
    EXPECT_EQ(run({"words"}, s), 0);
    EXPECT_EQ(savedEntries("words.dic").size(), 501u);
    EXPECT_EQ(std::filesystem::status(at("words.dic")).permissions(), std::filesystem::perms(0600));
}

// A SIGTERM or hang-up that arrives while the new dictionary is written
// takes effect once the save is done: the name then holds the new
// dictionary and no temporary file is left in the folder.  The signal is
// raised from inside a write of the save; the handler notes what the folder
// holds when it runs.
std::string signalFolder;
std::vector<std::string> folderAtSignal;
int signalsSeen = 0;
int writesBeforeSignal = 0;
int signalToRaise = 0;

void noteFolder(int) {
    ++signalsSeen;
    folderAtSignal.clear();
    for (const auto& entry : std::filesystem::directory_iterator(signalFolder))
        folderAtSignal.push_back(entry.path().filename().string());
    std::sort(folderAtSignal.begin(), folderAtSignal.end());
}

// The handler that notes the folder, put in place of the program's own
// once it runs (which would save and end at the next wait for a key).
void noteSignalsIn(int sig, struct sigaction* previous) {
    struct sigaction note {};
    note.sa_handler = noteFolder;
    sigemptyset(&note.sa_mask);
    sigaction(sig, &note, previous);
}

long writeThenSignal(int fd, const void* buf, size_t count) {
    if (writesBeforeSignal-- == 0) raise(signalToRaise);
    return ::write(fd, buf, count);
}

TEST_F(LexkeepTest, AnEndingSignalDuringTheSaveTakesEffectOnceItIsDone) {
    for (int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        std::filesystem::remove(at("words.dbk"));
        makeDictionary("words.dic", manyEntries());
        signalFolder = at();
        signalsSeen = 0;
        signalToRaise = sig;
        struct sigaction previous {};
        Session s;
        s.keys("cnew term" + ENTER + "made before the save" + ENTER + ESC).then([sig, &previous] {
            noteSignalsIn(sig, &previous);
            writesBeforeSignal = 1; // the template is copied; the records are being written
            dos_ops()->write = writeThenSignal;
            vterm_feed_keys("q");
        });
        EXPECT_EQ(run({"words"}, s), 0);
        dos_reset_ops();
        sigaction(sig, &previous, nullptr);
        EXPECT_EQ(signalsSeen, 1);
        EXPECT_EQ(folderAtSignal, (std::vector<std::string>{"lexkeep.edf", "words.dbk", "words.dic"}));
        EXPECT_EQ(savedEntries("words.dic").size(), 501u);
    }
}

// The same for Files, Write: the definition file is whole when the
// signal takes effect, and its temporary file gone.
TEST_F(LexkeepTest, AnEndingSignalDuringWriteTakesEffectOnceTheFileIsWritten) {
    makeDictionary("words.dic", manyEntries());
    signalFolder = at();
    signalsSeen = 0;
    signalToRaise = SIGTERM;
    struct sigaction previous {};
    Session s;
    s.then([&previous] {
        noteSignalsIn(SIGTERM, &previous);
        writesBeforeSignal = 1; // the second block of the definition file
        dos_ops()->write = writeThenSignal;
        vterm_feed_keys("fwout" + ENTER + ESC + "q");
    });
    EXPECT_EQ(run({"words"}, s), 0);
    dos_reset_ops();
    sigaction(SIGTERM, &previous, nullptr);
    EXPECT_EQ(signalsSeen, 1);
    EXPECT_EQ(folderAtSignal, (std::vector<std::string>{"lexkeep.edf", "out.idf", "words.dic"}));
    const std::string written = read("out.idf");
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 500);
}

// A full-width count: 65,536 live entries are saved, not taken for an
// empty dictionary (a 16-bit count wraps to 0 there, and Quit would delete
// the file).
TEST_F(LexkeepTest, SixtyFiveThousandFiveHundredThirtySixEntriesAreSaved) {
    std::vector<Entry> entries;
    for (int i = 0; i < 65536; ++i) entries.push_back({"t" + std::to_string(i), ""});
    makeDictionary("big.dic", entries);
    Session s;
    s.keys("q");
    EXPECT_EQ(run({"big"}, s), 0);
    EXPECT_EQ(savedEntries("big.dic").size(), 65536u);
    EXPECT_TRUE(exists("big.dbk"));
}

} // namespace
