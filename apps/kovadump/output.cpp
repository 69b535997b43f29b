// Buffered standard output and the messages of standard error.
#include "output.h"

#include "kovadump.h"

#include "util/program_options.h"

#include <cstdio>

OutputState output;

bool out_flush() {
    // After a failure nothing more is written, and the flag is not cleared again.
    if (output.used > 0 && !output.failed) {
        if (std::fwrite(output.buffer, 1, output.used, stdout) != output.used || std::fflush(stdout) != 0)
            output.failed = true;
    }
    // Emptied even when the write failed: out_char stores right after a flush without checking,
    // and would otherwise run past the buffer.
    output.used = 0;
    return !output.failed;
}

int out_finish(int status) {
    out_flush();
    return finish_output(PROGRAM, status);
}

void complain(const std::string& what) {
    out_flush();
    std::fprintf(stderr, "%s: %s\n", PROGRAM, what.c_str());
    std::fflush(stderr);
}

void complain_about(const char* file, const std::string& what) { complain(std::string(file) + ": " + what); }
