// Times the table engine against plain sequential file transfers of the
// same bytes: 100,000 records of 64 bytes appended to an exclusive table,
// then read back one by one with table_goto and table_read.  Each phase is
// run a few times and the fastest run counts.
#include "platform/dos_file.h"
#include "table/table.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int32_t kRecords = 100000;
constexpr size_t kRecordSize = 64;
constexpr size_t kChunk = 65536;
constexpr int kRuns = 9;
constexpr double kTarget = 3.0;

// Caller structure of the benchmark table: #MARK, KEY (15), TEXT (40), NUM
// (a double at the even offset 56): exactly 64 bytes, as stored.
struct Record {
    uint8_t mark;
    char key[15];
    char text[40];
    double number;
};
static_assert(sizeof(Record) == kRecordSize);

Record make_record(int32_t n) {
    Record r{};
    std::snprintf(r.key, sizeof r.key, "K%09d", n);
    std::snprintf(r.text, sizeof r.text, "definition of entry number %d", n);
    r.number = n * 0.5;
    return r;
}

NewTable definition(uint8_t scrambleKey) {
    NewTable d;
    d.kindByte = TABLE_KIND_GENERAL;
    d.scrambleKey = scrambleKey;
    d.readCodes = d.writeCodes = 0xFFFF;
    std::memcpy(d.updateDate, "01/01/26", 9);
    std::memcpy(d.createDate, "01/01/26", 9);
    d.tableName = "BENCH";
    d.fields = {{"#MARK", FIELD_LOGICAL, 1, 0xFFFF, 0xFFFF, "", {}, ""},
                {"KEY", FIELD_STRING, 15, 0xFFFF, 0xFFFF, "", {}, ""},
                {"TEXT", FIELD_STRING, 40, 0xFFFF, 0xFFFF, "", {}, ""},
                {"NUM", FIELD_NUMBER, 8, 0xFFFF, 0xFFFF, "", {}, ""}};
    return d;
}

// The records of both writers, made once before any timing.
const std::vector<Record>& records() {
    static const std::vector<Record> all = [] {
        std::vector<Record> v;
        v.reserve(kRecords);
        for (int32_t n = 1; n <= kRecords; ++n) v.push_back(make_record(n));
        return v;
    }();
    return all;
}

// Runs the phases in turn, kRuns rounds, so that a change in the machine's
// load touches all of them alike; the fastest round of each phase counts.
// Negative when a phase failed.
std::vector<double> best_ms(const std::vector<std::function<bool()>>& phases) {
    std::vector<double> best(phases.size(), 1e30);
    for (int round = 0; round < kRuns; ++round) {
        for (size_t p = 0; p < phases.size(); ++p) {
            auto start = std::chrono::steady_clock::now();
            if (!phases[p]()) return std::vector<double>(phases.size(), -1);
            std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
            best[p] = std::min(best[p], took.count());
        }
    }
    return best;
}

bool plain_write(const std::string& path) {
    int h = dos_create(path.c_str());
    if (h < 0) return false;
    std::vector<uint8_t> chunk(kChunk);
    size_t used = 0;
    bool ok = true;
    for (int32_t n = 1; n <= kRecords && ok; ++n) {
        std::memcpy(chunk.data() + used, &records()[n - 1], kRecordSize);
        used += kRecordSize;
        if (used + kRecordSize > kChunk || n == kRecords) {
            ok = dos_write(h, chunk.data(), used) == static_cast<long>(used);
            used = 0;
        }
    }
    return dos_close(h) == 0 && ok;
}

// Hands one record to the caller's structure, as table_read does: kept out
// of line so the copy is really made.
[[gnu::noinline]] void deliver(Record* out, const uint8_t* from) { std::memcpy(out, from, kRecordSize); }

bool plain_read(const std::string& path, uint64_t* sum) {
    int h = dos_open(path.c_str(), DOS_READ);
    if (h < 0) return false;
    std::vector<uint8_t> chunk(kChunk - kChunk % kRecordSize);
    long got;
    *sum = 0;
    while ((got = dos_read(h, chunk.data(), chunk.size())) > 0) {
        for (long at = 0; at + static_cast<long>(kRecordSize) <= got; at += kRecordSize) {
            Record r;
            deliver(&r, chunk.data() + at);
            *sum += static_cast<uint64_t>(r.number * 2);
        }
    }
    return dos_close(h) == 0;
}

bool table_write(const std::string& path, uint8_t key) {
    if (table_create_new(path.c_str(), definition(key)) != 0) return false;
    TableHandle t = table_open(TABLE_KIND_GENERAL, path.c_str(), TABLE_READWRITE, 1);
    if (t == nullptr) return false;
    for (int32_t n = 1; n <= kRecords; ++n) {
        if (table_append(t, &records()[n - 1]) != 0) {
            table_discard(t);
            return false;
        }
    }
    return table_close(t) == 0;
}

bool table_read_all(const std::string& path, uint64_t* sum) {
    TableHandle t = table_open(TABLE_KIND_GENERAL, path.c_str(), TABLE_READONLY, 1);
    if (t == nullptr) return false;
    *sum = 0;
    for (int32_t n = 1; n <= kRecords; ++n) {
        Record r;
        if (table_goto(t, n, GOTO_RECORD) != 0 || table_read(t, &r) != 0) {
            table_discard(t);
            return false;
        }
        *sum += static_cast<uint64_t>(r.number * 2);
    }
    return table_discard(t) == 0;
}

void report(const char* phase, double ms, double plainMs) {
    double ratio = ms / plainMs;
    std::printf("  %-28s %9.2f ms   plain %8.2f ms   ratio %5.2f  %s\n", phase, ms, plainMs, ratio,
                ratio <= kTarget ? "(within 3x)" : "(ABOVE 3x)");
}

} // namespace

int main() {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() /
                   ("kova_bench_table_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(dir);
    const std::string plainPath = (dir / "plain.dat").string();
    const std::string tablePath = (dir / "bench.itb").string();
    const uint64_t expectedSum = static_cast<uint64_t>(kRecords) * (kRecords + 1) / 2;

    records();
    std::printf("bench_table: %d records of %zu bytes, best of %d runs\n", kRecords, kRecordSize, kRuns);
    uint64_t plainSum = 0, tableSum = 0, scrambledSum = 0;
    const std::string scrambledPath = (dir / "scram.itb").string();
    std::vector<double> ms = best_ms({
        [&] { return plain_write(plainPath); },
        [&] { return table_write(tablePath, 0); },
        [&] { return table_write(scrambledPath, 0x5B); },
        [&] { return plain_read(plainPath, &plainSum); },
        [&] { return table_read_all(tablePath, &tableSum); },
        [&] { return table_read_all(scrambledPath, &scrambledSum); },
    });
    int status = 0;
    if (ms[0] < 0 || plainSum != expectedSum || tableSum != expectedSum || scrambledSum != expectedSum) {
        std::printf("  FAILED (engine error %d)\n", table_error(0));
        status = 1;
    } else {
        std::printf(" plain table:\n");
        report("append + close", ms[1], ms[0]);
        report("open + goto/read each", ms[4], ms[3]);
        std::printf(" scrambled table:\n");
        report("append + close", ms[2], ms[0]);
        report("open + goto/read each", ms[5], ms[3]);
    }
    fs::remove_all(dir);
    return status;
}
