// Times the table engine against plain sequential file transfers of the
// same bytes: 100,000 and 1,000,000 records of 64 bytes appended to a new
// exclusive table, then read back one by one with table_goto and
// table_read, plain and scrambled.  Each figure is the median of the ratios
// of rounds in which the engine's phase and the plain transfer ran in turn,
// each writer making a fresh file in every round.
#include "paired_rounds.h"
#include "platform/dos_file.h"
#include "scratch_folder.h"
#include "table/security.h"
#include "table/table.h"
#include "table/table_walk.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace {

constexpr size_t kRecordSize = 64;
constexpr size_t kChunk = 65536;
constexpr int kRounds = 15;
// Targets: the engine's time over the plain transfer's.
constexpr double kWriteTarget = 1.3, kScrambledWriteTarget = 1.6;
constexpr double kReadTarget = 1.3, kScrambledReadTarget = 1.5;

int32_t kRecords = 0; // of the size being measured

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
std::vector<Record> g_records;
const std::vector<Record>& records() { return g_records; }

void make_records(int32_t count) {
    kRecords = count;
    g_records.clear();
    g_records.reserve(static_cast<size_t>(count));
    for (int32_t n = 1; n <= count; ++n) g_records.push_back(make_record(n));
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

// The walk: every record made current and read, through the engine's two
// functions, or with their short ways inline in the loop (table_walk.h).
template <bool Inline>
bool table_read_all(const std::string& path, uint64_t* sum) {
    TableHandle t = table_open(TABLE_KIND_GENERAL, path.c_str(), TABLE_READONLY, 1);
    if (t == nullptr) return false;
    *sum = 0;
    for (int32_t n = 1; n <= kRecords; ++n) {
        Record r;
        const bool ok = Inline ? table_walk_goto(t, n) == 0 && table_walk_read(t, &r) == 0
                               : table_goto(t, n, GOTO_RECORD) == 0 && table_read(t, &r) == 0;
        if (!ok) {
            table_discard(t);
            return false;
        }
        *sum += static_cast<uint64_t>(r.number * 2);
    }
    return table_discard(t) == 0;
}

volatile uint8_t scrambledSink = 0;

// The scrambling a scrambled append cannot leave out: each record copied to
// a piece as the window takes it and scrambled there, nothing written.
double scramble_alone() {
    std::vector<uint8_t> piece(kChunk);
    const auto start = std::chrono::steady_clock::now();
    size_t used = 0;
    for (const Record& r : records()) {
        if (used + kRecordSize > kChunk) used = 0;
        std::memcpy(piece.data() + used, &r, kRecordSize);
        scramble(piece.data() + used, kRecordSize, 0x5B);
        used += kRecordSize;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    scrambledSink = piece[0]; // the bytes are used
    return seconds;
}

// Under a phase that misses its target: the time it takes beyond its
// reference, per record.
void report_beyond(const std::vector<double>& ours, const std::vector<double>& reference, double target) {
    if (paired_ratio(ours, reference).median <= target) return;
    std::printf("  %-28s %9.1f ns per record beyond the reference\n", "",
                (median_of(ours) - median_of(reference)) / kRecords * 1e9);
}

// The file one writer makes in each round: a new name every time, so that
// no writer rewrites a file (closing a truncated and rewritten file starts
// its writeback at once, a fresh file's not), and the previous round's file
// removed once the new one is timed.
class FreshFile {
public:
    FreshFile(std::string dir, std::string base, std::string extension)
        : dir_(std::move(dir)), base_(std::move(base)), extension_(std::move(extension)) {}
    // The name the next write goes to.
    std::string next() { return name(round_ + 1); }
    // The write to next() is done: it becomes the file to read, and the
    // file before it is removed.
    void written() {
        std::error_code ec;
        if (round_ > 0) std::filesystem::remove(name(round_), ec);
        ++round_;
    }
    std::string current() const { return name(round_); }

private:
    std::string name(int round) const { return dir_ + "/" + base_ + std::to_string(round) + extension_; }
    std::string dir_, base_, extension_;
    int round_ = 0;
};

// Seconds of one write to a fresh file, negative when it failed.
double timed_write(FreshFile& file, const std::function<bool(const std::string&)>& write) {
    const std::string path = file.next();
    const auto start = std::chrono::steady_clock::now();
    const bool ok = write(path);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    file.written();
    return ok ? seconds : -1;
}

// Seconds of one read of the file last written, negative when it failed or
// read wrong data.
double timed_read(const FreshFile& file, const std::function<bool(const std::string&, uint64_t*)>& read,
                  uint64_t expectedSum) {
    uint64_t sum = 0;
    const auto start = std::chrono::steady_clock::now();
    const bool ok = read(file.current(), &sum);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return ok && sum == expectedSum ? seconds : -1;
}

// The six phases of one size, in rounds: each writer makes a fresh file in
// every round, each reader reads the file its writer made last.  False when
// one failed or read wrong data.
bool measure(int32_t count, const std::string& dir) {
    make_records(count);
    const uint64_t expectedSum = static_cast<uint64_t>(count) * (count + 1) / 2;
    FreshFile plain(dir, "plain", ".dat"), table(dir, "bench", ".itb"), scrambled(dir, "scram", ".itb");
    // Every file exists before the first round, which may begin with a read.
    if (!plain_write(plain.next()) || !table_write(table.next(), 0) || !table_write(scrambled.next(), 0x5B)) {
        std::printf("  FAILED (engine error %d)\n", table_error(0));
        return false;
    }
    plain.written();
    table.written();
    scrambled.written();
    auto writeTable = [](uint8_t key) { return [key](const std::string& path) { return table_write(path, key); }; };
    std::vector<std::vector<double>> s =
        measured_rounds({
                            [&] { return timed_write(plain, plain_write); },
                            [&] { return timed_write(table, writeTable(0)); },
                            [&] { return timed_write(scrambled, writeTable(0x5B)); },
                            [&] { return timed_read(plain, plain_read, expectedSum); },
                            [&] { return timed_read(table, table_read_all<false>, expectedSum); },
                            [&] { return timed_read(scrambled, table_read_all<false>, expectedSum); },
                            [&] { return timed_read(table, table_read_all<true>, expectedSum); },
                            [&] { return timed_read(scrambled, table_read_all<true>, expectedSum); },
                            [&] { return scramble_alone(); },
                        },
                        kRounds);
    std::printf("bench_table: %d records of %zu bytes, median of %d paired rounds (phases in turn, the order "
                "reversed every other round)\n",
                count, kRecordSize, kRounds);
    if (s.empty()) {
        std::printf("  FAILED (engine error %d)\n", table_error(0));
        return false;
    }
    std::printf(" plain table:\n");
    report_ratio("append + close", s[1], s[0], "write", kWriteTarget);
    report_beyond(s[1], s[0], kWriteTarget);
    report_ratio("open + goto/read each", s[4], s[3], "read", kReadTarget);
    report_beyond(s[4], s[3], kReadTarget);
    report_ratio("  the same, short ways inline", s[6], s[3], "read", kReadTarget);
    std::printf(" scrambled table:\n");
    report_ratio("append + close", s[2], s[0], "write", kScrambledWriteTarget);
    report_beyond(s[2], s[0], kScrambledWriteTarget);
    report_ratio("  of which scrambling alone", s[8], s[0], "write", kScrambledWriteTarget - 1);
    report_ratio("open + goto/read each", s[5], s[3], "read", kScrambledReadTarget);
    report_beyond(s[5], s[3], kScrambledReadTarget);
    report_ratio("  the same, short ways inline", s[7], s[3], "read", kScrambledReadTarget);
    return true;
}

} // namespace

int main() {
    ScratchFolder folder;
    std::printf("bench_table: \"append + close\" makes a new exclusive table, appends every record and closes it;\n"
                "  \"write\" writes the same bytes to a new file in pieces of %zu KB and closes it.\n"
                "  \"open + goto/read each\" opens the table and takes each record with table_goto and\n"
                "  table_read; \"read\" reads the plain file in pieces of %zu KB and hands each record\n"
                "  from the piece to the caller.  Both sides read a file just written, from the cache.\n"
                "  \"short ways inline\": the walk with table_walk_goto and table_walk_read (table_walk.h).\n"
                "  \"scrambling alone\": each record copied to a piece and scrambled, nothing written; its\n"
                "  target is what the scrambled append's may add to the plain one's.\n",
                kChunk / 1024, kChunk / 1024);
    print_load();
    int status = 0;
    for (int32_t count : {100000, 1000000})
        if (!measure(count, folder.file())) status = 1;
    return status;
}
