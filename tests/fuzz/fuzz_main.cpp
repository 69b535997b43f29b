// The libFuzzer entry of one target, chosen at build time by its name
// (KOVA_FUZZ_TARGET).
#include "fuzz_targets.h"

#include <cstdio>
#include <cstdlib>

namespace {

const FuzzTarget& target() {
    static const FuzzTarget* t = fuzz_target_named(KOVA_FUZZ_TARGET);
    if (t == nullptr) {
        std::fprintf(stderr, "no fuzz target %s\n", KOVA_FUZZ_TARGET);
        std::abort();
    }
    return *t;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    target().run(data, size);
    return 0;
}
