// Running a built program for a benchmark: in a folder, with standard input
// from a file (or none), standard output to a file (or thrown away) and
// standard error thrown away; its wall time, peak memory and exit status.
#ifndef KOVA_BENCH_TIMED_PROGRAM_H
#define KOVA_BENCH_TIMED_PROGRAM_H

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

struct Outcome {
    double seconds = 0;
    long maxRssKb = 0;
    int status = -1; // -1 when the program did not exit normally
};

inline Outcome run_timed(const std::filesystem::path& dir, const std::vector<std::string>& args,
                         const std::string& input = "", const std::string& output = "") {
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        std::FILE* in = std::fopen(input.empty() ? "/dev/null" : input.c_str(), "r");
        std::FILE* out = std::fopen(output.empty() ? "/dev/null" : output.c_str(), "w");
        std::FILE* null = std::fopen("/dev/null", "w");
        if (in == nullptr || out == nullptr || null == nullptr) _exit(127);
        dup2(fileno(in), 0);
        dup2(fileno(out), 1);
        dup2(fileno(null), 2);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    Outcome o;
    o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    o.maxRssKb = usage.ru_maxrss;
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return o;
}

#endif
