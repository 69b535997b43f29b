// The built program: its start-up failures and statuses on standard
// output, and a save that is killed at any moment.
#include "lexkeep_fixture.h"

#include "program_run.h"

#include "table/table.h"
#include "util/bytes.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

class Program : public LexkeepTest {
protected:
    ProgramRun lexkeep(const std::vector<std::string>& args, const std::string& input = "q") {
        return run_program(KOVA_LEXKEEP, args, at(), input, captures_.file());
    }
    ScratchFolder captures_;
};

TEST_F(Program, StartUpFailuresPrintTheirLineAndEndWithStatusOne) {
    write("table.dic", std::string(reinterpret_cast<const char*>(read_file_bytes(at("lexkeep.edf")).data()), 1));
    std::vector<uint8_t> general = read_file_bytes(at("lexkeep.edf"));
    general[0] = 17; // a general data table, not a dictionary
    write_file_bytes(at("general.dic"), general);
    write("mydictio.dic", "another file");
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"-xfoo"}, "Can't open or create dictionary\n"},
        {{"table"}, "Invalid file type\nCan't open or create dictionary\n"},
        {{"general"}, "Invalid file type\nCan't open or create dictionary\n"},
        {{"mydictionary"}, "Invalid file name: mydictionary\nCan't open or create dictionary\n"},
        {{"-cmydictionary"}, "Invalid file name: -cmydictionary\nCan't open or create dictionary\n"},
        // A name without a base name would make a hidden ".dic".
        {{"-c"}, "Invalid file name: -c\nCan't open or create dictionary\n"},
        {{".dic"}, "Invalid file name: .dic\nCan't open or create dictionary\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        ProgramRun r = lexkeep(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.out);
    }
    EXPECT_EQ(read("mydictio.dic"), "another file") << "the file the cut name stands for is never touched";
    EXPECT_EQ(read_file_bytes(at("general.dic")), general);
    EXPECT_FALSE(exists(".dic"));
}

