// For the span of a test, companion files are looked for in the current
// folder only: PATH empty and no installed data folder (the test binaries
// live outside bin/, so the program's own folder holds none either).
#ifndef KOVA_TESTS_LEXKEEP_SEARCH_PATH_GUARD_H
#define KOVA_TESTS_LEXKEEP_SEARCH_PATH_GUARD_H

#include "util/file_ops.h"

#include <cstdlib>
#include <optional>
#include <string>

class SearchPathGuard {
public:
    SearchPathGuard() {
        if (const char* path = std::getenv("PATH")) saved_ = path;
        setenv("PATH", "", 1);
        find_on_path_set_data_dir("");
    }
    ~SearchPathGuard() {
        find_on_path_set_data_dir(nullptr);
        if (saved_)
            setenv("PATH", saved_->c_str(), 1);
        else
            unsetenv("PATH");
    }
    SearchPathGuard(const SearchPathGuard&) = delete;
    SearchPathGuard& operator=(const SearchPathGuard&) = delete;

private:
    std::optional<std::string> saved_;
};

#endif
