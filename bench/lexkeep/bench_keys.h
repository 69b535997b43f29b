// The answer time of each key of an editing session, the built program
// running on a pseudo-terminal of 80 by 25 as a user's terminal runs it.
#ifndef KOVA_BENCH_LEXKEEP_KEYS_H
#define KOVA_BENCH_LEXKEEP_KEYS_H

#include <filesystem>
#include <string>
#include <vector>

struct KeyTiming {
    std::string action; // what the key belongs to: "Create", "PgDn" ...
    std::string key;    // the key as the report names it: "m", "Enter" ...
    double milliseconds;
};

// Runs `program` on `dictionary` in `dir` and times every key of the
// session up to (not including) the final Quit: from the key's last byte
// written to the terminal to the last byte of the answer read from it.
// Empty when the program could not be started or did not answer.
std::vector<KeyTiming> timeSessionKeys(const std::filesystem::path& dir, const std::string& program,
                                       const std::string& dictionary);

#endif
