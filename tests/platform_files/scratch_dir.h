// A scratch folder per test, entered as the working directory for the
// test's life, with small helpers to make and inspect files.  Fault hooks
// of the file services are put back when the test ends.
#ifndef KOVA_TESTS_SCRATCH_DIR_H
#define KOVA_TESTS_SCRATCH_DIR_H

#include "file_bytes.h"
#include "platform/dos_file.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

class ScratchTest : public ::testing::Test {
protected:
    ScratchTest() : root_(folder_.file()) { folder_.enter(); }
    void TearDown() override { dos_reset_ops(); }

    // Absolute name of `rel` inside the scratch folder.
    std::string at(const std::string& rel = "") const { return folder_.file(rel); }

    void write(const std::string& rel, const std::string& bytes) const {
        std::filesystem::path p = at(rel);
        std::filesystem::create_directories(p.parent_path());
        write_file_bytes(p.string(), std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
    std::string read(const std::string& rel) const {
        const std::vector<uint8_t> bytes = read_file_bytes(at(rel));
        return std::string(bytes.begin(), bytes.end());
    }
    bool exists(const std::string& rel) const { return file_exists(at(rel)); }
    void mkdir(const std::string& rel) const { std::filesystem::create_directories(at(rel)); }

    // Names in a folder of the scratch dir, sorted.
    std::vector<std::string> list(const std::string& rel = "") const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(at(rel)))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    ScratchFolder folder_;
    std::string root_;
};

#endif
