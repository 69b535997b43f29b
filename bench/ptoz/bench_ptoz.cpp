// Times the conversion of a large older table by the built converter
// against safe_replace, one process doing the least a crash-safe
// replacement of a file does (copy it beside itself, sync the copy, keep
// the original as the backup by a link, rename the copy over it, sync the
// folder), and against a bare cp of the same file.  Every run starts from
// the same state: a fresh copy of the table in a fresh folder, both on the
// disk, with no backup.  The phases take turns, in alternating order, and
// each figure is the median of the ratios of the rounds.  The processor
// time of both programs, and of the records' own work done alone in the
// bench (unscrambling, converting the numbers, scrambling), show where a
// missed target loses its time.  Also reports the converter's peak memory
// for a small and the large table, to show that it does not grow with the
// number of records.
#include "old_fixture.h"
#include "older/number.h"
#include "paired_rounds.h"
#include "scratch_folder.h"
#include "table/security.h"
#include "timed_program.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

enum { RECORDS = 65535, SMALL_RECORDS = 100, ROUNDS = 31 };
constexpr double kTarget = 1.3; // ptoz over safe_replace

// 100-byte records: deletion mark, two texts, three numbers, a raw field.
OldFixtureTable benchTable() {
    OldFixtureTable t;
    t.tableName = "BENCH";
    t.scrambleKey = 0x47;
    t.fields = {
        old_field("#MARK", 2, 1), old_field("NAME", 4, 40), old_field("CITY", 4, 27), old_field("AMOUNT", 1, 8),
        old_field("PRICE", 1, 8), old_field("QTY", 1, 8),   old_field("CODE", 3, 8),
    };
    return t;
}

void writeTable(const fs::path& path, uint32_t count) {
    OldFixtureTable t = benchTable();
    const auto amount = old_number("-1234.5678");
    const auto price = old_number("19.99");
    write_old_fixture_stream(path.string(), t, count, [&](uint32_t n, std::vector<uint8_t>& r) {
        std::snprintf(reinterpret_cast<char*>(&r[1]), 40, "Customer number %u", n);
        std::snprintf(reinterpret_cast<char*>(&r[41]), 27, "City %u", n % 977);
        std::copy(amount.begin(), amount.end(), r.begin() + 68);
        std::copy(price.begin(), price.end(), r.begin() + 76);
        auto qty = old_number(std::to_string(n));
        std::copy(qty.begin(), qty.end(), r.begin() + 84);
        r[92] = static_cast<uint8_t>(n);
    });
}

// One program's runs: wall and processor seconds of each, the largest peak
// memory.
struct Runs {
    std::vector<double> seconds;
    std::vector<double> cpuSeconds;
    long maxRssKb = 0;
};

// Runs a program that must succeed; its seconds, kept in `runs`.
double mustRun(const fs::path& dir, const std::vector<std::string>& args, Runs* runs) {
    Outcome o = run_timed(dir, args);
    if (o.status != 0) {
        std::fprintf(stderr, "bench_ptoz: %s failed (status %d)\n", args[0].c_str(), o.status);
        std::exit(1);
    }
    runs->seconds.push_back(o.seconds);
    runs->cpuSeconds.push_back(o.cpuSeconds);
    runs->maxRssKb = std::max(runs->maxRssKb, o.maxRssKb);
    return o.seconds;
}

// Brings a file's (or a folder's) data to the disk.
void syncFile(const fs::path& path) {
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0 || fsync(fd) != 0) {
        std::fprintf(stderr, "bench_ptoz: cannot sync %s\n", path.c_str());
        std::exit(1);
    }
    close(fd);
}

// The state every timed run starts from: `run` a fresh folder holding only
// a fresh copy of `master` as BENCH.ITB, the copy and the folder on the
// disk, so that a program's sync waits for its own writes only.
void freshSource(const fs::path& run, const fs::path& master) {
    fs::remove_all(run);
    fs::create_directory(run);
    fs::copy_file(master, run / "BENCH.ITB");
    syncFile(run / "BENCH.ITB");
    syncFile(run);
    syncFile(run.parent_path());
}

// One timed run of `args` in a fresh state.
double runFresh(const fs::path& run, const fs::path& master, const std::vector<std::string>& args, Runs* runs) {
    freshSource(run, master);
    return mustRun(run, args, runs);
}

// The converter left BENCH.ITB converted and the older form as BENCH.bak.
void checkConverted(const fs::path& run, const fs::path& master) {
    if (!fs::exists(run / "BENCH.bak") || fs::file_size(run / "BENCH.bak") != fs::file_size(master) ||
        !fs::exists(run / "BENCH.ITB")) {
        std::fprintf(stderr, "bench_ptoz: ptoz did not replace the table and keep its backup\n");
        std::exit(1);
    }
}

// The conversion's own work on the records, each step alone in this
// process over the large table's records: the older records unscrambled,
// their three numbers converted, the converted records scrambled; seconds
// of each round.
struct RecordWork {
    std::vector<double> unscramble, numbers, scramble;
};