// A dictionary whose records are not the program's 64-byte record, or
// cannot be read (also one cut short, whose count runs past the file's
// end), is not opened: loaded without its records, it would be written back
// without them (or, with none loaded, deleted) at Quit.
TEST_F(Program, DictionariesWhoseRecordsCannotBeLoadedAreLeftAlone) {
    auto dictionary = [](std::vector<FixtureField> fields) {
        FixtureTable t;
        t.kindByte = TABLE_KIND_DICTIONARY;
        t.fields = std::move(fields);
        t.records.push_back(fixture_record(t, {{0}, {}, {'1'}, {4}, fixture_bytes("termtext")}));
        t.records.push_back(fixture_record(t, {{0}, {}, {'1'}, {2}, fixture_bytes("ab")}));
        return t;
    };
    const std::vector<FixtureField> layout = {
        {"#MARK", FIELD_LOGICAL, 1},  {"SPARE", FIELD_STRING, 9}, {"TAG", FIELD_STRING, 1},
        {"TERMLEN", FIELD_STRING, 1}, {"TEXT", FIELD_STRING, 52},
    };
    std::vector<FixtureField> unknownType = layout;
    unknownType[2].typeByte = 7; // a type the engine cannot read
    std::vector<FixtureField> longer = layout;
    longer[4].width = 100;
    std::vector<FixtureField> numeric = layout;
    numeric[1] = {"SPARE", FIELD_NUMBER, 8};
    numeric.insert(numeric.begin() + 2, {"PAD", FIELD_STRING, 1}); // 64 bytes, aligned past them when read
    std::vector<FixtureField> unreadable = layout;
    for (FixtureField& f : unreadable) f.readCodes = 0x8000; // no field the user 'A' may read
    const struct {
        const char* what;
        std::vector<FixtureField> fields;
        std::string out;
        uint32_t counted = 0; // a count past the file's end (0: the records written)
    } cases[] = {
        {"5 records counted, 2 in the file", layout, "Invalid file type\nCan't open or create dictionary\n", 5},
        {"2^31 - 1 records counted, 2 in the file", layout, "Invalid file type\nCan't open or create dictionary\n",
         0x7FFFFFFF},
        {"a field of an unknown type", unknownType, "Invalid file type\nCan't open or create dictionary\n"},
        {"records of 153 bytes", longer, "Invalid file type\nCan't open or create dictionary\n"},
        {"a number field", numeric, "Invalid file type\nCan't open or create dictionary\n"},
        {"no field readable", unreadable, "Can't open or create dictionary\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> file = fixture_table_bytes(dictionary(c.fields));
        if (c.counted != 0) put4(&file[10], c.counted);
        write_file_bytes(at("odd.dic"), file);
        ProgramRun r = lexkeep({"odd"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(read_file_bytes(at("odd.dic")), file);
        EXPECT_FALSE(exists("odd.dbk"));
    }
}

// A sparse file of a million zero records (a term length of 0 is no entry)
// is refused at its first record, not loaded as a million entries.
TEST_F(Program, ASparseFileOfZeroRecordsIsRefusedAtItsFirstRecord) {
    enum : uint32_t { RECORDS = 1u << 20, RECORD_BYTES = 64 };
    makeDictionaryRecords("sparse.dic", {std::vector<uint8_t>(RECORD_BYTES, 0)});
    std::vector<uint8_t> bytes = read_file_bytes(at("sparse.dic"));
    for (int i = 0; i < 4; ++i) bytes[10 + i] = static_cast<uint8_t>(RECORDS >> (8 * i)); // the record count
    write_file_bytes(at("sparse.dic"), bytes);
    std::filesystem::resize_file(at("sparse.dic"), bytes.size() + (RECORDS - 1) * uint64_t{RECORD_BYTES});
    ProgramRun r = lexkeep({"sparse"}, "q");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "sparse.dic: Damaged dictionary: record 1 has a term of 0 characters\n"
                     "Can't open or create dictionary\n");
    EXPECT_EQ(std::filesystem::file_size(at("sparse.dic")), bytes.size() + (RECORDS - 1) * uint64_t{RECORD_BYTES});
}

// A live record whose term length is outside 1..52 (a zero record of a
// sparse file, say) is damaged: the dictionary is refused, naming the
// record, and left byte for byte as it was.
TEST_F(Program, ARecordWithATermLengthOutsideTheRecordIsRefused) {
    for (uint8_t length : {0, 53, 255}) {
        SCOPED_TRACE(static_cast<int>(length));
        std::vector<uint8_t> damaged = entryRecord({"term", "definition"});
        damaged[11] = length;
        makeDictionaryRecords("odd.dic", {entryRecord({"first", "whole"}), damaged});
        const std::vector<uint8_t> file = read_file_bytes(at("odd.dic"));
        ProgramRun r = lexkeep({"odd"}, "cnew\rdefinition\r\x1bq");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "odd.dic: Damaged dictionary: record 2 has a term of " + std::to_string(length) +
                             " characters\nCan't open or create dictionary\n");
        EXPECT_EQ(read_file_bytes(at("odd.dic")), file);
        EXPECT_FALSE(exists("odd.dbk"));
    }
}

// Memory that runs out (a limit on the program's address space) is a
// message, never an abort: a Read stops and keeps what it read, which
// Quit saves; a dictionary too large to load is refused, left untouched.
TEST_F(Program, RunningOutOfMemoryIsAMessage) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs more address space than the limit gives";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the address sanitizer needs more address space than the limit gives";
#endif
#endif
    std::string lines;
    for (int i = 0; i < 1000000; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "term%07d : definition number %d\r\n", i, i);
        lines += line;
    }
    write("big.idf", lines);
    ProgramRun read = run_program_by_shell("ulimit -v 60000 && exec \"$0\" \"$@\"", KOVA_LEXKEEP, {"words"}, at(),
                                           "frbig\r\x1b\x1bq", captures_.file());
    EXPECT_EQ(read.status, 0) << read.err;
    EXPECT_NE(read.out.find("Not enough memory: the rest of the file is not read"), std::string::npos);
    const std::vector<Entry> saved = savedEntries("words.dic");
    ASSERT_GT(saved.size(), 1000u);
    ASSERT_LT(saved.size(), 1000000u);
    EXPECT_EQ(saved.front(), (Entry{"term0000000", "definition number 0"}));
    EXPECT_EQ(saved.back(), (Entry{"term" + std::string(7 - std::to_string(saved.size() - 1).size(), '0') +
                                       std::to_string(saved.size() - 1),
                                   "definition number " + std::to_string(saved.size() - 1)}));

    const std::vector<uint8_t> dictionary = read_file_bytes(at("words.dic"));
    ProgramRun load = run_program_by_shell("ulimit -v 30000 && exec \"$0\" \"$@\"", KOVA_LEXKEEP, {"words"}, at(), "q",
                                           captures_.file());
    EXPECT_EQ(load.status, 1);
    EXPECT_EQ(load.out, "words.dic: Not enough memory for the dictionary\nCan't open or create dictionary\n");
    EXPECT_EQ(read_file_bytes(at("words.dic")), dictionary);
}

