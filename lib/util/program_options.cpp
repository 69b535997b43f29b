// --help and --version.
#include "util/program_options.h"

#include <cstdio>
#include <cstring>

const char* kova_version() { return KOVA_VERSION; }

int answer_program_option(int argc, char** argv, const char* name, const char* usage) {
    if (argc < 2 || argv[1] == nullptr) return -1;
    if (std::strcmp(argv[1], "--help") == 0)
        std::fputs(usage, stdout);
    else if (std::strcmp(argv[1], "--version") == 0)
        std::printf("%s (KOVA utilities) %s\n", name, kova_version());
    else
        return -1;
    // A full disk or a closed pipe is a failure, not a help shown.
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
