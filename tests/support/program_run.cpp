/*
 * Starts a program with fork and execv, feeds its standard input through a pipe, and returns its
 * exit status and output. Standard output and standard error go to two files instead of pipes, so
 * the parent can write all the input first and read the output after waitpid without the child
 * blocking on a full pipe. The shell variant only rearranges the arguments and takes the same
 * path.
 */
#include "program_run.h"

#include "file_bytes.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string slurp(const std::string& path) {
    const std::vector<uint8_t> bytes = read_file_bytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Feeds `input` to the child; a program may end before reading it all.
void feed(int fd, const std::string& input) {
    // With the default action, writing to a pipe whose reader has exited would end the test
    // process; ignored, it makes write return -1 and the loop stops.
    std::signal(SIGPIPE, SIG_IGN);
    size_t written = 0;
    while (written < input.size()) {
        ssize_t n = write(fd, input.data() + written, input.size() - written);
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    close(fd);
}

} // namespace

ProgramRun run_program(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
                       const std::string& input, const std::string& captureDir) {
    const std::string capture = captureDir.empty() ? dir : captureDir;
    const std::string outPath = capture + "/.run-stdout";
    const std::string errPath = capture + "/.run-stderr";
    int toChild[2];
    if (pipe(toChild) != 0) throw std::runtime_error("pipe failed");
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        dup2(toChild[0], STDIN_FILENO);
        close(toChild[0]);
        // The child must drop its copy of the write end, or its own standard input would never
        // reach end of file.
        close(toChild[1]);
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // The capture files are opened before chdir, so a relative capture path counts from the
        // caller's folder.
        if (out < 0 || err < 0 || chdir(dir.c_str()) != 0) _exit(127);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(toChild[0]);
    feed(toChild[1], input);
    int status = 0;
    waitpid(pid, &status, 0);
    ProgramRun run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = slurp(outPath);
    run.err = slurp(errPath);
    std::error_code ec;
    std::filesystem::remove(outPath, ec);
    std::filesystem::remove(errPath, ec);
    return run;
}

ProgramRun run_program_by_shell(const std::string& script, const std::string& program, std::vector<std::string> args,
                                const std::string& dir, const std::string& input, const std::string& captureDir) {
    // After -c and the script, sh takes the next word as $0 and the rest as $@: args a, b become
    // -c script program a b.
    args.insert(args.begin(), {"-c", script, program});
    return run_program("/bin/sh", args, dir, input, captureDir);
}