// A name that two files answer to but for case (Twin.dic and twin.dic for
// TWIN) names no file the program may take, nor one it may make: nothing is
// opened and nothing is written, not even the copy of the template.
TEST_F(Program, ANameOfTwoCaseTwinsMakesNoDictionary) {
    makeDictionary("upper.dic", {{"upper", "first twin"}});
    makeDictionary("lower.dic", {{"lower", "second twin"}});
    std::filesystem::rename(at("upper.dic"), at("Twin.dic"));
    std::filesystem::rename(at("lower.dic"), at("twin.dic"));
    std::vector<uint8_t> upper = read_file_bytes(at("Twin.dic"));
    std::vector<uint8_t> lower = read_file_bytes(at("twin.dic"));
    ProgramRun r = lexkeep({"TWIN"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Can't open or create dictionary\n");
    EXPECT_EQ(list(), (std::vector<std::string>{"Twin.dic", "lexkeep.edf", "twin.dic"}));
    EXPECT_EQ(read_file_bytes(at("Twin.dic")), upper);
    EXPECT_EQ(read_file_bytes(at("twin.dic")), lower);
}

// The template is checked before anything is opened: one holding records
// (which would go into every saved dictionary) or of another kind or
// layout (which would make every Quit fail) is named as the wrong file.
TEST_F(Program, ATemplateThatIsNotAnEmptyDictionaryIsRefused) {
    makeDictionary("words.dic", {{"term", "definition"}});
    const std::vector<uint8_t> dictionary = read_file_bytes(at("words.dic"));
    const std::vector<uint8_t> empty = read_file_bytes(at("lexkeep.edf"));
    std::vector<uint8_t> general = empty;
    general[0] = 17; // a general data table
    makeDictionary("records.dic", {{"planted", "in every saved dictionary"}});
    const std::vector<uint8_t> withRecords = read_file_bytes(at("records.dic"));
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"a template with records", withRecords},
        {"a template of another kind", general},
        {"a template cut short", std::vector<uint8_t>(empty.begin(), empty.begin() + 10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_file_bytes(at("lexkeep.edf"), c.bytes);
        ProgramRun r = lexkeep({"words"}, "cnew\rdefinition\r\x1bq");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "Invalid file type: " + at("lexkeep.edf") + "\n");
        EXPECT_EQ(read_file_bytes(at("words.dic")), dictionary);
        EXPECT_FALSE(exists("words.dbk"));
    }
}

// The template is needed even for an existing dictionary; here it is
// neither in the current folder, nor on PATH, nor beside the program.
TEST_F(Program, WithoutTheTemplateNothingIsOpened) {
    makeDictionary("words.dic", {{"term", "definition"}});
    mkdir("bin");
    std::filesystem::copy_file(KOVA_LEXKEEP, at("bin/lexkeep"));
    std::filesystem::remove(at("lexkeep.edf"));
    ProgramRun r = run_program(at("bin/lexkeep"), {"words"}, at(), "q", captures_.file());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Can't find lexkeep.edf on the search path\n");
    EXPECT_EQ(savedEntries("words.dic"), (std::vector<Entry>{{"term", "definition"}}));
}

TEST_F(Program, NamesGetTheirExtensionAndAnEmptyNewDictionaryLeavesNoFile) {
    EXPECT_EQ(lexkeep({}, "cterm\rdefinition\r\x1bq").status, 0);
    EXPECT_EQ(savedEntries("wordlst.dic"), (std::vector<Entry>{{"term", "definition"}}));
    EXPECT_EQ(lexkeep({"-cNotes"}, "cnote\rtext\r\x1bq").status, 0);
    EXPECT_EQ(savedEntries("Notes.dic"), (std::vector<Entry>{{"note", "text"}}));
    EXPECT_EQ(lexkeep({"empty"}).status, 0);
    EXPECT_FALSE(exists("empty.dic"));
}

// A disk that fills up while the records of a dictionary larger than the
// engine's record window are written (a file-size limit): the save is
// reported and ends nothing abnormally, the dictionary stays as it was and
// no partial temporary file is left to keep the disk full.
TEST_F(Program, AFullDiskDuringTheSaveOfALargeDictionaryIsReported) {
    std::vector<Entry> entries;
    for (int i = 0; i < 10000; ++i) entries.push_back({"term " + std::to_string(i), "definition " + std::to_string(i)});
    makeDictionary("words.dic", entries);
    const std::vector<uint8_t> before = read_file_bytes(at("words.dic"));
    ProgramRun r = run_program_by_shell("ulimit -f 400 && exec \"$0\" \"$@\"", KOVA_LEXKEEP, {"words"}, at(),
                                        "cnew term\rits definition\r\x1bqxqy", captures_.file());
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.out.find("Dictionary not saved: the disk is full"), std::string::npos);
    EXPECT_EQ(read_file_bytes(at("words.dic")), before);
    EXPECT_EQ(list(), (std::vector<std::string>{"lexkeep.edf", "words.dic"}));
}

