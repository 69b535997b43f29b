// Dictionaries for the benchmark: made-up terms and definitions, written
// as a dictionary table and as the text lines sort -f is given.
#ifndef KOVA_BENCH_LEXKEEP_ENTRIES_H
#define KOVA_BENCH_LEXKEEP_ENTRIES_H

#include <string>
#include <vector>

struct BenchEntry {
    std::string term;
    std::string definition;
};

// `count` entries with distinct terms (in no order), the same for a given
// count on every run.
std::vector<BenchEntry> benchEntries(size_t count);

// The dictionary file: a copy of the template with every entry appended.
// False when the engine refused.
bool writeDictionary(const std::string& path, const std::string& templ, const std::vector<BenchEntry>& entries);

// One "term : definition" line per entry.
void writeLines(const std::string& path, const std::vector<BenchEntry>& entries);

#endif
