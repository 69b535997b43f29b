// helpc SOURCE OUTPUT: compiles the help source into the help file.  On any
// fault in the source it names each one, leaves no output file and exits
// with status 1, which fails the build.
#include "help_compiler.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

bool readSource(const char* name, std::string* text) {
    std::ifstream in(name, std::ios::binary);
    if (!in) return false;
    text->assign(std::istreambuf_iterator<char>(in), {});
    return !in.bad();
}

// Written under a temporary name beside the output, then renamed.
bool writeOutput(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string temp = name + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::filesystem::remove(temp);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, name, ec);
    if (ec) std::filesystem::remove(temp);
    return !ec;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: helpc source output\n");
        return 1;
    }
    std::error_code ec;
    std::filesystem::remove(argv[2], ec); // a failed build leaves no stale help file
    std::string source;
    if (!readSource(argv[1], &source)) {
        std::fprintf(stderr, "helpc: %s: cannot read\n", argv[1]);
        return 1;
    }
    std::vector<uint8_t> file;
    std::vector<std::string> errors;
    if (!compileHelp(source, argv[1], &file, &errors)) {
        for (const std::string& e : errors) std::fprintf(stderr, "helpc: %s\n", e.c_str());
        return 1;
    }
    if (!writeOutput(argv[2], file)) {
        std::fprintf(stderr, "helpc: %s: cannot write\n", argv[2]);
        return 1;
    }
    return 0;
}
