// Times `kovadump --csv` on a table of 100,000 records of numbers, logicals
// and texts against `sqlite3 -csv` selecting the same rows from a SQLite
// database holding the same data, in interleaved rounds so both see the
// same load; reports the medians and the median of the paired ratios, and
// "ABOVE" when kovadump takes longer than SQLite.  Also the peak memory of
// kovadump for a small and the large table, which must not grow with the
// record count.
#include "paired_rounds.h"
#include "scratch_folder.h"
#include "table_fixture.h"
#include "timed_program.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

enum { RECORDS = 100000, SMALL_RECORDS = 1000, ROUNDS = 11 };
const double TARGET_RATIO = 1.0;

struct Row {
    double id;
    std::string name;
    bool ok;
    std::string city;
    double amount;
};

Row row(uint32_t n) {
    return Row{double(n), "Customer number " + std::to_string(n), n % 3 == 0, "City " + std::to_string(n % 977),
               (double(n) * 7.25) - 1234.5};
}

std::vector<uint8_t> double_field(double value) {
    std::vector<uint8_t> bytes(8);
    std::memcpy(bytes.data(), &value, 8); // the host is little-endian, as the file is
    return bytes;
}

// #MARK, ID (number), NAME (text 40), OK (logical), CITY (text 27), AMOUNT
// (number): 85-byte records, scrambled as converted tables are.
void write_table(const fs::path& path, uint32_t count) {
    FixtureTable t;
    t.scrambleKey = 0x47;
    t.fields = {{"#MARK", 2, 1}, {"ID", 1, 8}, {"NAME", 4, 40}, {"OK", 2, 1}, {"CITY", 4, 27}, {"AMOUNT", 1, 8}};
    t.records.reserve(count);
    for (uint32_t n = 1; n <= count; ++n) {
        Row r = row(n);
        t.records.push_back(fixture_record(t, {{0},
                                               double_field(r.id),
                                               fixture_bytes(r.name),
                                               {uint8_t(r.ok)},
                                               fixture_bytes(r.city),
                                               double_field(r.amount)}));
    }
    write_fixture_table(path.string(), t);
}

// The same rows as SQL for the sqlite3 shell.
void write_sql(const fs::path& path, uint32_t count) {
    std::ofstream sql(path);
    sql << "CREATE TABLE t(ID REAL, NAME TEXT, OK INTEGER, CITY TEXT, AMOUNT REAL);\nBEGIN;\n";
    char line[256];
    for (uint32_t n = 1; n <= count; ++n) {
        Row r = row(n);
        std::snprintf(line, sizeof line, "INSERT INTO t VALUES(%.17g,'%s',%d,'%s',%.17g);\n", r.id, r.name.c_str(),
                      r.ok ? 1 : 0, r.city.c_str(), r.amount);
        sql << line;
    }
    sql << "COMMIT;\n";
}

long line_count(const fs::path& path) {
    std::ifstream in(path);
    long lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines;
}

void fail(const char* what) {
    std::fprintf(stderr, "bench_kovadump: %s\n", what);
    std::exit(1);
}

} // namespace

int main() {
    ScratchFolder folder(fs::temp_directory_path().string());
    const fs::path& dir = folder.path();
    write_table(dir / "LARGE.ITB", RECORDS);
    write_table(dir / "SMALL.ITB", SMALL_RECORDS);
    std::printf("table: %d records of 85 bytes (numbers, logicals, texts), %ju bytes\n", RECORDS,
                static_cast<uintmax_t>(fs::file_size(dir / "LARGE.ITB")));

    const bool haveSqlite = run_timed(dir, {"sqlite3", "-version"}).status == 0;
    if (haveSqlite) {
        write_sql(dir / "data.sql", RECORDS);
        if (run_timed(dir, {"sqlite3", "data.db"}, (dir / "data.sql").string()).status != 0)
            fail("sqlite3 load failed");
    } else {
        std::printf("sqlite3 is not installed: no comparison (Debian: apt-get install sqlite3)\n");
    }

    const std::vector<std::string> kovadump = {KOVADUMP_PROGRAM, "--csv", "LARGE.ITB"};
    const std::vector<std::string> sqlite3 = {"sqlite3", "-csv", "-header", "data.db",
                                              "SELECT ID, NAME, OK, CITY, AMOUNT FROM t;"};
    // Both give the header line and one line per record.
    if (run_timed(dir, kovadump, "", (dir / "kova.csv").string()).status != 0) fail("kovadump failed");
    if (line_count(dir / "kova.csv") != RECORDS + 1) fail("kovadump wrote another number of lines");
    if (haveSqlite && (run_timed(dir, sqlite3, "", (dir / "sqlite.csv").string()).status != 0 ||
                       line_count(dir / "sqlite.csv") != RECORDS + 1))
        fail("sqlite3 gave another number of lines");

    std::vector<double> kova, sqlite, ratio;
    long largeRss = 0;
    for (int i = 0; i < ROUNDS; ++i) {
        Outcome k = run_timed(dir, kovadump);
        if (k.status != 0) fail("kovadump failed");
        kova.push_back(k.seconds);
        largeRss = std::max(largeRss, k.maxRssKb);
        if (!haveSqlite) continue;
        Outcome s = run_timed(dir, sqlite3);
        if (s.status != 0) fail("sqlite3 failed");
        sqlite.push_back(s.seconds);
        ratio.push_back(k.seconds / s.seconds);
    }
    long smallRss = 0;
    for (int i = 0; i < 3; ++i)
        smallRss = std::max(smallRss, run_timed(dir, {KOVADUMP_PROGRAM, "--csv", "SMALL.ITB"}).maxRssKb);

    std::printf("kovadump --csv: %.2f ms (median of %d)\n", median_of(kova) * 1e3, ROUNDS);
    if (haveSqlite) {
        const double r = median_of(ratio);
        std::printf("sqlite3 -csv, same rows: %.2f ms (median of %d)\n", median_of(sqlite) * 1e3, ROUNDS);
        std::printf("ratio kovadump / sqlite3: %.2f, median of the paired rounds (target at most %.0fx)%s\n", r,
                    TARGET_RATIO, r > TARGET_RATIO ? " ABOVE" : "");
    }
    std::printf("kovadump max RSS: %ld KB with %d records, %ld KB with %d records\n", smallRss, SMALL_RECORDS, largeRss,
                RECORDS);
    return 0;
}
