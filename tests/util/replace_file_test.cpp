// Temporary files made with create-new and the replacement that keeps a
// backup: at every step the target's name holds a complete file.
#include "fault_hooks.h"
#include "fault_run.h"
#include "scratch_dir.h"
#include "util/file_ops.h"

#include <cerrno>
#include <fstream>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace fault;
using TemporaryFileTest = ScratchTest;
using ReplaceFileTest = ScratchTest;

ino_t inode(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

int failingLink(const char*, const char*) {
    errno = EPERM; // a file system without links
    return -1;
}

// Only the replacement's rename fails (not the backup's).
int failingFinalRename(const char* from, const char* to) {
    if (std::string(from).find("ztmp_tmp.$$$") != std::string::npos) return failingRename(from, to);
    return ::rename(from, to);
}

} // namespace

// The fixed name when it is free; otherwise the next free name of the same
// pattern, whatever holds the fixed one (a file in other letter case, a
// directory, a link to a file of the user's, a dangling link).
TEST_F(TemporaryFileTest, TakesTheFirstFreeNameAndNeverFollowsALink) {
    struct Case {
        const char* what;
        void (*occupy)(const std::string& dir);
        const char* expected;
    };
    auto file = [](const std::string& path, const char* text) { std::ofstream(path, std::ios::binary) << text; };
    static void (*const makeFile)(const std::string&, const char*) = file;
    const Case cases[] = {
        {"free", [](const std::string&) {}, "ztmp_tmp.$$$"},
        {"a file", [](const std::string& d) { makeFile(d + "/ztmp_tmp.$$$", "other"); }, "ztmp_001.$$$"},
        {"other case", [](const std::string& d) { makeFile(d + "/ZTMP_TMP.$$$", "other"); }, "ztmp_001.$$$"},
        {"a directory", [](const std::string& d) { std::filesystem::create_directory(d + "/ztmp_tmp.$$$"); },
         "ztmp_001.$$$"},
        {"a link to a file",
         [](const std::string& d) {
             makeFile(d + "/victim", "keep");
             ASSERT_EQ(::symlink("victim", (d + "/ztmp_tmp.$$$").c_str()), 0);
         },
         "ztmp_001.$$$"},
        {"a dangling link",
         [](const std::string& d) { ASSERT_EQ(::symlink("gone", (d + "/ztmp_tmp.$$$").c_str()), 0); }, "ztmp_001.$$$"},
        {"two taken",
         [](const std::string& d) {
             makeFile(d + "/ztmp_tmp.$$$", "a");
             makeFile(d + "/ztmp_001.$$$", "b");
         },
         "ztmp_002.$$$"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(at("sub"));
        mkdir("sub");
        c.occupy(at("sub"));
        std::string name;
        int handle = create_temporary_file("sub/table.itb", "ztmp", &name);
        ASSERT_GE(handle, 0) << c.what;
        EXPECT_EQ(name, std::string("sub/") + c.expected) << c.what;
        EXPECT_EQ(dos_write(handle, "new", 3), 3);
        dos_close(handle);
        EXPECT_EQ(read(name), "new") << c.what;
        if (exists("sub/victim")) {
            EXPECT_EQ(read("sub/victim"), "keep") << c.what;
        }
        EXPECT_FALSE(exists("sub/gone")) << c.what;
    }
    std::string name;
    int handle = create_temporary_file(nullptr, "ztmp", &name);
    ASSERT_GE(handle, 0);
    dos_close(handle);
    EXPECT_EQ(name, "ztmp_tmp.$$$") << "no folder: the current one";
    EXPECT_EQ(create_temporary_file("nodir/t.itb", "ztmp", &name), -1);
}

TEST_F(ReplaceFileTest, KeepsTheOriginalAsABackupLinkAndPutsTheNewFileInPlace) {
    write("t.itb", "original");
    write("t.bak", "older backup");
    write("ztmp_tmp.$$$", "converted");
    const ino_t original = inode(at("t.itb"));
    ReplaceResult r;
    ASSERT_EQ(replace_file("t.itb", "ztmp_tmp.$$$", "t.bak", &r), 0);
    EXPECT_EQ(r.step, REPLACE_DONE);
    EXPECT_STREQ(r.original, "t.bak");
    EXPECT_STREQ(r.newData, "t.itb");
    EXPECT_FALSE(r.backupCopied);
    EXPECT_EQ(read("t.itb"), "converted");
    EXPECT_EQ(read("t.bak"), "original");
    EXPECT_EQ(inode(at("t.bak")), original) << "kept by a link, not a copy";
    EXPECT_EQ(list(), (std::vector<std::string>{"t.bak", "t.itb"}));
}

TEST_F(ReplaceFileTest, WithoutLinksTheBackupIsACopy) {
    write("t.itb", "original");
    write("new.$$$", "converted");
    dos_ops()->link = failingLink;
    ReplaceResult r;
    ASSERT_EQ(replace_file("t.itb", "new.$$$", "t.bak", &r), 0);
    EXPECT_TRUE(r.backupCopied);
    EXPECT_EQ(read("t.itb"), "converted");
    EXPECT_EQ(read("t.bak"), "original");
    EXPECT_EQ(list(), (std::vector<std::string>{"t.bak", "t.itb"}));
}

TEST_F(ReplaceFileTest, MissingTargetOrNoBackupAskedForIsAPlainRename) {
    write("new.$$$", "converted");
    ReplaceResult r;
    ASSERT_EQ(replace_file("zpass.igu", "new.$$$", "zpass.bak", &r), 0);
    EXPECT_EQ(r.original, nullptr);
    EXPECT_EQ(list(), (std::vector<std::string>{"zpass.igu"}));
    write("new.$$$", "packed");
    ASSERT_EQ(replace_file("zpass.igu", "new.$$$", nullptr, &r), 0);
    EXPECT_EQ(r.original, nullptr);
    EXPECT_EQ(read("zpass.igu"), "packed");
    EXPECT_EQ(list(), (std::vector<std::string>{"zpass.igu"}));
}

// A failed step leaves the target as it was and says where the new data are.
TEST_F(ReplaceFileTest, FailuresLeaveTheTargetAndSayWhereTheDataAre) {
    struct Case {
        const char* what;
        void (*fault)();
        ReplaceStep step;
        bool backupMade;
    };
    const Case cases[] = {
        {"rename fails", [] { dos_ops()->rename = failingFinalRename; }, REPLACE_RENAME, true},
        {"no link, copy fails",
         [] {
             dos_ops()->link = failingLink;
             dos_ops()->write = failingWrite;
         },
         REPLACE_BACKUP, false},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(at("d"));
        mkdir("d");
        write("d/t.itb", "original");
        write("d/ztmp_tmp.$$$", "converted");
        c.fault();
        ReplaceResult r;
        EXPECT_EQ(replace_file("d/t.itb", "d/ztmp_tmp.$$$", "d/t.bak", &r), -1) << c.what;
        dos_reset_ops();
        EXPECT_EQ(r.step, c.step) << c.what;
        EXPECT_STREQ(r.original, "d/t.itb") << c.what;
        EXPECT_STREQ(r.newData, "d/ztmp_tmp.$$$") << c.what;
        EXPECT_NE(r.hostErrno, 0) << c.what;
        EXPECT_EQ(read("d/t.itb"), "original") << c.what;
        EXPECT_EQ(read("d/ztmp_tmp.$$$"), "converted") << c.what;
        EXPECT_EQ(exists("d/t.bak"), c.backupMade) << c.what;
        if (c.backupMade) {
            EXPECT_EQ(read("d/t.bak"), "original") << c.what;
        }
    }
}

// A backup name that is the target's own (a source whose extension already
// is the backup's) is refused; a backup that already is a link to the
// target (a replacement stopped after its first step) is taken as it is,
// and the replacement goes on by a rename: that link is no user's second
// name, and a rewrite in place cut short would leave the name half written.
TEST_F(ReplaceFileTest, BackupThatIsTheTargetItself) {
    write("t.bak", "original");
    write("new.$$$", "converted");
    ReplaceResult r;
    EXPECT_EQ(replace_file("t.bak", "new.$$$", "T.BAK", &r), -1);
    EXPECT_EQ(r.step, REPLACE_REFUSED);
    EXPECT_EQ(read("t.bak"), "original");

    write("t.itb", "original");
    std::filesystem::remove(at("t.bak"));
    ASSERT_EQ(::link(at("t.itb").c_str(), at("t.bak").c_str()), 0);
    const ino_t original = inode(at("t.itb"));
    ASSERT_EQ(replace_file("t.itb", "new.$$$", "t.bak", &r), 0);
    EXPECT_EQ(read("t.itb"), "converted");
    EXPECT_EQ(read("t.bak"), "original");
    EXPECT_FALSE(r.inPlace);
    EXPECT_EQ(inode(at("t.bak")), original) << "the link is the backup";
    EXPECT_NE(inode(at("t.itb")), original) << "renamed into place, not rewritten";
}

// Beside a case twin (T.ITB and t.itb, each with its own data) a
// replacement reaches only the file it names: the target keeps its exact
// spelling, its backup is the file the backup name spells (T.bak beside
// the twin's t.bak, in the current folder and in another, for a target
// replaced by a rename and for one rewritten in place as it has a second
// link), and a target name that does not say which twin it means is
// refused.
TEST_F(ReplaceFileTest, CaseTwinsAreNeverReachedThroughEachOther) {
    for (const std::string folder : {"", "sub/", "linked/"}) {
        SCOPED_TRACE(folder);
        const std::string disk = folder.empty() ? "" : folder == "sub/" ? "SUB/" : "linked/";
        if (!folder.empty()) mkdir(disk);
        write(disk + "T.ITB", "fifty");
        write(disk + "t.itb", "nineteen hundred");
        if (folder == "linked/") {
            ASSERT_EQ(::link(at(disk + "T.ITB").c_str(), at(disk + "L1").c_str()), 0);
            ASSERT_EQ(::link(at(disk + "t.itb").c_str(), at(disk + "L2").c_str()), 0);
        }
        ReplaceResult r;
        // Replaces `target` by a new file holding `data`, keeping `backup`.
        auto replace = [&](const char* target, const char* backup, const char* data) {
            write(disk + "new.$$$", data);
            return replace_file((folder + target).c_str(), (folder + "new.$$$").c_str(), (folder + backup).c_str(), &r);
        };
        ASSERT_EQ(replace("t.itb", "t.bak", "converted t"), 0);
        ASSERT_EQ(replace("T.ITB", "T.bak", "converted T"), 0);
        EXPECT_EQ(read(disk + "t.itb"), "converted t");
        EXPECT_EQ(read(disk + "t.bak"), "nineteen hundred");
        EXPECT_EQ(read(disk + "T.ITB"), "converted T");
        EXPECT_EQ(read(disk + "T.bak"), "fifty");

        EXPECT_EQ(replace("t.ITB", "t.BAK", "converted again"), -1);
        EXPECT_EQ(r.step, REPLACE_AMBIGUOUS);
        EXPECT_EQ(r.original, nullptr);
        EXPECT_EQ(read(disk + "T.ITB"), "converted T");
        EXPECT_EQ(read(disk + "t.itb"), "converted t");
        EXPECT_EQ(read(disk + "new.$$$"), "converted again");
    }
    EXPECT_EQ(list("SUB"), (std::vector<std::string>{"T.ITB", "T.bak", "new.$$$", "t.bak", "t.itb"}));
    EXPECT_EQ(read("linked/L1"), "converted T");
    EXPECT_EQ(read("linked/L2"), "converted t");

    // Without a twin, a name of another case is the same DOS name.
    ReplaceResult r;
    write("ZPASS.IGU", "earlier");
    write("ZPASS.BAK", "older");
    write("new3.$$$", "converted");
    ASSERT_EQ(replace_file("zpass.igu", "new3.$$$", "zpass.bak", &r), 0);
    EXPECT_EQ(read("ZPASS.IGU"), "converted");
    EXPECT_EQ(read("ZPASS.BAK"), "earlier");
    EXPECT_EQ(list(), (std::vector<std::string>{"SUB", "T.ITB", "T.bak", "ZPASS.BAK", "ZPASS.IGU", "linked", "new.$$$",
                                                "t.bak", "t.itb"}));
}

namespace {

// A replacement made as the callers make one: a temporary file beside the
// file `target` leads to, holding `text`.
std::string replacementFor(const char* target, const std::string& text) {
    std::string name;
    int handle = create_temporary_file(target, "ztmp", &name);
    if (handle < 0) return "";
    dos_write(handle, text.data(), text.size());
    dos_close(handle);
    return name;
}

} // namespace

// A target reached through a symbolic link (absolute, relative, or a chain
// of links): the file it leads to gets the new contents and its backup lies
// beside it, named for it; the link stays a link.
TEST_F(ReplaceFileTest, ASymbolicLinkStaysAndTheFileItLeadsToIsReplaced) {
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links; // link, what it points at
    } cases[] = {
        {"an absolute link", {{"words.dic", "ABSOLUTE"}}},
        {"a relative link", {{"words.dic", "real/notes.dic"}}},
        {"a chain of links", {{"words.dic", "real/hop.dic"}, {"real/hop.dic", "notes.dic"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(at("real"));
        std::filesystem::remove(at("words.dic"));
        write("real/notes.dic", "original");
        for (const auto& [link, to] : c.links)
            ASSERT_EQ(::symlink(to == "ABSOLUTE" ? at("real/notes.dic").c_str() : to.c_str(), at(link).c_str()), 0);
        const std::string replacement = replacementFor("words.dic", "edited");
        ASSERT_TRUE(std::filesystem::equivalent(std::filesystem::path(replacement).parent_path(), at("real")))
            << "made beside the file the link leads to: " << replacement;
        ReplaceResult r;
        ASSERT_EQ(replace_file("words.dic", replacement.c_str(), "words.dbk", &r), 0);
        EXPECT_TRUE(std::filesystem::is_symlink(at("words.dic")));
        EXPECT_EQ(read("words.dic"), "edited");
        EXPECT_EQ(read("real/notes.dic"), "edited");
        EXPECT_EQ(read("real/notes.dbk"), "original");
        EXPECT_TRUE(std::filesystem::equivalent(r.original, at("real/notes.dbk"))) << r.original;
        EXPECT_FALSE(exists("words.dbk"));
    }
}

// A file with several hard links is rewritten in place after its backup (a
// copy, not another link to it) is on the disk: every name shows the new
// contents and stays one file.  Without a backup name the copy is removed
// once the rewrite is done.
TEST_F(ReplaceFileTest, AFileWithSeveralHardLinksIsRewrittenInPlace) {
    for (const char* backup : {"t.bak", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(backup != nullptr ? backup : "no backup");
        for (const std::string& name : list()) std::filesystem::remove(at(name));
        write("t.itb", "original");
        ASSERT_EQ(::link(at("t.itb").c_str(), at("other.itb").c_str()), 0);
        const ino_t before = inode(at("t.itb"));
        const std::string replacement = replacementFor("t.itb", "rewritten");
        ReplaceResult r;
        ASSERT_EQ(replace_file("t.itb", replacement.c_str(), backup, &r), 0);
        EXPECT_TRUE(r.inPlace);
        EXPECT_EQ(read("t.itb"), "rewritten");
        EXPECT_EQ(read("other.itb"), "rewritten");
        EXPECT_EQ(inode(at("t.itb")), before);
        EXPECT_EQ(inode(at("other.itb")), before);
        std::vector<std::string> expected{"other.itb", "t.itb"};
        if (backup != nullptr) {
            EXPECT_EQ(read(backup), "original");
            EXPECT_NE(inode(at(backup)), before);
            expected.insert(expected.begin() + 1, backup);
        }
        EXPECT_EQ(list(), expected);
    }
}

// The replaced file keeps the target's mode; its group and others get no
// access that the replacement was not given (a password file made private
// stays private under the name of a wider earlier one).
TEST_F(ReplaceFileTest, TheTargetsModeIsKept) {
    const struct {
        unsigned target, replacement, kept;
    } cases[] = {
        {0640, 0600, 0600}, {0640, 0644, 0640}, {0444, 0644, 0444}, {0600, 0666, 0600}, {0660, 0664, 0660},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.target) + " " + std::to_string(c.replacement));
        write("t.itb", "original");
        ::chmod(at("t.itb").c_str(), c.target);
        write("new.$$$", "converted");
        ::chmod(at("new.$$$").c_str(), c.replacement);
        ASSERT_EQ(replace_file("t.itb", "new.$$$", nullptr, nullptr), 0);
        struct stat st {};
        ASSERT_EQ(::stat(at("t.itb").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.kept);
    }
}

// Owner and group: kept where the system allows (root rewriting a file of
// another user); a member of a group-shared file's group rewrites it in
// place, so its owner keeps it; a replacement that would lock the owner out
// is refused; one that others may read anyway goes ahead and says what it
// did not keep.  The writers other than root are spare users, in a child.
TEST_F(ReplaceFileTest, OwnerAndGroupAreKeptOrTheReplacementSaysSo) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to spare users";
    enum : unsigned { OWNER = 65533, WRITER = 65534 };
    const struct {
        const char* what;
        unsigned writer; // 0: root
        unsigned mode, owner, group;
        int status; // replaced: 10 + 1 owner lost + 2 group lost + 4 in place; else the step
        unsigned ownerAfter, groupAfter;
    } cases[] = {
        {"root edits a file of another user", 0, 0640, OWNER, OWNER, 10, OWNER, OWNER},
        {"a group member packs a group-shared file", WRITER, 0660, OWNER, WRITER, 14, OWNER, WRITER},
        {"a group member who may only read", WRITER, 0640, OWNER, WRITER, REPLACE_NOT_KEPT, OWNER, WRITER},
        {"a file everyone may read", WRITER, 0644, OWNER, OWNER, 13, WRITER, WRITER},
    };
    ASSERT_EQ(::chmod(at().c_str(), 0777), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(at("t.itb"));
        write("t.itb", "original");
        ASSERT_EQ(::chown(at("t.itb").c_str(), c.owner, c.group), 0);
        ASSERT_EQ(::chmod(at("t.itb").c_str(), c.mode), 0);
        FaultRun run = run_with_fault(Fault{}, [&c] {
            if (c.writer != 0 && (::setgroups(0, nullptr) != 0 || ::setgid(c.writer) != 0 || ::setuid(c.writer) != 0))
                return 99;
            const std::string replacement = replacementFor("t.itb", "rewritten");
            ReplaceResult r;
            if (replace_file("t.itb", replacement.c_str(), nullptr, &r) != 0) {
                dos_delete(replacement.c_str()); // as the callers do
                return static_cast<int>(r.step);
            }
            return 10 + (r.ownerNotKept ? 1 : 0) + (r.groupNotKept ? 2 : 0) + (r.inPlace ? 4 : 0);
        });
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(read("t.itb"), c.status == REPLACE_NOT_KEPT ? "original" : "rewritten");
        struct stat st {};
        ASSERT_EQ(::stat(at("t.itb").c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, c.ownerAfter);
        EXPECT_EQ(st.st_gid, c.groupAfter);
        EXPECT_EQ(st.st_mode & 0777, c.mode);
        EXPECT_EQ(list(), (std::vector<std::string>{"t.itb"})) << "no temporary file left";
    }
}
