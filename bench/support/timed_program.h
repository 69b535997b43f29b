// Running a built program for a benchmark: in a folder, with standard input
// from a file (or none), standard output to a file (or thrown away) and
// standard error thrown away; its wall time, processor time, peak memory
// and exit status.
//
// The program is started through the small launcher of launch.cpp, which
// times it and takes its peak memory, so neither includes the benchmark's
// own memory (a child of the benchmark would count it).
#ifndef KOVA_BENCH_TIMED_PROGRAM_H
#define KOVA_BENCH_TIMED_PROGRAM_H

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

struct Outcome {
    double seconds = 0;
    double cpuSeconds = 0; // user and system
    long maxRssKb = 0;
    int status = -1; // -1 when the program did not run or did not exit normally
};

inline Outcome run_timed(const std::filesystem::path& dir, const std::vector<std::string>& args,
                         const std::string& input = "", const std::string& output = "") {
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return Outcome{};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, input.empty() ? "/dev/null" : input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.empty() ? "/dev/null" : output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // Both ends close at the exec; the launcher's descriptor 3 is the copy.
    posix_spawn_file_actions_adddup2(&actions, report[1], 3);
    std::vector<char*> argv{const_cast<char*>(KOVA_BENCH_LAUNCHER)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    int spawned = posix_spawn(&pid, KOVA_BENCH_LAUNCHER, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(report[1]);
    Outcome o;
    if (spawned == 0) {
        char line[96] = {};
        long got = 0, n;
        while (got < static_cast<long>(sizeof line) - 1 && (n = read(report[0], line + got, sizeof line - 1 - got)) > 0)
            got += n;
        int launcherStatus = 0;
        waitpid(pid, &launcherStatus, 0);
        long long ns = 0, cpuNs = 0;
        if (WIFEXITED(launcherStatus) && WEXITSTATUS(launcherStatus) == 0 &&
            std::sscanf(line, "%lld %ld %d %lld", &ns, &o.maxRssKb, &o.status, &cpuNs) == 4) {
            o.seconds = ns / 1e9;
            o.cpuSeconds = cpuNs / 1e9;
        } else {
            o = Outcome{};
        }
    }
    close(report[0]);
    return o;
}

#endif
