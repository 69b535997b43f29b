// For the span of a test, companion files are looked for in the current
// folder only: PATH empty and no installed data folder (the test binaries
// live outside bin/, so the program's own folder holds none either).
#ifndef KOVA_TESTS_LEXKEEP_SEARCH_PATH_GUARD_H
#define KOVA_TESTS_LEXKEEP_SEARCH_PATH_GUARD_H

#include "environment_guard.h"
#include "util/file_ops.h"

class SearchPathGuard {
public:
    SearchPathGuard() { find_on_path_set_data_dir(""); }
    ~SearchPathGuard() { find_on_path_set_data_dir(nullptr); }
    SearchPathGuard(const SearchPathGuard&) = delete;
    SearchPathGuard& operator=(const SearchPathGuard&) = delete;

private:
    EnvironmentGuard path_{"PATH", ""};
};

#endif
