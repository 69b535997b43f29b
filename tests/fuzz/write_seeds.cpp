// Writes the seed corpus of every fuzz target: FOLDER/<target>/seed-<n>.
// Usage: kova_fuzz_seeds FOLDER
#include "fuzz_targets.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kova_fuzz_seeds FOLDER\n");
        return 2;
    }
    for (const FuzzTarget& t : fuzz_targets()) {
        const std::filesystem::path folder = std::filesystem::path(argv[1]) / t.name;
        std::filesystem::create_directories(folder);
        // Numbering restarts at 1 for each target. A second run into the same FOLDER overwrites
        // files of the same number, but higher-numbered ones from an earlier run stay.
        int n = 0;
        for (const FuzzBytes& seed : t.seeds()) {
            std::ofstream out(folder / ("seed-" + std::to_string(++n)), std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
            // Also catches a file that could not be opened, as writing to such a stream leaves it
            // failed. Files already written are kept.
            if (!out) {
                std::perror(folder.c_str());
                return 1;
            }
        }
    }
    return 0;
}
