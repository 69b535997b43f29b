// Times the conversion of a large older table by the built converter and
// compares it with copying the same file with cp, in rounds taken in turn:
// with cp alone, and with cp followed by sync of the copy and its folder,
// since the converter brings the converted file to the disk before it
// replaces the source.  Also reports the converter's peak memory for a
// small and the large table, to show that it does not grow with the number
// of records.
#include "old_fixture.h"
#include "paired_rounds.h"
#include "scratch_folder.h"
#include "timed_program.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

enum { RECORDS = 65535, SMALL_RECORDS = 100, ROUNDS = 15 };
constexpr double kTarget = 1.6;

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

// Runs a program that must succeed; its seconds, the largest peak memory
// kept in `maxRssKb`.
double mustRun(const fs::path& dir, const std::vector<std::string>& args, long* maxRssKb) {
    Outcome o = run_timed(dir, args);
    if (o.status != 0) {
        std::fprintf(stderr, "bench_ptoz: %s failed (status %d)\n", args[0].c_str(), o.status);
        std::exit(1);
    }
    if (maxRssKb != nullptr) *maxRssKb = std::max(*maxRssKb, o.maxRssKb);
    return o.seconds;
}

// Brings a file's data to the disk, as a user's file is before it is
// converted: the sync of the converted file then waits for nothing else.
void syncFile(const fs::path& path) {
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0 || fsync(fd) != 0) {
        std::fprintf(stderr, "bench_ptoz: cannot sync %s\n", path.c_str());
        std::exit(1);
    }
    close(fd);
}

// One conversion of a fresh copy of `master`.
double convertOnce(const fs::path& dir, const fs::path& master, long* maxRssKb) {
    fs::copy_file(master, dir / "BENCH.ITB", fs::copy_options::overwrite_existing);
    fs::remove(dir / "BENCH.bak");
    syncFile(dir / "BENCH.ITB");
    syncFile(dir);
    return mustRun(dir, {PTOZ_PROGRAM, "BENCH.ITB"}, maxRssKb);
}

// One cp of `master`, with the sync of the copy and its folder timed or
// not: the copy is synced either way, so that the next phase does not wait
// for its data.
double copyOnce(const fs::path& dir, const fs::path& master, bool timedSync) {
    fs::remove(dir / "COPY.ITB");
    syncFile(dir);
    double seconds = mustRun(dir, {"cp", master.string(), "COPY.ITB"}, nullptr);
    double sync = mustRun(dir, {"sync", "COPY.ITB", "."}, nullptr);
    return timedSync ? seconds + sync : seconds;
}

} // namespace

int main(int argc, char** argv) {
    // bench_ptoz --write PATH: only write the large older table (for profiling).
    if (argc == 3 && std::string(argv[1]) == "--write") {
        writeTable(argv[2], RECORDS);
        return 0;
    }
    ScratchFolder folder(fs::temp_directory_path().string());
    const fs::path& dir = folder.path();
    const fs::path large = dir / "large.old";
    const fs::path small = dir / "small.old";
    writeTable(large, RECORDS);
    writeTable(small, SMALL_RECORDS);
    syncFile(large);
    syncFile(small);

    long smallRss = 0, largeRss = 0;
    for (int i = 0; i < 3; ++i) convertOnce(dir, small, &smallRss);
    std::vector<std::vector<double>> seconds = measured_rounds({
                                                                   [&] { return convertOnce(dir, large, &largeRss); },
                                                                   [&] { return copyOnce(dir, large, false); },
                                                                   [&] { return copyOnce(dir, large, true); },
                                                               },
                                                               ROUNDS);

    std::printf("bench_ptoz: older table of %d records of 100 bytes, %ju bytes, median of %d paired rounds\n", RECORDS,
                static_cast<uintmax_t>(fs::file_size(large)), ROUNDS);
    report_ratio("ptoz conversion / cp", seconds[0], seconds[1], "cp", kTarget);
    report_ratio("ptoz conversion / cp + sync", seconds[0], seconds[2], "cp+sync", kTarget);
    std::printf("  (the converter syncs the converted file and its folder before it replaces the source)\n");
    const PairedRatio syncCost = paired_ratio(seconds[2], seconds[1]);
    std::printf("  cp + sync / cp: ratio %.2f (min %.2f), what a synced copy alone costs on this disk\n",
                syncCost.median, syncCost.min);
    std::printf("  ptoz max RSS: %ld KB with %d records, %ld KB with %d records\n", smallRss, SMALL_RECORDS, largeRss,
                RECORDS);
    return 0;
}
