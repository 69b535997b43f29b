// A scratch folder per test, entered as the working directory for the
// test's life, with small helpers to make and inspect files.  Fault hooks
// of the file services are put back when the test ends.
#ifndef KOVA_TESTS_SCRATCH_DIR_H
#define KOVA_TESTS_SCRATCH_DIR_H

#include "platform/dos_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class ScratchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Short on purpose: DOS-style names are cut at 79 characters.
        char templ[] = "/tmp/kvXXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        root_ = templ;
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(root_);
    }
    void TearDown() override {
        dos_reset_ops();
        std::filesystem::current_path(previous_);
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    // Absolute name of `rel` inside the scratch folder.
    std::string at(const std::string& rel = "") const { return rel.empty() ? root_ : root_ + "/" + rel; }

    void write(const std::string& rel, const std::string& bytes) const {
        std::filesystem::path p = at(rel);
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    std::string read(const std::string& rel) const {
        std::ifstream in(at(rel), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool exists(const std::string& rel) const { return std::filesystem::exists(at(rel)); }
    void mkdir(const std::string& rel) const { std::filesystem::create_directories(at(rel)); }

    // Names in a folder of the scratch dir, sorted.
    std::vector<std::string> list(const std::string& rel = "") const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(at(rel)))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string root_;
    std::filesystem::path previous_;
};

#endif
