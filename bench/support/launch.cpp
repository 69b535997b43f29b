// The benchmarks' program launcher: runs the program named by its
// arguments and writes, on descriptor 3, the program's wall time in
// nanoseconds, its peak memory in kilobytes, its exit status (-1 when it
// did not exit normally) and its processor time (user and system) in
// nanoseconds.
//
// A benchmark starts its programs through this small process because a
// child's peak memory counts what the child held before it started the
// program: a child forked (or spawned) from a benchmark holding a large
// table would report the benchmark's memory, not the program's.
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

long long now_ns() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || fcntl(3, F_SETFD, FD_CLOEXEC) != 0) return 127;
    const long long start = now_ns();
    pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return 127;
    const long long elapsed = now_ns() - start;
    const int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const long long cpu = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000000LL +
                          (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1000LL;
    return dprintf(3, "%lld %ld %d %lld\n", elapsed, usage.ru_maxrss, exitStatus, cpu) > 0 ? 0 : 127;
}
