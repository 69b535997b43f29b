// --help and --version.
#include "util/program_options.h"

#include <cstdio>
#include <cstring>

const char* kova_version() { return KOVA_VERSION; }

std::string program_version_line(const char* name, const char* versionNote) {
    return std::string(name) + " (KOVA utilities) " + kova_version() +
           (versionNote != nullptr ? std::string("; ") + versionNote : std::string()) + "\n";
}

int answer_program_option(int argc, char** argv, const char* name, const char* usage, const char* versionNote) {
    if (argc < 2 || argv[1] == nullptr) return -1;
    if (std::strcmp(argv[1], "--help") == 0)
        std::fputs(usage, stdout);
    else if (std::strcmp(argv[1], "--version") == 0)
        std::fputs(program_version_line(name, versionNote).c_str(), stdout);
    else
        return -1;
    // A full disk or a closed pipe is a failure, not a help shown.
    return finish_output(name, 0);
}

namespace {

struct OutputState {
    bool reported = false; // the failure is said once per run
};
OutputState outputState;

} // namespace

int finish_output(const char* name, int status) {
    // ferror also keeps a failure of an earlier write or flush.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
    if (!outputState.reported) {
        outputState.reported = true;
        std::fprintf(stderr, "%s: cannot write standard output\n", name);
        std::fflush(stderr);
    }
    return 1;
}
