/*
 * Runs a function in a forked child in which one chosen file operation fails, writes short or ends
 * the process. run_with_fault redirects the child's standard streams to temporary files, and
 * install_hooks then replaces entries of the DosOps table. Each hook asks faulty whether this call
 * is the chosen one and otherwise mostly passes it on. The counts lie in shared memory so that
 * they outlive the child, and the parent's own table stays unchanged.
 */
#include "fault_run.h"

#include "platform/dos_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A body could return 199 itself, so the parent also checks reached before it reports a crash.
enum : int { CRASH_STATUS = 199 };

// What the child counts, in memory it shares with the parent.
struct Shared {
    // Counts just the calls of the kind the fault names, or those of each hooked kind for
    // FaultCall::Any.
    int calls;
    int reached;
};

struct ChildState {
    Fault fault;
    Shared* shared = nullptr;
    DosOps real{};
    bool failNextWrite = false; // after a short write: the disk is full
};

ChildState g_child;

// True when this call is the faulty one; counts it.
bool faulty(FaultCall call) {
    if (g_child.fault.call != FaultCall::Any && g_child.fault.call != call) return false;
    const int n = ++g_child.shared->calls;
    // Counting starts at 1 and goes on after the fault, which strikes once. With nth 0 nothing
    // fails and the calls are merely counted.
    if (n != g_child.fault.nth) return false;
    g_child.shared->reached = 1;
    // Ends before the real operation and without flushing stdio buffers, as a sudden stop would.
    if (g_child.fault.action == FaultAction::Crash) _exit(CRASH_STATUS);
    return true;
}

int fail_int() {
    errno = g_child.fault.error;
    return -1;
}

int hooked_open(const char* path, int flags, int mode) {
    return faulty(FaultCall::Open) ? fail_int() : g_child.real.open(path, flags, mode);
}

long hooked_write(int fd, const void* buf, size_t count) {
    // This follow-up failure comes before faulty and is not counted.
    if (g_child.failNextWrite) {
        g_child.failNextWrite = false;
        errno = ENOSPC;
        return -1;
    }
    if (!faulty(FaultCall::Write)) return g_child.real.write(fd, buf, count);
    if (g_child.fault.action != FaultAction::ShortWrite) return fail_int();
    g_child.failNextWrite = true;
    // Half is written, for example 50 of 100 bytes, but a single byte is written whole.
    return g_child.real.write(fd, buf, count > 1 ? count / 2 : count);
}

int hooked_close(int fd) {
    if (!faulty(FaultCall::Close)) return g_child.real.close(fd);
    g_child.real.close(fd); // a failed close still frees the descriptor
    return fail_int();
}

int hooked_unlink(const char* path) { return faulty(FaultCall::Unlink) ? fail_int() : g_child.real.unlink(path); }

int hooked_rename(const char* from, const char* to) {
    if (faulty(FaultCall::Rename)) return fail_int();
    if (g_child.fault.renameCrossesDevices) {
        errno = EXDEV;
        return -1;
    }
    return g_child.real.rename(from, to);
}

// Success is reported without syncing.
int hooked_fsync(int) { return faulty(FaultCall::Fsync) ? fail_int() : 0; }

void install_hooks(const Fault& fault, Shared* shared) {
    dos_reset_ops();
    g_child.fault = fault;
    g_child.shared = shared;
    // Copied before the hooks go in; otherwise they would call themselves.
    g_child.real = *dos_ops();
    DosOps* ops = dos_ops();
    ops->open = hooked_open;
    ops->write = hooked_write;
    ops->close = hooked_close;
    ops->unlink = hooked_unlink;
    ops->rename = hooked_rename;
    ops->fsync = hooked_fsync;
}

std::string read_back(FILE* file) {
    std::string text;
    // The child shares the file offset and has left it at the end of its output.
    std::rewind(file);
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, file)) > 0) text.append(buf, n);
    std::fclose(file);
    return text;
}

} // namespace

FaultRun run_with_fault(const Fault& fault, const std::function<int()>& body, const std::string& input) {
    auto* shared =
        static_cast<Shared*>(mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    if (shared == MAP_FAILED) std::abort();
    *shared = Shared{0, 0};
    FILE* in = std::tmpfile();
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    if (in == nullptr || out == nullptr || err == nullptr) std::abort();
    std::fwrite(input.data(), 1, input.size(), in);
    std::fflush(in);
    std::rewind(in);
    // Text still buffered at the fork would be inherited and written by the child into the
    // captured output.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) std::abort();
    if (pid == 0) {
        dup2(fileno(in), 0);
        dup2(fileno(out), 1);
        dup2(fileno(err), 2);
        install_hooks(fault, shared);
        const int status = body();
        // Needed because _exit does not flush stdio.
        std::fflush(nullptr);
        _exit(status);
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    FaultRun run;
    // A child ended by a signal gives -1.
    run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    run.crashed = fault.action == FaultAction::Crash && shared->reached && run.status == CRASH_STATUS;
    run.reached = shared->reached != 0;
    run.calls = shared->calls;
    std::fclose(in);
    run.out = read_back(out);
    run.err = read_back(err);
    munmap(shared, sizeof(Shared));
    return run;
}

std::string describe(const Fault& fault) {
    // Indexed by the value of FaultCall, so the order must match the enumeration.
    static const char* const names[] = {"call", "open", "write", "close", "unlink", "rename", "fsync"};
    std::string text = std::string(names[static_cast<int>(fault.call)]) + " #" + std::to_string(fault.nth);
    switch (fault.action) {
    case FaultAction::Fail: return text + " failing with " + std::strerror(fault.error);
    case FaultAction::ShortWrite: return text + " cut short, then no space left";
    case FaultAction::Crash: return text + ": the process ends there";
    }
    return text;
}
