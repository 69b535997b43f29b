// Buffered standard output and the messages of standard error.
#include "output.h"

#include "kovadump.h"

#include "table/table.h"

#include <cstdio>

OutputState output;

bool out_flush() {
    if (output.used > 0 && !output.failed) {
        if (std::fwrite(output.buffer, 1, output.used, stdout) != output.used || std::fflush(stdout) != 0)
            output.failed = true;
    }
    output.used = 0;
    return !output.failed;
}

bool out_finish() {
    bool written = out_flush();
    if (std::fclose(stdout) != 0) written = false;
    if (!written) {
        std::fprintf(stderr, "%s: standard output: %s\n", PROGRAM, table_error_text(TE_WRITE));
        std::fflush(stderr);
    }
    return written;
}

void complain(const std::string& what) {
    out_flush();
    std::fprintf(stderr, "%s: %s\n", PROGRAM, what.c_str());
    std::fflush(stderr);
}

void complain_about(const char* file, const std::string& what) { complain(std::string(file) + ": " + what); }
