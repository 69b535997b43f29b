/*
 * Runs a program in a child process, feeds it its whole input through a pipe, waits for its end
 * and returns its status and output. run_program sends the output to two files, read back once the
 * child has ended, while run_program_on_terminal reads it from a pseudo-terminal as it comes. The
 * shell and user variants only build a longer argument list and end up in run_program.
 */
#include "program_run.h"

#include "file_bytes.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <pty.h>
#include <stdexcept>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

std::string slurp(const std::string& path) {
    const std::vector<uint8_t> bytes = read_file_bytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Feeds `input` to the child; a program may end before reading it all.
void feed(int fd, const std::string& input) {
    // With the default action, writing to a child that has already ended would kill the test
    // process; ignored, the write fails and the loop stops.
    std::signal(SIGPIPE, SIG_IGN);
    size_t written = 0;
    while (written < input.size()) {
        ssize_t n = write(fd, input.data() + written, input.size() - written);
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    // The child sees the end of its input only now, so this matters even when `input` is empty.
    close(fd);
}

// Starts `program args...` in `dir` with standard input `in`, standard
// output `out` and standard error `err`; the child's pid.
pid_t start_program(const std::string& program, const std::vector<std::string>& args, const std::string& dir, int in,
                    int out, int err) {
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid > 0) return pid;
    // Only the child gets here. The copies dup2 makes do not carry close-on-exec, so they stay
    // open across execv.
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    if (chdir(dir.c_str()) != 0) _exit(127);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // _exit ends the child without running the exit handlers or flushing the buffers it copied
    // from the test process. The caller sees a failed chdir or execv as status 127.
    _exit(127);
}

int exit_status(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

ProgramRun run_program(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
                       const std::string& input, const std::string& captureDir) {
    const std::string capture = captureDir.empty() ? dir : captureDir;
    const std::string outPath = capture + "/.run-stdout";
    const std::string errPath = capture + "/.run-stderr";
    int toChild[2];
    // Close-on-exec keeps the write end out of the started program, which would otherwise hold its
    // own input open and never reach its end.
    if (pipe2(toChild, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    // Unlike a pipe, a file takes output with no reader, so the child cannot block on it while its
    // input is still being fed.
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0 || err < 0) throw std::runtime_error("cannot capture the output in " + capture);
    pid_t pid = start_program(program, args, dir, toChild[0], out, err);
    close(toChild[0]);
    close(out);
    close(err);
    feed(toChild[1], input);
    ProgramRun run;
    run.status = exit_status(pid);
    run.out = slurp(outPath);
    run.err = slurp(errPath);
    std::error_code ec;
    std::filesystem::remove(outPath, ec);
    std::filesystem::remove(errPath, ec);
    return run;
}

ProgramRun run_program_by_shell(const std::string& script, const std::string& program, std::vector<std::string> args,
                                const std::string& dir, const std::string& input, const std::string& captureDir) {
    // Arguments {"x"} become {"-c", script, program, "x"}: the shell takes the word after the
    // script as $0 and the rest as $@.
    args.insert(args.begin(), {"-c", script, program});
    return run_program("/bin/sh", args, dir, input, captureDir);
}

ProgramRun run_program_as(unsigned id, const std::string& program, const std::vector<std::string>& args,
                          const std::string& dir, const std::string& input, const std::string& captureDir) {
    const std::string ids = std::to_string(id);
    return run_program_by_shell("exec setpriv --reuid=" + ids + " --regid=" + ids + " --clear-groups \"$0\" \"$@\"",
                                program, args, dir, input, captureDir);
}

ProgramRun run_program_on_terminal(const std::string& program, const std::vector<std::string>& args,
                                   const std::string& dir, const std::string& input) {
    int master = -1, terminal = -1;
    struct winsize size {};
    size.ws_row = 25;
    size.ws_col = 80;
    if (openpty(&master, &terminal, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty failed");
    struct termios mode {};
    tcgetattr(terminal, &mode);
    cfmakeraw(&mode);
    tcsetattr(terminal, TCSANOW, &mode);
    int toChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    // openpty takes no close-on-exec flag, so both ends are marked here, before the fork.
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(terminal, F_SETFD, FD_CLOEXEC);
    pid_t pid = start_program(program, args, dir, toChild[0], terminal, terminal);
    close(toChild[0]);
    // While the parent holds this end open, the read loop below would not see the terminal close.
    close(terminal);
    feed(toChild[1], input);
    ProgramRun run;
    char buffer[4096];
    ssize_t n;
    // The read fails (EIO) once the program has closed its end.
    while ((n = read(master, buffer, sizeof buffer)) > 0) run.out.append(buffer, static_cast<size_t>(n));
    close(master);
    // Waited for only after the output is drained, since a child blocked on a full terminal would
    // never end.
    run.status = exit_status(pid);
    return run;
}