// A program started on a dictionary, its keys fed when the test says:
// started once it has drawn its first screen (the dictionary is then held).
class RunningLexkeep {
public:
    RunningLexkeep(const std::string& dir, const std::vector<std::string>& args) {
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) throw std::runtime_error("pipe failed");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(toChild[0], 0);
            dup2(fromChild[1], 1);
            for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) close(fd);
            if (chdir(dir.c_str()) != 0) _exit(127);
            std::vector<char*> argv{const_cast<char*>(KOVA_LEXKEEP)};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(KOVA_LEXKEEP, argv.data());
            _exit(127);
        }
        close(toChild[0]);
        close(fromChild[1]);
        keys_ = toChild[1];
        screen_ = fromChild[0];
        char first;
        started_ = ::read(screen_, &first, 1) == 1;
    }
    ~RunningLexkeep() {
        if (keys_ >= 0) finish("");
    }
    bool started() const { return started_; }

    // Types the keys, then reads the screen until it shows `text`: the
    // keys before it are then taken.  False when the program ended first.
    bool typeUntilShown(const std::string& keys, const std::string& text) {
        if (::write(keys_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) return false;
        char block[4096];
        for (ssize_t n; (n = ::read(screen_, block, sizeof block)) > 0;) {
            screenSeen_.append(block, static_cast<size_t>(n));
            if (screenSeen_.find(text) != std::string::npos) return true;
        }
        return false;
    }
    void signal(int sig) { kill(pid_, sig); }

    // Feeds the keys, ends the input and waits for the exit status.
    int finish(const std::string& keys) {
        std::signal(SIGPIPE, SIG_IGN);
        if (!keys.empty()) (void)::write(keys_, keys.data(), keys.size());
        close(keys_);
        keys_ = -1;
        char drain[4096];
        while (::read(screen_, drain, sizeof drain) > 0) {}
        close(screen_);
        int status = 0;
        waitpid(pid_, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int keys_ = -1;
    int screen_ = -1;
    bool started_ = false;
    std::string screenSeen_;
};

// While one program edits a dictionary, a second one on it, by any name
// that reaches the file, cannot open it, and writes and makes nothing: the
// first one's Quit would otherwise overwrite what the second saved.  Other
// readers of the file are not held up.  Once the first has quit, the
// dictionary opens again, with its changes.
TEST_F(Program, ADictionaryInUseIsNotOpenedByASecondProgram) {
    makeDictionary("words.dic", {{"term", "definition"}});
    std::filesystem::create_hard_link(at("words.dic"), at("linked.dic"));
    RunningLexkeep first(at(), {"words"});
    ASSERT_TRUE(first.started());
    const std::vector<std::string> folder = list();
    const std::vector<uint8_t> bytes = read_file_bytes(at("words.dic"));
    for (const char* name : {"words", "WORDS.DIC", "-cWords", "./Words.Dic", "linked"}) {
        SCOPED_TRACE(name);
        ProgramRun second = lexkeep({name}, "cother\rsecond copy\r\x1bq");
        EXPECT_EQ(second.status, 1);
        // The line before the refusal says why: the file is fine, only held.
        EXPECT_NE(second.out.find(": the dictionary is in use by another program\nCan't open or create dictionary\n"),
                  std::string::npos)
            << second.out;
        EXPECT_EQ(list(), folder);
        EXPECT_EQ(read_file_bytes(at("words.dic")), bytes);
    }
    ProgramRun dump = run_program(KOVA_KOVADUMP, {"words.dic"}, at(), "", captures_.file());
    EXPECT_EQ(dump.status, 0);
    EXPECT_NE(dump.out.find("1 record of 64 bytes"), std::string::npos) << dump.out;

    EXPECT_EQ(first.finish("cnew\rfirst copy\r\x1bq"), 0);
    EXPECT_EQ(savedEntries("words.dic"), (std::vector<Entry>{{"new", "first copy"}, {"term", "definition"}}));
    ProgramRun again = lexkeep({"WORDS"}, "q");
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.out.find("Can't open"), std::string::npos);
}

// A closed terminal window or a shutdown (SIGHUP, SIGTERM, SIGQUIT) while
// the editor waits for a key saves the entries as Quit does and ends with
// status 1.
TEST_F(Program, AnEndingSignalWhileIdleSavesTheEntries) {
    for (int sig : {SIGHUP, SIGTERM, SIGQUIT}) {
        SCOPED_TRACE(sig);
        std::filesystem::remove(at("words.dbk"));
        makeDictionary("words.dic", {{"term", "definition"}});
        RunningLexkeep editor(at(), {"words"});
        ASSERT_TRUE(editor.started());
        ASSERT_TRUE(editor.typeUntilShown("cnew\rheld at the signal\r\x1b", "held at the signal"));
        editor.signal(sig);
        EXPECT_EQ(editor.finish(""), 1);
        EXPECT_EQ(savedEntries("words.dic"),
                  (std::vector<Entry>{{"new", "held at the signal"}, {"term", "definition"}}));
        EXPECT_EQ(savedEntries("words.dbk"), (std::vector<Entry>{{"term", "definition"}}));
        EXPECT_EQ(list(), (std::vector<std::string>{"lexkeep.edf", "words.dbk", "words.dic"}));
    }
}

// Where that save fails (here the backup's name is a folder), the entries
// go to a recovery definition file beside the dictionary, and the next
// start names it.
TEST_F(Program, AFailedSaveAtASignalLeavesARecoveryFileTheNextStartNames) {
    makeDictionary("words.dic", {{"term", "definition"}});
    const std::vector<uint8_t> before = read_file_bytes(at("words.dic"));
    mkdir("words.dbk");
    {
        RunningLexkeep editor(at(), {"words"});
        ASSERT_TRUE(editor.started());
        ASSERT_TRUE(editor.typeUntilShown("cnew\rheld at the signal\r\x1b", "held at the signal"));
        editor.signal(SIGHUP);
        EXPECT_EQ(editor.finish(""), 1);
    }
    EXPECT_EQ(read_file_bytes(at("words.dic")), before);
    EXPECT_EQ(read("words.rcv"), "new                              : held at the signal\r\n"
                                 "term                             : definition\r\n");
    ProgramRun next = lexkeep({"words"}, "q");
    EXPECT_NE(next.out.find("Entries an earlier run could not save: words.rcv"), std::string::npos);
}

// Killed at any moment of a save, the dictionary's name holds the old or
// the new dictionary, complete.
TEST_F(Program, AKilledSaveLeavesTheOldOrTheNewDictionary) {
    std::vector<Entry> entries;
    for (int i = 0; i < 40000; ++i) entries.push_back({"term " + std::to_string(i), "definition " + std::to_string(i)});
    makeDictionary("words.dic", entries);
    std::vector<uint8_t> original = read_file_bytes(at("words.dic"));
    std::mt19937 random(3);
    for (int round = 0; round < 12; ++round) {
        write_file_bytes(at("words.dic"), original);
        int toChild[2];
        ASSERT_EQ(pipe(toChild), 0);
        pid_t pid = fork();
        if (pid == 0) {
            dup2(toChild[0], 0);
            close(toChild[1]);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execl(KOVA_LEXKEEP, KOVA_LEXKEEP, "words", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(toChild[0]);
        const std::string keys = "cnew term\ranother definition\r\x1bq";
        ASSERT_EQ(::write(toChild[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 120000));
        kill(pid, round % 2 == 0 ? SIGKILL : SIGTERM);
        close(toChild[1]);
        waitpid(pid, nullptr, 0);
        std::vector<Entry> saved = savedEntries("words.dic");
        if (read_file_bytes(at("words.dic")) != original) {
            ASSERT_EQ(saved.size(), entries.size() + 1) << "round " << round;
        }
        for (const std::string& name : list())
            if (name != "words.dic" && name != "words.dbk" && name != "lexkeep.edf")
                std::filesystem::remove(at(name)); // a temporary file of the killed save
    }
}

} // namespace
