// The save at Quit and the definition-file Write under every fault of the
// system calls at every call, and ended at each call: the dictionary (or
// the definition file) is whole afterwards, the previous one under its own
// name or its backup name, and a failure is shown; a failed save goes back
// to the menu with every entry, and the next Quit saves them.
#include "fault_sweep.h"
#include "lexkeep_fixture.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>

namespace {

std::vector<Entry> sorted(std::vector<Entry> entries) {
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.term + '\0' + a.definition < b.term + '\0' + b.definition;
    });
    return entries;
}

// The entries of a dictionary file, sorted; empty when there is no whole
// file of that name.
std::vector<Entry> entries_here(const std::string& name, bool* whole) {
    *whole = false;
    if (!file_exists(name)) return {};
    try {
        std::vector<Entry> entries = sorted(entriesInFile(name));
        *whole = true;
        return entries;
    } catch (const std::exception&) {
        return {};
    }
}

std::vector<Entry> glossary() {
    std::vector<Entry> entries;
    for (int i = 0; i < 30; ++i) entries.push_back({"term " + std::to_string(i), "definition " + std::to_string(i)});
    return entries;
}

// Keys of a run, then, when the program waits once more (only a failed
// save brings it back to the menu), its message on standard error for the
// check, and Quit again: the fault was one call, so this save goes through.
Session& quit_again_after_a_failure(Session& s) {
    return s.then([] {
        std::fprintf(stderr, "after the failed Quit: %s\n", message().c_str());
        vterm_feed_keys("q");
    });
}

const char UNWRITABLE[] = "Dictionary not saved: its file cannot be written";

class LexkeepFaults : public LexkeepTest {
protected:
    void expect_every_fault_and_crash(const ReplaceCase& c) {
        int runs = 0;
        EXPECT_EQ(sweep_faults(c, &runs), std::vector<std::string>{});
        EXPECT_GT(runs, 10);
        EXPECT_EQ(sweep_crashes(c), std::vector<std::string>{});
    }
    void prepare_folder() {
        std::filesystem::copy_file(KOVA_TEMPLATE, "lexkeep.edf");
        makeDictionaryRecords("words.dic", records());
    }
    static std::vector<std::vector<uint8_t>> records() {
        std::vector<std::vector<uint8_t>> r;
        for (const Entry& e : glossary()) r.push_back(entryRecord(e));
        return r;
    }
};

// Also for a dictionary with a second hard link, which the save rewrites
// in place after its backup: both names stay one file, and where the
// rewrite stopped halfway the backup holds the old dictionary.
TEST_F(LexkeepFaults, SaveAtQuitKeepsTheOldOrTheNewDictionary) {
    const std::vector<Entry> before = sorted(glossary());
    std::vector<Entry> after = glossary();
    after.push_back({"new term", "made before the save"});
    after = sorted(after);
    for (bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "a second hard link" : "one name");
        ReplaceCase c;
        c.setup = [this, linked] {
            prepare_folder();
            if (linked) std::filesystem::create_hard_link("words.dic", "linked.dic");
        };
        c.body = [this] {
            Session s;
            s.keys("cnew term" + ENTER + "made before the save" + ENTER + ESC + "q");
            return run({"words"}, quit_again_after_a_failure(s));
        };
        c.check = [&, linked](const FaultRun& run, const Fault& fault) -> std::string {
            bool whole = false;
            const std::vector<Entry> now = entries_here("words.dic", &whole);
            bool backupWhole = false;
            const std::vector<Entry> backup = entries_here("words.dbk", &backupWhole);
            const bool backedUp = backupWhole && backup == before;
            if (linked && !std::filesystem::equivalent("words.dic", "linked.dic")) return "the links are split";
            if (!whole || (now != before && now != after)) {
                if (linked && fault.action == FaultAction::Crash && backedUp) return "";
                return "words.dic holds neither the old nor the new dictionary";
            }
            if (now != before && !backedUp) return "the old dictionary is under neither name";
            if (fault.action == FaultAction::Crash) return "";
            const size_t failed = run.err.find("after the failed Quit: ");
            if (failed != std::string::npos && run.err.compare(failed, 24, "after the failed Quit: \n") == 0)
                return "a failed save with no message";
            if (run.status == 0) return now == after ? "" : "the entries are not saved, not even by the second Quit";
            if (run.status != 1) return "status " + std::to_string(run.status);
            // A dictionary the system will not open for writing is one whose
            // file cannot be written: every Quit fails and it stays as it was.
            if (run.err.find("after the failed Quit: " + std::string(UNWRITABLE)) != std::string::npos)
                return now == before ? "" : "a dictionary that cannot be written was changed";
            // Ended at start-up, with its line on standard output.
            return !run.out.empty() && failed == std::string::npos && now == before ? "" : "a failure with no message";
        };
        expect_every_fault_and_crash(c);
    }
}

