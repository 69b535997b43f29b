// The two options every program answers alike, "--help" and "--version",
// recognised only as the exact first argument: any other argument keeps the
// meaning the program gives it.
#ifndef KOVA_UTIL_PROGRAM_OPTIONS_H
#define KOVA_UTIL_PROGRAM_OPTIONS_H

#include <string>

// The project's version ("1.0"), as the build gives it.
const char* kova_version();

// The line --version prints: "<name> (KOVA utilities) <version>", followed
// by "; <versionNote>" when one is given, and a line feed.
std::string program_version_line(const char* name, const char* versionNote = nullptr);

// When argv[1] is "--help", prints `usage` on standard output; when it is
// "--version", prints program_version_line.  Returns the exit status the
// program then ends with (0, or 1 when standard output could not be
// written), or -1 when argv[1] is neither and the program goes on.
int answer_program_option(int argc, char** argv, const char* name, const char* usage,
                          const char* versionNote = nullptr);

// The status a program ends with, once its standard output is flushed: a
// write or flush of standard output that failed (a full disk, a closed
// pipe or descriptor) is reported on standard error as "<name>: cannot
// write standard output" and makes the status 1.  The program's files are
// not touched: it has done its work on them when it calls this.
int finish_output(const char* name, int status);

#endif
