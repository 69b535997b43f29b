// Times lexkeep with "Q" on standard input (load, draw, save, exit) on
// dictionaries of 10,000 and 100,000 entries, next to sort -f of the same
// entries as text lines, in paired rounds so both see the same load;
// reports the median ratio for each size, the growth of lexkeep's time
// from the small to the large dictionary, its peak memory on the large
// one, and the answer time of the keys of an editing session on it.
// Targets: ratio at most 3, growth at most 12, peak memory at most 40 MB,
// every key within 20 ms; a figure above its target is marked "ABOVE".
#include "bench_entries.h"
#include "bench_keys.h"
#include "paired_rounds.h"
#include "scratch_folder.h"
#include "timed_program.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

enum { ROUNDS = 7 };
const double RATIO_TARGET = 3.0;
const double GROWTH_TARGET = 12.0;
const double MEMORY_TARGET_MB = 40.0;
const double KEY_TARGET_MS = 20.0;

const char* mark(double value, double target) { return value > target ? "  ABOVE" : ""; }

struct SizeResult {
    double lexkeepSeconds = 0;
    double sortSeconds = 0;
    double ratio = 0;
    double sortCSeconds = 0; // sort -f in the C locale, which compares bytes
    double ratioC = 0;
    long maxRssKb = 0;
    bool failed = false;
};

SizeResult timeSize(const fs::path& dir, size_t count) {
    SizeResult r;
    std::vector<BenchEntry> entries = benchEntries(count);
    std::string name = std::to_string(count);
    name.insert(name.begin(), 'd');
    fs::path dictionary = dir / (name + ".dic");
    fs::path lines = dir / (name + ".txt");
    if (!writeDictionary(dictionary.string(), LEXKEEP_TEMPLATE, entries)) {
        std::printf("could not write the dictionary of %zu entries\n", count);
        r.failed = true;
        return r;
    }
    writeLines(lines.string(), entries);
    fs::path quit = dir / "quit.txt";
    std::ofstream(quit) << "Q";
    std::vector<double> lexkeep, sort, ratios, sortC, ratiosC;
    for (int round = 0; round < ROUNDS; ++round) {
        Outcome k = run_timed(dir, {LEXKEEP_PROGRAM, name}, quit);
        Outcome s = run_timed(dir, {"sort", "-f", lines.string()}, quit);
        Outcome c = run_timed(dir, {"env", "LC_ALL=C", "sort", "-f", lines.string()}, quit);
        if (k.status != 0 || s.status != 0 || c.status != 0) {
            std::printf("a run failed (lexkeep status %d, sort status %d and %d)\n", k.status, s.status, c.status);
            r.failed = true;
            return r;
        }
        lexkeep.push_back(k.seconds);
        sort.push_back(s.seconds);
        ratios.push_back(k.seconds / s.seconds);
        sortC.push_back(c.seconds);
        ratiosC.push_back(k.seconds / c.seconds);
        r.maxRssKb = std::max(r.maxRssKb, k.maxRssKb);
    }
    r.lexkeepSeconds = median_of(lexkeep);
    r.sortSeconds = median_of(sort);
    r.ratio = median_of(ratios);
    r.sortCSeconds = median_of(sortC);
    r.ratioC = median_of(ratiosC);
    const char* locale = std::getenv("LC_ALL") ? std::getenv("LC_ALL") : std::getenv("LANG");
    std::printf("%7zu entries: lexkeep %6.1f ms, peak memory %.1f MB\n", count, r.lexkeepSeconds * 1000,
                r.maxRssKb / 1024.0);
    std::printf("                 sort -f (locale %s) %6.1f ms, ratio %.2f%s\n", locale ? locale : "unset",
                r.sortSeconds * 1000, r.ratio, mark(r.ratio, RATIO_TARGET));
    std::printf("                 sort -f (LC_ALL=C) %6.1f ms, ratio %.2f%s\n", r.sortCSeconds * 1000, r.ratioC,
                mark(r.ratioC, RATIO_TARGET));
    return r;
}

// Files, Read of the large dictionary's entries as a definition file
// ("d100000.txt", the lines sort -f was given) into a new dictionary, and
// Quit: the merge looks up every entry in both orders.
void timeRead(const fs::path& dir) {
    fs::copy_file(dir / "d100000.txt", dir / "all.idf");
    fs::path keys = dir / "read.txt";
    std::ofstream(keys) << "frall.idf\r\x1bq";
    std::vector<double> seconds;
    for (int round = 0; round < 3; ++round) {
        fs::remove(dir / "merged.dic");
        fs::remove(dir / "merged.dbk");
        Outcome o = run_timed(dir, {LEXKEEP_PROGRAM, "merged"}, keys);
        if (o.status != 0) {
            std::printf("Read of 100,000 entries failed (status %d)\n", o.status);
            return;
        }
        seconds.push_back(o.seconds);
    }
    std::printf("Files, Read of 100,000 entries into a new dictionary, and Quit: %.1f ms\n", median_of(seconds) * 1000);
}

void reportKeys(const std::vector<KeyTiming>& timings) {
    std::map<std::string, std::vector<double>> byAction;
    for (const KeyTiming& t : timings) byAction[t.action].push_back(t.milliseconds);
    std::printf("key answer times on 100,000 entries (keys, median, slowest):\n");
    for (auto& [action, ms] : byAction) {
        double slowest = *std::max_element(ms.begin(), ms.end());
        std::printf("  %-8s %3zu keys  %6.2f ms  %6.2f ms%s\n", action.c_str(), ms.size(), median_of(ms), slowest,
                    mark(slowest, KEY_TARGET_MS));
    }
}

} // namespace

int main() {
    ScratchFolder folder;
    const fs::path& dir = folder.path();
    fs::copy_file(LEXKEEP_TEMPLATE, dir / "lexkeep.edf");
    std::printf("lexkeep with \"Q\" on standard input against sort -f, median of %d paired rounds:\n", ROUNDS);
    SizeResult small = timeSize(dir, 10000);
    SizeResult large = timeSize(dir, 100000);
    int status = small.failed || large.failed ? 1 : 0;
    if (status == 0) {
        double growth = large.lexkeepSeconds / small.lexkeepSeconds;
        std::printf("growth from 10,000 to 100,000 entries: %.1fx%s\n", growth, mark(growth, GROWTH_TARGET));
        std::printf("peak memory on 100,000 entries: %.1f MB%s\n", large.maxRssKb / 1024.0,
                    mark(large.maxRssKb / 1024.0, MEMORY_TARGET_MB));
        timeRead(dir);
        folder.enter();
        reportKeys(timeSessionKeys("d100000"));
    }
    return status;
}
