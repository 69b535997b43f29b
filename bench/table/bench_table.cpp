// Times the table engine against plain sequential file transfers of the
// same bytes: 100,000 and 1,000,000 records of 64 bytes appended to an
// exclusive table, then read back one by one with table_goto and
// table_read, plain and scrambled.  Each figure is the median of the ratios
// of rounds in which the engine's phase and the plain transfer ran in turn.
#include "paired_rounds.h"
#include "platform/dos_file.h"
#include "scratch_folder.h"
#include "table/table.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr size_t kRecordSize = 64;
constexpr size_t kChunk = 65536;
constexpr int kRounds = 15;
constexpr double kTarget = 1.5;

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

// The six phases of one size, in rounds; false when one failed or read
// wrong data.
bool measure(int32_t count, const std::string& dir) {
    make_records(count);
    const std::string plainPath = dir + "/plain.dat", tablePath = dir + "/bench.itb",
                      scrambledPath = dir + "/scram.itb";
    const uint64_t expectedSum = static_cast<uint64_t>(count) * (count + 1) / 2;
    uint64_t plainSum = 0, tableSum = 0, scrambledSum = 0;
    std::vector<std::vector<double>> s = time_rounds({
                                                         [&] { return plain_write(plainPath); },
                                                         [&] { return table_write(tablePath, 0); },
                                                         [&] { return table_write(scrambledPath, 0x5B); },
                                                         [&] { return plain_read(plainPath, &plainSum); },
                                                         [&] { return table_read_all(tablePath, &tableSum); },
                                                         [&] { return table_read_all(scrambledPath, &scrambledSum); },
                                                     },
                                                     kRounds);
    std::printf("bench_table: %d records of %zu bytes, median of %d paired rounds\n", count, kRecordSize, kRounds);
    if (s.empty() || plainSum != expectedSum || tableSum != expectedSum || scrambledSum != expectedSum) {
        std::printf("  FAILED (engine error %d)\n", table_error(0));
        return false;
    }
    std::printf(" plain table:\n");
    report_ratio("append + close", s[1], s[0], "plain", kTarget);
    report_ratio("open + goto/read each", s[4], s[3], "plain", kTarget);
    std::printf(" scrambled table:\n");
    report_ratio("append + close", s[2], s[0], "plain", kTarget);
    report_ratio("open + goto/read each", s[5], s[3], "plain", kTarget);
    return true;
}

} // namespace

int main() {
    ScratchFolder folder(std::filesystem::temp_directory_path().string());
    int status = 0;
    for (int32_t count : {100000, 1000000})
        if (!measure(count, folder.file())) status = 1;
    return status;
}
