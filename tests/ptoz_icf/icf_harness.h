// Scratch folder per test and a call of the conversion with its messages
// captured.
#ifndef KOVA_TESTS_PTOZ_ICF_HARNESS_H
#define KOVA_TESTS_PTOZ_ICF_HARNESS_H

#include "icf_expect.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class IcfTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    struct Outcome {
        int result;
        std::string messages; // what was written to standard error
    };

    // Writes `bytes` as `name` in the scratch folder and converts it.
    Outcome convert(const std::string& name, const std::vector<uint8_t>& bytes);
    // Converts a file that is already there.
    Outcome convert_existing(const std::string& name, int kind);

    std::vector<uint8_t> file(const std::string& name) const { return read_file_bytes(name); }
    bool exists(const std::string& name) const { return file_exists(name); }

    // Occurrences of message 76 in `messages`.
    static int load_errors(const std::string& messages);

    ScratchFolder folder; // the working directory during the test
};

// The current bytes of a whole file, shown readably when a test fails.
::testing::AssertionResult same_bytes(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected);

#endif
