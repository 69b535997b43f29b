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
        // Kept in a local because the list is used twice: an empty one would pass the loop below
        // without running anything, so it counts as a failure of its own.
        const std::vector<FuzzBytes> seeds = t.seeds();
        EXPECT_FALSE(seeds.empty()) << t.name;
        int n = 0;
        for (const FuzzBytes& seed : seeds) {
            // The number starts at 1, as in the seed-<n> files the seed writer makes, so a failure
            // here points to the file of the same number.
            SCOPED_TRACE(std::string(t.name) + " seed " + std::to_string(++n));
            EXPECT_TRUE(t.run(seed.data(), seed.size()));
            // Looked at after each run and not once at the end, so that a leftover file is
            // reported under the seed that left it.
            EXPECT_TRUE(fuzz_scratch_names().empty());
        }
    }
}

// An input a fuzz target found a fault with, in hexadecimal.
struct KeptInput {
    // Must be spelled as in the table of fuzz_targets(); the kept-input test stops at a name it
    // cannot find there.
    const char* target;
    const char* fault;
    // Two digits a byte with nothing between them, since from_hex cuts the text into pairs by
    // position and skips no spaces.
    const char* hex;
};

// The lines of one input are adjacent literals, which the compiler joins into a single string; a
// comma belongs only after the last of them. A new input is a new entry here and needs no other
// change.
const KeptInput kKept[] = {
    {"convert_table", "an older table without stored fields: record bytes copied from a null pointer",
     "015a00007200020000000200ffffffff00001300000030332f3030332f30342f3931000030312f30322f3930000053414d504c000000"
     "0000000000000000700000000000000000000000000000000000000000000089b362ec983b2f39310000cee8caa9b26aac9a2b26ce89"
     "b362ecac9a2b26ce89b362ec983bb362ec983b00000000604000000865c3e1f0783c1ecd83b362ec983b26a48aceb26aac9a2b26ce89"
     "b362ec983bb362ec983b89b362ec983bb362ec983ba48acee8caa9b26aac9a2b26ce89b362ec983bac9a2b26ce2b26b26aac9a2b26ce"
     "89b362ec983bb362ec983b00000000604000000865c3e1f0783c1ecd83b362ec983b26a48acee8caa9b26aac9a2b26ce89b362ec983b"
     "b362ec983b"},
    {"convert_table", "an older table of virtual fields only, with records: converted into a table no program opens",
     "01ffffff0200000000000200ffffff9900000100004730332f30342f3931000030312f30ffffff250000d953414d504c45002e520000"
     "4060000000000000000000000000000000000000000000000000b15344fc39ce89b362ec983bce89b362ec3ba48acee8caa9b26aac2b"
     "26ce89b362ec983b983b26a48a89b362ec983b"},
    {"dictionary", "a field of a type the engine cannot read: nothing loaded, and Quit deleted the dictionary",
     "1700040038010400d60104000000ffffffff40004000010031322f32302f3236000031322f32302f3236000000000000000000000000"
     "000000000000000000000000800000400000000000000000000000000000000500000000000000000000000001000000000000000000"
     "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000234d4152"
     "4b0000000002000000000100ffffffff00000000000053504152450000000004010000000900ffffffff000000000000544147000000"
     "000004000a0000000100ffffffff0000000000005445524d4c454e0000040b0000000100ffffffff0000000000005445585400000000"
     "00040c0000003400ffffffff00000000000044656c6574696f6e206d61726b000000000000000000000000000000696e000000000000"
     "003120545454545454545454545454545454545454545454545454545454545464646464646464646464646464646464646464640000"
     "0000000000000000000000000000004c656e677468206f6620743065207465726d000000000000000000000000000000000000546572"
     "6d207765642062792069747320646566696e6974696f6e00000000000000000000000000000000000000000000000000000000000000"
     "000000000000000000000000000000000031056669656c644f6e6520636f6c756d6e206f662061207265636f72640000000000000000"
     "000000000000000000000000004e6f742075736564000000000000000000000000000000000000000000000000000000005265636f72"
     "642074616700000000000000000000000000000000000000000000000000004c656e6774776564207562792069646566696e00000000"
     "000000312054545454545454545454545454545454545454545454545454545454545454546464646464646464646464646464646464"
     "646464"},
};

// Each pair of digits becomes one byte: "015a00" gives 0x01, 0x5a, 0x00. An empty string gives no
// bytes, an odd digit at the end is dropped, and a pair that does not begin as a number makes
// std::stoi throw, which fails the test.
FuzzBytes from_hex(const std::string& hex) {
    FuzzBytes bytes;
    // The bound is written as i + 1 < size() because size() - 1 would wrap round to a huge number
    // for an empty string.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

TEST(FuzzKept, InputsThatFoundFaultsRunCleanly) {
    for (const KeptInput& k : kKept) {
        SCOPED_TRACE(std::string(k.target) + ": " + k.fault);
        const FuzzTarget* t = fuzz_target_named(k.target);
        // Fatal, because the pointer is used just below; the entries after this one are then not
        // run.
        ASSERT_NE(t, nullptr);
        const FuzzBytes input = from_hex(k.hex);
        // The result is left unchecked: a kept input may well be refused as invalid. What counts
        // is that the call comes back, since a broken rule aborts the whole test program.
        t->run(input.data(), input.size());
        EXPECT_TRUE(fuzz_scratch_names().empty());
    }
}

} // namespace
