// The dictionary program on 100,000 and 1,000,000 entries, each figure the
// median of paired ratios over rounds taken in alternating order, every
// round on fresh files:
//   - lexkeep with "Q" on standard input (load, draw, save, exit) on a
//     fresh copy of an unsorted dictionary, against `sort -f -o FILE` of
//     the same entries as text lines;
//   - Files, Read of the same lines into a new, empty dictionary and Quit
//     (the save), against that load and save of the same entries;
// and the growth of each from 100,000 to 1,000,000 entries, the peak
// memory, the memory per entry at 1,000,000, and the answer time of the
// keys of an editing session on a fresh unsorted 100,000-entry dictionary
// on a pseudo-terminal.  Every program is started the same way (the
// launcher of timed_program.h, the environment of the benchmark, LC_ALL=C,
// so sort folds bytes as lexkeep does); a figure above its target is
// marked "ABOVE".
//
//   bench_lexkeep [rounds]     (at least 15, the default)
#include "bench_entries.h"
#include "bench_keys.h"
#include "paired_rounds.h"
#include "scratch_folder.h"
#include "timed_program.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

enum { MIN_ROUNDS = 15, KEY_SESSIONS = 3 };
const double SORT_RATIO_TARGET = 1.5;
const double READ_RATIO_TARGET = 1.5;
const double GROWTH_TARGET = 12.0;
const double READ_MEMORY_TARGET = 1.5;
const double BYTES_PER_ENTRY_TARGET = 160.0;
const double KEY_TARGET_MS = 5.0;

const char* verdict(double value, double target) { return value > target ? "ABOVE" : "within"; }

std::string machineLoad() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen + " on " + std::to_string(std::thread::hardware_concurrency()) + " cpus";
}

// The files of one size: the unsorted dictionary and its lines, never
// changed; each round works on copies or new files.
struct SizeFiles {
    size_t count = 0;
    std::string name;     // the dictionary the program is given ("d100000")
    fs::path unsorted;    // the dictionary as written, in no order
    fs::path lines;       // "term : definition" lines of the same entries
    std::string readName; // the new dictionary Read fills ("r100000")
};

struct Phase {
    std::vector<double> seconds;
    std::vector<long> peakKb;
};

struct SizeResult {
    Phase lexkeep, sort, read;
    bool failed = false;
};

bool makeFiles(const fs::path& dir, size_t count, SizeFiles& f) {
    std::vector<BenchEntry> entries = benchEntries(count);
    std::string n = std::to_string(count);
    f.count = count;
    f.name = "d" + n;
    f.unsorted = dir / ("u" + n + ".dat");
    f.lines = dir / ("l" + n + ".idf");
    f.readName = "r" + n;
    writeLines(f.lines.string(), entries);
    return writeDictionary(f.unsorted.string(), LEXKEEP_TEMPLATE, entries);
}

void removeDictionary(const fs::path& dir, const std::string& name) {
    fs::remove(dir / (name + ".dic"));
    fs::remove(dir / (name + ".dbk"));
}

// Times one run, keeping its time and peak memory; negative when it failed.
double timed(Phase& phase, const fs::path& dir, const std::vector<std::string>& args, const fs::path& input) {
    Outcome o = run_timed(dir, args, input.string());
    if (o.status != 0) {
        std::printf("  a run of %s failed (status %d)\n", args[0].c_str(), o.status);
        return -1;
    }
    phase.seconds.push_back(o.seconds);
    phase.peakKb.push_back(o.maxRssKb);
    return o.seconds;
}

SizeResult timeSize(const fs::path& dir, const SizeFiles& f, int rounds) {
    SizeResult r;
    fs::path quit = dir / "quit.txt";
    fs::path read = dir / "read.txt";
    std::ofstream(quit) << "Q";
    std::ofstream(read) << "fr" << f.lines.filename().string() << "\r\x1bq";
    fs::path sorted = dir / "sorted.txt";
    std::vector<std::function<double()>> phases = {
        [&] {
            removeDictionary(dir, f.name);
            fs::copy_file(f.unsorted, dir / (f.name + ".dic"));
            return timed(r.lexkeep, dir, {LEXKEEP_PROGRAM, f.name}, quit);
        },
        [&] {
            fs::remove(sorted);
            return timed(r.sort, dir, {"sort", "-f", "-o", sorted.string(), f.lines.string()}, quit);
        },
        [&] {
            removeDictionary(dir, f.readName);
            return timed(r.read, dir, {LEXKEEP_PROGRAM, f.readName}, read);
        },
    };
    r.failed = measured_rounds(phases, rounds).empty();
    if (r.failed) std::printf("%zu entries: the rounds stopped at a failed run\n", f.count);
    return r;
}

double medianKb(const std::vector<long>& kb) { return median_of(std::vector<double>(kb.begin(), kb.end())); }

void reportSize(const SizeFiles& f, const SizeResult& r) {
    std::printf("%zu entries:\n", f.count);
    report_ratio("lexkeep load+draw+save", r.lexkeep.seconds, r.sort.seconds, "sort -f -o", SORT_RATIO_TARGET);
    report_ratio("Files/Read into empty+save", r.read.seconds, r.lexkeep.seconds, "load+save", READ_RATIO_TARGET);
    double loadMb = medianKb(r.lexkeep.peakKb) / 1024, readMb = medianKb(r.read.peakKb) / 1024;
    double memoryRatio = readMb / loadMb;
    std::printf("  peak memory: load+save %.1f MB, Read+save %.1f MB (ratio %.2f, %s %.1fx), sort %.1f MB\n", loadMb,
                readMb, memoryRatio, verdict(memoryRatio, READ_MEMORY_TARGET), READ_MEMORY_TARGET,
                medianKb(r.sort.peakKb) / 1024);
}