template <typename Step>
double timedPass(std::vector<uint8_t>& records, Step step) {
    const auto start = std::chrono::steady_clock::now();
    for (size_t at = 0; at + 100 <= records.size(); at += 100) step(records.data() + at);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

RecordWork timeRecordWork(const fs::path& master) {
    std::ifstream in(master, std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<uint8_t> stored(file.end() - static_cast<long>(RECORDS) * 100, file.end());
    RecordWork work;
    for (int round = 0; round < ROUNDS; ++round) {
        std::vector<uint8_t> records = stored;
        work.unscramble.push_back(timedPass(records, [](uint8_t* r) { unscramble(r, 100, 0x47); }));
        work.numbers.push_back(timedPass(records, [](uint8_t* r) {
            for (int at : {68, 76, 84}) convert_number(r + at, r + at);
        }));
        work.scramble.push_back(timedPass(records, [](uint8_t* r) { scramble(r, 100, 0x5A); }));
    }
    return work;
}

// A ratio without a target: what it compares is said in its line.
void reportShare(const char* what, const std::vector<double>& a, const std::vector<double>& b) {
    const PairedRatio r = paired_ratio(a, b);
    std::printf("  %-28s ratio %5.2f (min %5.2f)\n", what, r.median, r.min);
}

} // namespace

int main(int argc, char** argv) {
    // bench_ptoz --write PATH: only write the large older table (for profiling).
    if (argc == 3 && std::string(argv[1]) == "--write") {
        writeTable(argv[2], RECORDS);
        return 0;
    }
    ScratchFolder folder;
    const fs::path& dir = folder.path();
    const fs::path large = dir / "large.old";
    const fs::path small = dir / "small.old";
    const fs::path run = dir / "run";
    writeTable(large, RECORDS);
    writeTable(small, SMALL_RECORDS);
    syncFile(large);
    syncFile(small);

    Runs smallRuns, ptoz, safeReplace, cp;
    const std::vector<std::string> convert = {PTOZ_PROGRAM, "BENCH.ITB"};
    for (int i = 0; i < 3; ++i) runFresh(run, small, convert, &smallRuns);
    Runs first;
    runFresh(run, large, convert, &first);
    checkConverted(run, large);
    measured_rounds({[&] { return runFresh(run, large, convert, &ptoz); },
                     [&] {
                         return runFresh(run, large, {SAFE_REPLACE_PROGRAM, "BENCH.ITB"}, &safeReplace);
                     },
                     [&] {
                         return runFresh(run, large, {"cp", "BENCH.ITB", "BENCH.CPY"}, &cp);
                     }},
                    ROUNDS);

    std::printf("bench_ptoz: older table of %d records of 100 bytes, %ju bytes; each run on a fresh copy in a fresh "
                "folder, both synced, no backup; %d rounds in alternating order, medians of paired ratios\n",
                RECORDS, static_cast<uintmax_t>(fs::file_size(large)), ROUNDS);
    const bool met = report_ratio("ptoz / safe_replace", ptoz.seconds, safeReplace.seconds, "safe_replace", kTarget);
    std::printf("    ptoz converting the table in place (read, convert, write, sync, backup, rename, folder sync)\n"
                "    against one process copying it in place as crash-safely (copy, sync, backup link, rename, "
                "folder sync)\n");
    reportShare("ptoz / cp", ptoz.seconds, cp.seconds);
    std::printf("    the conversion in place against a bare cp of the same file to a new name (no sync)\n");
    reportShare("safe_replace / cp", safeReplace.seconds, cp.seconds);
    std::printf("    what a crash-safe replacement alone costs over a bare copy on this disk\n");
    reportShare("ptoz / safe_replace, CPU", ptoz.cpuSeconds, safeReplace.cpuSeconds);
    std::printf("    processor time (user and system): ptoz %.2f ms, safe_replace %.2f ms\n",
                median_of(ptoz.cpuSeconds) * 1e3, median_of(safeReplace.cpuSeconds) * 1e3);
    const RecordWork work = timeRecordWork(large);
    const double unscrambling = median_of(work.unscramble), numbers = median_of(work.numbers),
                 scrambling = median_of(work.scramble);
    std::printf("  the records' own work, each step alone in one process: unscramble %.2f ms, numbers %.2f ms, "
                "scramble %.2f ms\n",
                unscrambling * 1e3, numbers * 1e3, scrambling * 1e3);
    if (!met) {
        const double ptozCpu = median_of(ptoz.cpuSeconds), safeCpu = median_of(safeReplace.cpuSeconds);
        const double own = unscrambling + numbers + scrambling;
        std::printf("  ABOVE: ptoz takes %.2f ms of processor time to safe_replace's %.2f ms, and %.2f ms to %.2f ms "
                    "besides (waits for the disk and the machine); of the %.2f ms more processor time, %.2f ms is "
                    "the records' own work above, which safe_replace, copying the bytes inside the kernel, does not "
                    "do, and %.2f ms the way of each record through the program (read, converted, appended through "
                    "the table engine, written)\n",
                    ptozCpu * 1e3, safeCpu * 1e3, (median_of(ptoz.seconds) - ptozCpu) * 1e3,
                    (median_of(safeReplace.seconds) - safeCpu) * 1e3, (ptozCpu - safeCpu) * 1e3, own * 1e3,
                    (ptozCpu - safeCpu - own) * 1e3);
    }
    std::printf("  ptoz max RSS: %ld KB with %d records, %ld KB with %d records\n", smallRuns.maxRssKb, SMALL_RECORDS,
                std::max(first.maxRssKb, ptoz.maxRssKb), RECORDS);
    print_load();
    return 0;
}
