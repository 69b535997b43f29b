// The converter's driver: usage, expansion, examination by the first byte,
// the order of conversions, replacement with backups, statuses, interrupt.
#include "icf_fixture.h"
#include "ptoz_harness.h"
#include "table_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

TEST(Driver, NoArgumentPrintsUsageWithStatusZero) {
    ScratchFolder dir;
    RunResult r = run_ptoz(dir.path(), {});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Usage: ptoz filelist\n"
                     "\tAcceptable file types are:\n"
                     "\t\tContext file\t\t(.ICF)\n"
                     "\t\tReport Template file\t(.TPL)\n"
                     "\t\tData file\t\t(.ITB)\n"
                     "\t\tPassword file\t\t(.IGU)\n"
                     "\n"
                     "\tfilelist may contain DOS wildcard characters\n"
                     "\n");
}

TEST(Driver, MissingFileIsReportedButNotCounted) {
    ScratchFolder dir;
    RunResult r = run_ptoz(dir.path(), {"X.ICF", "*.ITB"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "ptoz: can't find file X.ICF\nptoz: can't find file *.ITB\n");
}

// The first byte decides; its high bit is ignored; the extension plays no
// part.  An empty file has no kind at all.
TEST(Driver, ExaminesFilesByTheirFirstByte) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool accepted;
    } cases[] = {
        {"context file with the high bit", {0x84, 0, 0}, true},
        {"report template", {0x06, 0, 0}, true},
        {"kind 2", {0x02, 0, 0}, false},
        {"kind 5", {0x05}, false},
        {"kind 0", {0x00}, false},
        {"current table kind 17", {0x11, 0}, false},
        {"kind 127", {0xFF}, false},
        {"empty file", {}, false},
    };
    for (const Case& c : cases) {
        ScratchFolder dir;
        write_file_bytes(dir.file("F.TXT"), c.bytes);
        RunResult r = run_ptoz(dir.path(), {"F.TXT"});
        EXPECT_EQ(r.status, 1) << c.what;
        if (c.accepted) {
            EXPECT_EQ(r.err.rfind("ptoz: converting file F.TXT - ", 0), 0u) << c.what << r.err;
        } else {
            EXPECT_EQ(r.err, "ptoz: invalid file type - F.TXT\n") << c.what;
            EXPECT_EQ(read_file_bytes(dir.file("F.TXT")), c.bytes) << c.what;
        }
    }
}