void reportGrowth(const char* what, const std::vector<double>& small, const std::vector<double>& large,
                  bool targeted = true) {
    double growth = median_of(large) / median_of(small);
    std::printf("  %-28s %.1fx", what, growth);
    if (targeted) std::printf("  %s %.0fx", verdict(growth, GROWTH_TARGET), GROWTH_TARGET);
    std::printf("\n");
}

// What an entry adds to the peak: the load of the large dictionary less
// that of an empty one, per entry.
void reportMemoryPerEntry(const fs::path& dir, const SizeFiles& large, const SizeResult& r) {
    Phase empty;
    removeDictionary(dir, "empty");
    if (timed(empty, dir, {LEXKEEP_PROGRAM, "empty"}, dir / "quit.txt") < 0) return;
    double bytes = (medianKb(r.lexkeep.peakKb) - empty.peakKb[0]) * 1024.0 / large.count;
    std::printf("memory per entry at %zu entries (peak of the load less an empty dictionary's %.1f MB): %.0f bytes  "
                "%s %.0f\n",
                large.count, empty.peakKb[0] / 1024.0, bytes, verdict(bytes, BYTES_PER_ENTRY_TARGET),
                BYTES_PER_ENTRY_TARGET);
}

// Each session on a fresh copy of the unsorted dictionary; each key's
// time the median over the sessions, and each action's slowest key.
void reportKeys(const fs::path& dir, const SizeFiles& f) {
    std::vector<std::vector<KeyTiming>> sessions;
    for (int s = 0; s < KEY_SESSIONS; ++s) {
        removeDictionary(dir, f.name);
        fs::copy_file(f.unsorted, dir / (f.name + ".dic"));
        sessions.push_back(timeSessionKeys(dir, LEXKEEP_PROGRAM, f.name));
        if (sessions.back().empty()) {
            std::printf("the editing session on the pseudo-terminal did not run\n");
            return;
        }
    }
    std::map<std::string, std::vector<KeyTiming>> byAction;
    for (size_t k = 0; k < sessions[0].size(); ++k) {
        std::vector<double> times;
        for (const auto& s : sessions) times.push_back(s[k].milliseconds);
        KeyTiming key = sessions[0][k];
        key.milliseconds = median_of(times);
        byAction[key.action].push_back(key);
    }
    std::printf("key answer times on a fresh unsorted dictionary of %zu entries, through a pseudo-terminal\n"
                "(last byte of the key written to last byte of the answer read; median of %d sessions):\n",
                f.count, KEY_SESSIONS);
    for (auto& [action, keys] : byAction) {
        std::vector<double> ms;
        for (const KeyTiming& k : keys) ms.push_back(k.milliseconds);
        const KeyTiming& slowest =
            *std::max_element(keys.begin(), keys.end(),
                              [](const KeyTiming& a, const KeyTiming& b) { return a.milliseconds < b.milliseconds; });
        bool counted = action != "Esc";
        std::printf("  %-8s %3zu keys  median %6.2f ms  slowest %6.2f ms (%-7s) %s\n", action.c_str(), keys.size(),
                    median_of(ms), slowest.milliseconds, slowest.key.c_str(),
                    counted ? verdict(slowest.milliseconds, KEY_TARGET_MS)
                            : "(includes the wait that tells a lone Esc)");
    }
    std::printf("  target: slowest key at most %.0f ms\n", KEY_TARGET_MS);
}

} // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::max(std::atoi(argv[1]), static_cast<int>(MIN_ROUNDS)) : MIN_ROUNDS;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    setenv("LC_ALL", "C", 1);
    ScratchFolder folder;
    const fs::path& dir = folder.path();
    fs::copy_file(LEXKEEP_TEMPLATE, dir / "lexkeep.edf");
    std::printf("machine load at the start: %s\n", machineLoad().c_str());
    std::printf("median of %d paired rounds in alternating order, fresh files each round, LC_ALL=C for all:\n", rounds);
    SizeFiles small, large;
    if (!makeFiles(dir, 100000, small) || !makeFiles(dir, 1000000, large)) {
        std::printf("could not write the dictionaries\n");
        return 1;
    }
    SizeResult smallResult = timeSize(dir, small, rounds);
    if (smallResult.failed) return 1;
    reportSize(small, smallResult);
    SizeResult largeResult = timeSize(dir, large, rounds);
    if (largeResult.failed) return 1;
    reportSize(large, largeResult);
    std::printf("growth from 100,000 to 1,000,000 entries (median times):\n");
    reportGrowth("lexkeep load+draw+save", smallResult.lexkeep.seconds, largeResult.lexkeep.seconds);
    reportGrowth("Files/Read into empty+save", smallResult.read.seconds, largeResult.read.seconds);
    reportGrowth("sort -f -o (for comparison)", smallResult.sort.seconds, largeResult.sort.seconds, false);
    reportMemoryPerEntry(dir, large, largeResult);
    reportKeys(dir, small);
    std::printf("machine load at the end: %s\n", machineLoad().c_str());
    return 0;
}
