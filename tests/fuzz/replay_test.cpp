// The fuzz targets on their seeds and on the inputs kept from fuzzing: every
// seed is a valid input of its target, no input breaks a target's rules or
// the sanitizers (in the sanitized build), and none leaves a file behind.
#include "fuzz_scratch.h"
#include "fuzz_targets.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FuzzSeeds, EverySeedIsAValidInputAndLeavesNothingBehind) {
    for (const FuzzTarget& t : fuzz_targets()) {
        const std::vector<FuzzBytes> seeds = t.seeds();
        EXPECT_FALSE(seeds.empty()) << t.name;
        int n = 0;
        for (const FuzzBytes& seed : seeds) {
            SCOPED_TRACE(std::string(t.name) + " seed " + std::to_string(++n));
            EXPECT_TRUE(t.run(seed.data(), seed.size()));
            EXPECT_TRUE(fuzz_scratch_names().empty());
        }
    }
}

// An input a fuzz target found a fault with, in hexadecimal.
struct KeptInput {
    const char* target;
    const char* fault;
    const char* hex;
};

const KeptInput kKept[] = {
    {"convert_table", "an older table without stored fields: record bytes copied from a null pointer",
     "015a00007200020000000200ffffffff00001300000030332f3030332f30342f3931000030312f30322f3930000053414d504c000000"
     "0000000000000000700000000000000000000000000000000000000000000089b362ec983b2f39310000cee8caa9b26aac9a2b26ce89"
     "b362ecac9a2b26ce89b362ec983bb362ec983b00000000604000000865c3e1f0783c1ecd83b362ec983b26a48aceb26aac9a2b26ce89"
     "b362ec983bb362ec983b89b362ec983bb362ec983ba48acee8caa9b26aac9a2b26ce89b362ec983bac9a2b26ce2b26b26aac9a2b26ce"
     "89b362ec983bb362ec983b00000000604000000865c3e1f0783c1ecd83b362ec983b26a48acee8caa9b26aac9a2b26ce89b362ec983b"
     "b362ec983b"},
};

FuzzBytes from_hex(const std::string& hex) {
    FuzzBytes bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

TEST(FuzzKept, InputsThatFoundFaultsRunCleanly) {
    for (const KeptInput& k : kKept) {
        SCOPED_TRACE(std::string(k.target) + ": " + k.fault);
        const FuzzTarget* t = fuzz_target_named(k.target);
        ASSERT_NE(t, nullptr);
        const FuzzBytes input = from_hex(k.hex);
        t->run(input.data(), input.size());
        EXPECT_TRUE(fuzz_scratch_names().empty());
    }
}

} // namespace
