// The answer time of each key of an editing session, run in-process on
// the virtual terminal.
#ifndef KOVA_BENCH_LEXKEEP_KEYS_H
#define KOVA_BENCH_LEXKEEP_KEYS_H

#include <string>
#include <vector>

struct KeyTiming {
    std::string action; // what the key belongs to: "Create", "PgDn" ...
    double milliseconds;
};

// Runs the program on `dictionary` in the current folder and times every
// key of the session up to (not including) the final Quit.
std::vector<KeyTiming> timeSessionKeys(const std::string& dictionary);

#endif
