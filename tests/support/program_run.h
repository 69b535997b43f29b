// Running a built program for a program test: in a given folder, with given
// bytes on a pipe as its standard input, standard output and standard error
// captured apart.
#ifndef KOVA_TESTS_PROGRAM_RUN_H
#define KOVA_TESTS_PROGRAM_RUN_H

#include <string>
#include <vector>

struct ProgramRun {
    int status = -1; // exit status, or -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// Runs `program args...` with `dir` as its working directory.  The output is
// captured in files in `captureDir` (default: `dir`), removed afterwards.
ProgramRun run_program(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
                       const std::string& input = "", const std::string& captureDir = "");

// The same through "/bin/sh -c `script`", which runs the program as
// "$0" "$@" (`script` "ulimit -f 2 && exec \"$0\" \"$@\"", say).
ProgramRun run_program_by_shell(const std::string& script, const std::string& program, std::vector<std::string> args,
                                const std::string& dir, const std::string& input = "",
                                const std::string& captureDir = "");

// The same as user and group `id` with no supplementary groups (through
// setpriv; the test runs as root).
ProgramRun run_program_as(unsigned id, const std::string& program, const std::vector<std::string>& args,
                          const std::string& dir, const std::string& input = "", const std::string& captureDir = "");

// The same with standard output and standard error on one pseudo-terminal
// (in raw mode, so its bytes are the program's own) and `input` on a pipe:
// `out` is everything the terminal was sent, `err` stays empty.
ProgramRun run_program_on_terminal(const std::string& program, const std::vector<std::string>& args,
                                   const std::string& dir, const std::string& input = "");

#endif
