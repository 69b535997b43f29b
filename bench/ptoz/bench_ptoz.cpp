// Times the conversion of a large older table by the built converter and
// compares it with copying the same file with cp, in the same run.  Also
// reports the converter's peak memory for a small and the large table, to
// show that it does not grow with the number of records.
#include "old_fixture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

enum { RECORDS = 65535, SMALL_RECORDS = 100, ROUNDS = 9 };

struct Outcome {
    double seconds = 0;
    long maxRssKb = 0;
    int status = -1;
};

// Runs a program in `dir` with its output thrown away.
Outcome runProgram(const fs::path& dir, const std::vector<std::string>& args) {
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        std::FILE* null = std::fopen("/dev/null", "w");
        if (null != nullptr) {
            dup2(fileno(null), 1);
            dup2(fileno(null), 2);
        }
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    Outcome o;
    o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    o.maxRssKb = usage.ru_maxrss;
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return o;
}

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

struct Timing {
    double convert = 0; // best conversion
    double copy = 0;    // best cp of the same file
    long maxRssKb = 0;  // largest peak memory of the conversions
};

// Rounds of one conversion of a fresh copy of `master` and one cp of it,
// taken in turns so that both see the same load of the machine.
Timing measure(const fs::path& dir, const fs::path& master, bool withCopy) {
    Timing t;
    for (int i = 0; i < ROUNDS; ++i) {
        fs::copy_file(master, dir / "BENCH.ITB", fs::copy_options::overwrite_existing);
        fs::remove(dir / "BENCH.bak");
        Outcome o = runProgram(dir, {PTOZ_PROGRAM, "BENCH.ITB"});
        if (o.status != 0) {
            std::fprintf(stderr, "bench_ptoz: conversion failed (status %d)\n", o.status);
            std::exit(1);
        }
        if (i == 0 || o.seconds < t.convert) t.convert = o.seconds;
        t.maxRssKb = std::max(t.maxRssKb, o.maxRssKb);
        if (!withCopy) continue;
        fs::remove(dir / "COPY.ITB");
        Outcome c = runProgram(dir, {"cp", master.string(), "COPY.ITB"});
        if (c.status != 0) {
            std::fprintf(stderr, "bench_ptoz: cp failed\n");
            std::exit(1);
        }
        if (i == 0 || c.seconds < t.copy) t.copy = c.seconds;
    }
    return t;
}

} // namespace

int main(int argc, char** argv) {
    // bench_ptoz --write PATH: only write the large older table (for profiling).
    if (argc == 3 && std::string(argv[1]) == "--write") {
        writeTable(argv[2], RECORDS);
        return 0;
    }
    std::string templ = (fs::temp_directory_path() / "bench-ptoz-XXXXXX").string();
    if (mkdtemp(templ.data()) == nullptr) return 1;
    const fs::path dir = templ;
    const fs::path large = dir / "large.old";
    const fs::path small = dir / "small.old";
    writeTable(large, RECORDS);
    writeTable(small, SMALL_RECORDS);

    Timing smallRun = measure(dir, small, false);
    Timing largeRun = measure(dir, large, true);

    std::printf("older table: %d records of 100 bytes, %ju bytes\n", RECORDS,
                static_cast<uintmax_t>(fs::file_size(large)));
    std::printf("ptoz conversion: %.2f ms (best of %d)\n", largeRun.convert * 1e3, ROUNDS);
    std::printf("cp of the same file: %.2f ms (best of %d)\n", largeRun.copy * 1e3, ROUNDS);
    std::printf("ratio ptoz / cp: %.2f (target at most 3)\n", largeRun.convert / largeRun.copy);
    std::printf("ptoz max RSS: %ld KB with %d records, %ld KB with %d records\n", smallRun.maxRssKb, SMALL_RECORDS,
                largeRun.maxRssKb, RECORDS);
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