// The save at a hang-up while the editor waits for a key: the dictionary
// holds the new entries, or, where that save failed, the recovery file
// does; the old dictionary is never lost; the run ends with status 1.
TEST_F(LexkeepFaults, SaveAtAHangUpKeepsTheEntriesInTheDictionaryOrTheRecoveryFile) {
    const std::vector<Entry> before = sorted(glossary());
    std::vector<Entry> after = glossary();
    after.push_back({"new term", "made before the hang-up"});
    after = sorted(after);
    ReplaceCase c;
    c.setup = [this] { prepare_folder(); };
    c.body = [this] {
        // The home folder, where the recovery file goes when the
        // dictionary's folder cannot take it, is the run's own.
        std::filesystem::create_directory("home");
        setenv("HOME", (std::filesystem::current_path() / "home").c_str(), 1);
        Session s;
        s.keys("cnew term" + ENTER + "made before the hang-up" + ENTER + ESC).then([] { raise(SIGHUP); });
        return run({"words"}, s);
    };
    c.check = [&](const FaultRun& run, const Fault& fault) -> std::string {
        bool whole = false;
        const std::vector<Entry> now = entries_here("words.dic", &whole);
        bool backupWhole = false;
        const std::vector<Entry> backup = entries_here("words.dbk", &backupWhole);
        if (!whole || (now != before && now != after)) return "words.dic holds neither the old nor the new dictionary";
        if (now != before && !(backupWhole && backup == before)) return "the old dictionary is under neither name";
        if (fault.action == FaultAction::Crash) return "";
        if (run.status != 1) return "status " + std::to_string(run.status);
        if (now == after) return "";
        if (!run.out.empty()) return ""; // ended at start-up, with its line
        std::string recovered;
        for (const char* name : {"words.rcv", "home/words.rcv"}) {
            const std::vector<uint8_t> b = file_exists(name) ? read_file_bytes(name) : std::vector<uint8_t>{};
            recovered.append(b.begin(), b.end());
        }
        for (const Entry& e : after)
            if (recovered.find(e.term) == std::string::npos) return "the entries are neither saved nor recovered";
        return "";
    };
    expect_every_fault_and_crash(c);
}

// Files, Write of "out.idf" over an earlier file; at the next wait the
// message line says whether the Write failed.
TEST_F(LexkeepFaults, WriteOfADefinitionFileKeepsTheOldOrTheNewFile) {
    const std::string old = "old : file\r\n";
    ReplaceCase c;
    c.setup = [&] {
        prepare_folder();
        write_file_bytes("out.idf", std::vector<uint8_t>(old.begin(), old.end()));
    };
    c.body = [this] {
        Session s;
        s.keys("fwout.idf" + ENTER).then([] {
            std::fprintf(stderr, "after the Write: %s\n", message().c_str());
            vterm_feed_keys(ESC + ESC + "q");
        });
        return run({"words"}, s);
    };
    const std::string written = [&] {
        ScratchFolder folder;
        folder.enter();
        c.setup();
        EXPECT_EQ(c.body(), 0);
        const std::vector<uint8_t> b = read_file_bytes("out.idf");
        return std::string(b.begin(), b.end());
    }();
    ASSERT_NE(written, old);
    c.check = [&](const FaultRun& run, const Fault& fault) -> std::string {
        const std::vector<uint8_t> b = file_exists("out.idf") ? read_file_bytes("out.idf") : std::vector<uint8_t>{};
        const std::string now(b.begin(), b.end());
        if (now != old && now != written) return "out.idf holds neither the old nor the new file";
        if (fault.action == FaultAction::Crash) return "";
        const size_t at = run.err.find("after the Write: ");
        if (at == std::string::npos) // ended before the Write: at start-up, with its message
            return run.status == 1 && !run.out.empty() && now == old ? "" : "ended before the Write without a message";
        const bool failed = run.err.compare(at, 18, "after the Write: \n") != 0;
        if (failed) return now == old ? "" : "a failed Write changed the file";
        return now == written ? "" : "the Write showed no failure, but the file is not written";
    };
    expect_every_fault_and_crash(c);
}

} // namespace
