// Made-up dictionary entries and their two files.
#include "bench_entries.h"

#include "table/table.h"
#include "util/file_ops.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <random>

namespace {

// "ta" and "ble" are listed twice, so word draws them twice as often as the others.
const char* const SYLLABLES[] = {"ta",  "ble",  "re",   "cord", "fi",  "eld", "da",   "ta",   "in",
                                 "dex", "ke",   "y",    "co",   "de",  "pic", "ture", "mark", "scram",
                                 "ble", "pass", "word", "te",   "mpl", "ate", "lo",   "ad",   "sa",
                                 "ve",  "me",   "nu",   "li",   "st",  "pa",  "ge",   "vi",   "ew"};

std::string word(std::mt19937& random, int syllables) {
    std::uniform_int_distribution<size_t> pick(0, std::size(SYLLABLES) - 1);
    std::string w;
    for (int i = 0; i < syllables; ++i) w += SYLLABLES[pick(random)];
    return w;
}

} // namespace

std::vector<BenchEntry> benchEntries(size_t count) {
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> syllables(1, 4);
    std::uniform_int_distribution<int> words(2, 6);
    std::vector<BenchEntry> entries;
    entries.reserve(count);
    for (size_t n = 0; n < count; ++n) {
        BenchEntry e;
        // Letters, then the entry's number: distinct keys also when white
        // space is left out, as the comparison of keys does.
        e.term = word(random, syllables(random)) + " " + std::to_string(n);
        int room = 52 - static_cast<int>(e.term.size());
        int w = words(random);
        for (int i = 0; i < w; ++i) {
            std::string next = word(random, syllables(random));
            if (i != 0) next.insert(next.begin(), ' ');
            if (static_cast<int>(e.definition.size() + next.size()) > room) break;
            e.definition += next;
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

bool writeDictionary(const std::string& path, const std::string& templ, const std::vector<BenchEntry>& entries) {
    if (copy_file(templ.c_str(), path.c_str()) != 0) return false;
    TableHandle table = table_open(TABLE_KIND_DICTIONARY, path.c_str(), TABLE_READWRITE, 1);
    if (table == nullptr) return false;
    uint8_t record[64];
    bool ok = true;
    for (const BenchEntry& e : entries) {
        // Without clearing, a shorter entry would keep the end of the previous one's text.
        std::memset(record, 0, sizeof record);
        record[10] = '1';
        // The definition follows the term with no separator, so this length marks where it starts.
        record[11] = static_cast<uint8_t>(e.term.size());
        std::memcpy(record + 12, e.term.data(), e.term.size());
        std::memcpy(record + 12 + e.term.size(), e.definition.data(), e.definition.size());
        // A refused append does not end the loop, so the table is still closed; a failing close
        // gives false too.
        if (table_append(table, record) != 0) ok = false;
    }
    if (table_close(table) != 0) ok = false;
    return ok;
}

void writeLines(const std::string& path, const std::vector<BenchEntry>& entries) {
    std::ofstream out(path);
    for (const BenchEntry& e : entries) out << e.term << " : " << e.definition << "\n";
}