TEST(Driver, ConvertsATableFoundUnderAnyExtensionAndKeepsABackup) {
    ScratchFolder dir;
    OldFixtureTable t = sample_table();
    t.kindByte = 0x81; // high bit: customized security
    t.security = 0x0102;
    std::vector<uint8_t> original = old_fixture_bytes(t);
    write_file_bytes(dir.file("DATA.XYZ"), original);
    RunResult r = run_ptoz(dir.path(), {"DATA.XYZ"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "ptoz: converting file DATA.XYZ - conversion complete\n");
    EXPECT_EQ(kind_byte_of(dir.file("DATA.XYZ")), 0x91);
    EXPECT_EQ(read_file_bytes(dir.file("DATA.bak")), original);
    EXPECT_EQ(directory_names(dir.path()), (std::vector<std::string>{"DATA.XYZ", "DATA.bak"}));
}

TEST(Driver, MatchesOfOneArgumentAreConvertedInReverseOrder) {
    ScratchFolder dir;
    for (const char* name : {"T2.ITB", "T1.ITB", "T3.ITB"}) write_old_fixture(dir.file(name), sample_table());
    write_old_fixture(dir.file("A.ITB"), sample_table());
    RunResult r = run_ptoz(dir.path(), {"A.ITB", "T?.ITB"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "ptoz: converting file A.ITB - conversion complete\n"
                     "ptoz: converting file T3.ITB - conversion complete\n"
                     "ptoz: converting file T2.ITB - conversion complete\n"
                     "ptoz: converting file T1.ITB - conversion complete\n");
}

TEST(Driver, ConvertsTablesInADirectoryNamedWithEitherSeparator) {
    for (std::string sep : {"\\", "/"}) {
        ScratchFolder dir;
        fs::create_directory(dir.path() / "SUB");
        std::vector<uint8_t> original = old_fixture_bytes(sample_table());
        write_file_bytes(dir.file("SUB/T1.ITB"), original);
        write_file_bytes(dir.file("SUB/T2.ITB"), original);
        write_file_bytes(dir.file("SUB/NOTE.TXT"), {0x01});
        RunResult r = run_ptoz(dir.path(), {"SUB" + sep + "*.ITB"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "ptoz: converting file SUB" + sep +
                             "T2.ITB - conversion complete\n"
                             "ptoz: converting file SUB" +
                             sep + "T1.ITB - conversion complete\n");
        for (const char* name : {"SUB/T1", "SUB/T2"}) {
            EXPECT_EQ(kind_byte_of(dir.file(std::string(name) + ".ITB")), 17) << name;
            EXPECT_EQ(read_file_bytes(dir.file(std::string(name) + ".bak")), original) << name;
        }
        // The temporary file lived in the current directory and is gone.
        EXPECT_EQ(directory_names(dir.path()), std::vector<std::string>{"SUB"});
    }
}

TEST(Driver, AnOlderBackupIsReplaced) {
    ScratchFolder dir;
    std::vector<uint8_t> original = old_fixture_bytes(sample_table());
    write_file_bytes(dir.file("T.ITB"), original);
    write_file_bytes(dir.file("T.bak"), {'o', 'l', 'd'});
    RunResult r = run_ptoz(dir.path(), {"T.ITB"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file_bytes(dir.file("T.bak")), original);
}

TEST(Driver, AFailingEntryDoesNotStopTheRun) {
    ScratchFolder dir;
    write_old_fixture(dir.file("A.ITB"), sample_table());
    std::vector<uint8_t> broken = old_fixture_bytes(sample_table());
    broken.resize(100); // header cut short
    write_file_bytes(dir.file("B.ITB"), broken);
    write_old_fixture(dir.file("C.ITB"), sample_table());
    RunResult r = run_ptoz(dir.path(), {"A.ITB", "B.ITB", "C.ITB"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ptoz: converting file A.ITB - conversion complete\n"
                     "ptoz: converting file B.ITB - convitb: cannot open input file B.ITB\n"
                     "ptoz: unable to convert file - B.ITB\n"
                     "ptoz: converting file C.ITB - conversion complete\n");
    EXPECT_EQ(kind_byte_of(dir.file("A.ITB")), 17);
    EXPECT_EQ(read_file_bytes(dir.file("B.ITB")), broken);
    EXPECT_FALSE(file_exists(dir.file("B.bak")));
    EXPECT_EQ(kind_byte_of(dir.file("C.ITB")), 17);
}

// When the source cannot take its backup name, the converted file stays
// under its temporary name and the source is left alone.  Each conversion
// has a temporary file of its own, so the file a message names is still
// there after the next conversion.
TEST(Driver, FailedBackupStopsBeforeTheSecondMove) {
    ScratchFolder dir;
    std::vector<uint8_t> original = old_fixture_bytes(sample_table());
    for (const char* name : {"A.ITB", "B.ITB"}) write_file_bytes(dir.file(name), original);
    for (const char* name : {"A.bak", "B.bak"}) fs::create_directories(dir.path() / name / "inside");
    RunResult r = run_ptoz(dir.path(), {"A.ITB", "B.ITB"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ptoz: converting file A.ITB - ptoz: cannot rename A.ITB to A.bak; "
                     "A.ITB is unchanged and the converted file is ztmp_tmp.$$$\n"
                     "ptoz: unable to convert file - A.ITB\n"
                     "ptoz: converting file B.ITB - ptoz: cannot rename B.ITB to B.bak; "
                     "B.ITB is unchanged and the converted file is ztmp_001.$$$\n"
                     "ptoz: unable to convert file - B.ITB\n");
    EXPECT_EQ(read_file_bytes(dir.file("A.ITB")), original);
    EXPECT_EQ(read_file_bytes(dir.file("B.ITB")), original);
    EXPECT_EQ(kind_byte_of(dir.file("ztmp_tmp.$$$")), 17);
    EXPECT_EQ(kind_byte_of(dir.file("ztmp_001.$$$")), 17);
    EXPECT_EQ(directory_names(dir.path()),
              (std::vector<std::string>{"A.ITB", "A.bak", "B.ITB", "B.bak", "ztmp_001.$$$", "ztmp_tmp.$$$"}));
}

// A source with the extension "bak" would be its own backup.
TEST(Driver, SourceNamedLikeItsBackupIsNotReplaced) {
    ScratchFolder dir;
    std::vector<uint8_t> original = old_fixture_bytes(sample_table());
    write_file_bytes(dir.file("T.bak"), original);
    RunResult r = run_ptoz(dir.path(), {"T.bak"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(read_file_bytes(dir.file("T.bak")), original);
    EXPECT_NE(r.err.find("the converted file is ztmp_tmp.$$$"), std::string::npos) << r.err;
}

// A name the name builder would cut is refused and left alone, and so is
// the file the cut name would stand for: a name longer than an entry holds,
// a directory longer than 66 characters, a base name or an extension longer
// than 8.3, an empty extension.
TEST(Driver, NameThatWouldBeCutIsRefused) {
    const std::string deep(75, 'd');
    const std::string dir66(66, 'e');
    const std::string dir70 = dir66 + "eeee";
    struct Case {
        const char* what;
        std::string file;  // the file the argument names
        std::string decoy; // the file a cut name would stand for
        std::string argument;
    } cases[] = {
        {"name of 81 characters", deep + "/T.ITB", "", deep + "/*.ITB"},
        {"directory of 70 characters", dir70 + "/T.ITB", dir66 + "/T.ITB", dir70 + "/T.ITB"},
        {"base name of 9 characters", "customers.itb", "customer.itb", "customers.itb"},
        {"extension of 7 characters", "T.ITB.OLD", "T.ITB", "T.ITB.OLD"},
        {"name ending in a dot", "T.", "T.itb", "T."},
    };
    for (const Case& c : cases) {
        ScratchFolder dir;
        std::vector<uint8_t> original = old_fixture_bytes(sample_table());
        for (const std::string& name : {c.file, c.decoy}) {
            if (name.empty()) continue;
            fs::create_directories((dir.path() / name).parent_path());
            write_file_bytes(dir.file(name), original);
        }
        const std::vector<std::string> before = directory_names(dir.path());
        RunResult r = run_ptoz(dir.path(), {c.argument});
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.err, "ptoz: cannot open " + c.file + "\n") << c.what;
        EXPECT_EQ(read_file_bytes(dir.file(c.file)), original) << c.what;
        if (!c.decoy.empty()) {
            EXPECT_EQ(read_file_bytes(dir.file(c.decoy)), original) << c.what;
        }
        EXPECT_EQ(directory_names(dir.path()), before) << c.what;
    }
}

// A file under the fixed temporary name is converted like any other: the
// conversion's own temporary file is a new one.
TEST(Driver, FileUnderTheTemporaryNameIsConvertedThroughAnotherOne) {
    ScratchFolder dir;
    std::vector<uint8_t> original = old_fixture_bytes(sample_table());
    write_file_bytes(dir.file("ztmp_tmp.$$$"), original);
    RunResult r = run_ptoz(dir.path(), {"ZTMP_TMP.$$$"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "ptoz: converting file ztmp_tmp.$$$ - conversion complete\n");
    EXPECT_EQ(kind_byte_of(dir.file("ztmp_tmp.$$$")), 17);
    EXPECT_EQ(read_file_bytes(dir.file("ztmp_tmp.bak")), original);
    EXPECT_EQ(directory_names(dir.path()), (std::vector<std::string>{"ztmp_tmp.$$$", "ztmp_tmp.bak"}));
}

// Tables whose names differ only in case, each with its own records: a
// name without wildcards reaches the one it spells, or the only one it
// matches; matching several and spelling none, it is refused.  Wildcards
// reach every twin, each converted under its own spelling with its own
// backup.  No operation reaches one twin through another's name, and no
// temporary file is left.
TEST(Driver, TablesThatDifferOnlyInCaseAreNeverMixedUp) {
    auto table = [](int records) {
        OldFixtureTable t = sample_table();
        t.records.clear();
        for (int n = 0; n < records; ++n)
            t.records.push_back(old_fixture_record(t, {{0}, {'R', static_cast<uint8_t>('0' + n % 10)}, {0x80}}));
        return old_fixture_bytes(t);
    };
    const std::vector<uint8_t> fifty = table(50), many = table(190), few = table(3);
    struct Twin {
        const char* name;
        const std::vector<uint8_t>* bytes;
        size_t records;
    };
    const Twin t50 = {"T.ITB", &fifty, 50}, t190 = {"t.itb", &many, 190}, t3 = {"T.itb", &few, 3};
    struct Case {
        std::vector<Twin> files;
        const char* argument;
        std::vector<std::string> converted; // in the order converted
        std::string err;                    // when none is converted
    };
    const Case cases[] = {
        {{t50, t190}, "T.ITB", {"T.ITB"}, ""},
        {{t50, t190}, "t.itb", {"t.itb"}, ""},
        {{t50}, "t.itb", {"T.ITB"}, ""},
        {{t50, t190}, "*.ITB", {"t.itb", "T.ITB"}, ""},
        {{t50, t190}, "?.itb", {"t.itb", "T.ITB"}, ""},
        {{t190, t3},
         "T.ITB",
         {},
         "ptoz: T.ITB is ambiguous: it names T.itb, t.itb, which differ only in letter case\n"},
        {{t190, t3},
         "t.ITB",
         {},
         "ptoz: t.ITB is ambiguous: it names T.itb, t.itb, which differ only in letter case\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        ScratchFolder dir;
        for (const Twin& twin : c.files) write_file_bytes(dir.file(twin.name), *twin.bytes);
        RunResult r = run_ptoz(dir.path(), {c.argument});
        std::string err = c.err;
        std::vector<std::string> names;
        for (const std::string& name : c.converted) err += "ptoz: converting file " + name + " - conversion complete\n";
        EXPECT_EQ(r.err, err);
        EXPECT_EQ(r.status, c.converted.empty() ? 1 : 0);
        for (const Twin& twin : c.files) {
            const std::string name = twin.name;
            const std::string backup = name.substr(0, 1) + ".bak";
            names.push_back(name);
            if (std::find(c.converted.begin(), c.converted.end(), name) == c.converted.end()) {
                EXPECT_EQ(read_file_bytes(dir.file(name)), *twin.bytes) << name;
                continue;
            }
            names.push_back(backup);
            EXPECT_EQ(read_fixture_table(dir.file(name)).records.size(), twin.records) << name;
            EXPECT_EQ(read_file_bytes(dir.file(backup)), *twin.bytes) << name;
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(directory_names(dir.path()), names);
    }
}

// A file named twice, by two arguments, overlapping wildcards, two
// spellings or a second link, is converted once: a second conversion would
// take the converted file for the older one and replace the backup of its
// older form.  A second link is another name, and a line says which file
// it is.  Context files and templates alike.
TEST(Driver, FileNamedTwiceIsConvertedOnce) {
    struct Case {
        const char* what;
        std::vector<uint8_t> (*bytes)();
        const char* file;
        const char* link; // a second link to the file, or null
        std::vector<std::string> args;
        int kind; // written kind byte
        const char* err;
    };
    const char* const linkSaid = "ptoz: L.ICF is the same file as R.ICF: converted once\n"
                                 "ptoz: converting file R.ICF - conversion complete\n";
    const Case cases[] = {
        {"table, two spellings",
         [] { return old_fixture_bytes(sample_table()); },
         "T.ITB",
         nullptr,
         {"T.ITB", "t.itb"},
         17,
         "ptoz: converting file T.ITB - conversion complete\n"},
        {"context file, twice",
         [] { return icf_old_context(IcfBytes{}).data; },
         "R.ICF",
         nullptr,
         {"R.ICF", "R.ICF"},
         20,
         "ptoz: converting file R.ICF - conversion complete\n"},
        {"context file, overlapping wildcards",
         [] { return icf_old_context(IcfBytes{}).data; },
         "R.ICF",
         nullptr,
         {"*.ICF", "R*.*"},
         20,
         "ptoz: converting file R.ICF - conversion complete\n"},
        {"context file and a link to it",
         [] { return icf_old_context(IcfBytes{}).data; },
         "R.ICF",
         "L.ICF",
         {"R.ICF", "L.ICF"},
         20,
         linkSaid},
        {"context file and a link to it, by a wildcard",
         [] { return icf_old_context(IcfBytes{}).data; },
         "R.ICF",
         "L.ICF",
         {"*.icf"},
         20,
         linkSaid},
    };
    for (const Case& c : cases) {
        ScratchFolder dir;
        const std::vector<uint8_t> original = c.bytes();
        write_file_bytes(dir.file(c.file), original);
        if (c.link != nullptr) fs::create_hard_link(dir.file(c.file), dir.file(c.link));
        RunResult r = run_ptoz(dir.path(), c.args);
        EXPECT_EQ(r.status, 0) << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
        std::string backup = std::string(c.file).substr(0, 1) + ".bak";
        EXPECT_EQ(read_file_bytes(dir.file(backup)), original) << c.what;
        EXPECT_EQ(read_file_bytes(dir.file(c.file)).at(0), c.kind) << c.what;
    }
}

// Waits until the pipe read at `fd` is full up to its last page: its writer
// then waits in a write.
bool pipe_fills(int fd) {
    const int capacity = fcntl(fd, F_GETPIPE_SZ);
    for (int i = 0; i < 1500; ++i) {
        int held = 0;
        if (ioctl(fd, FIONREAD, &held) != 0) return false;
        if (held >= capacity - 4096) return true;
        usleep(10000);
    }
    return false;
}

// The interrupt ends the run with status 1 and leaves the files alone, for
// the user-interrupt and the termination signal alike.  Standard error is a
// pipe nobody reads, so the run stops in a write and the signal finds it
// there for certain.
TEST(Driver, InterruptPrintsItsMessageAndEndsWithStatusOne) {
    for (int signal : {SIGINT, SIGTERM}) {
        ScratchFolder dir;
        std::vector<uint8_t> original = old_fixture_bytes(sample_table());
        write_file_bytes(dir.file("T.ITB"), original);
        std::vector<std::string> args = {"T.ITB"};
        for (int i = 0; i < 4000; ++i) args.push_back("missing" + std::to_string(i));

        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (chdir(dir.path().c_str()) != 0) _exit(127);
            dup2(fds[1], 2);
            close(fds[0]);
            close(fds[1]);
            std::vector<char*> argv{const_cast<char*>(PTOZ_PROGRAM)};
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(PTOZ_PROGRAM, argv.data());
            _exit(127);
        }
        close(fds[1]);
        ASSERT_TRUE(pipe_fills(fds[0])) << "the messages did not fill the pipe";
        kill(pid, signal);
        std::string err;
        char buf[4096];
        for (long n; (n = read(fds[0], buf, sizeof buf)) > 0;) err.append(buf, static_cast<size_t>(n));
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << signal;
        EXPECT_EQ(WEXITSTATUS(status), 1) << signal;
        ASSERT_GE(err.size(), 11u);
        EXPECT_EQ(err.substr(err.size() - 11), "INTERRUPT!\n") << signal;
        EXPECT_EQ(err.find("converting"), std::string::npos) << signal;
        EXPECT_EQ(read_file_bytes(dir.file("T.ITB")), original) << signal;
        EXPECT_EQ(directory_names(dir.path()), std::vector<std::string>{"T.ITB"}) << signal;
    }
}

} // namespace

namespace {

// A table reached through a symbolic link: the table it leads to is
// converted and backed up beside it, and the link stays a link.
TEST(Driver, ALinkedTableIsConvertedWhereTheLinkLeads) {
    ScratchFolder dir;
    fs::create_directory(dir.file("real"));
    write_old_fixture(dir.file("real/T.ITB"), sample_table());
    const std::vector<uint8_t> original = read_file_bytes(dir.file("real/T.ITB"));
    fs::create_symlink("real/T.ITB", dir.file("T.ITB"));
    RunResult r = run_ptoz(dir.path(), {"T.ITB"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(dir.file("T.ITB")));
    EXPECT_EQ(read_fixture_table(dir.file("real/T.ITB")).kindByte, 17);
    EXPECT_EQ(read_file_bytes(dir.file("real/T.bak")), original);
    EXPECT_FALSE(fs::exists(dir.file("T.bak")));
}

} // namespace

namespace {

// File names in ptoz's messages come from the command line and from the
// folder: on a terminal their control characters are shown visibly.
TEST(Driver, FileNamesNeverDriveTheTerminal) {
    ScratchFolder dir;
    write_old_fixture(dir.file("E\x1b[2J.ITB"), sample_table());
    ProgramRun run = run_program_on_terminal(PTOZ_PROGRAM, {"E\x1b[2J.ITB", "N\x1b]2;x\x07.ITB"}, dir.file());
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find('\x07'), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("ptoz: can't find file N^[]2;x^G.ITB"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("ptoz: converting file E^[[2J.ITB - conversion complete"), std::string::npos) << run.out;
    EXPECT_TRUE(std::filesystem::exists(dir.file("E\x1b[2J.bak")));
}

} // namespace
