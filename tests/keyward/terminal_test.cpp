// keyward on a terminal (a pseudo-terminal): the password is read without
// echo and the terminal's mode comes back afterwards, also when a signal
// ends the program at the password prompt.
#include "keyward_harness.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

// How the child meets the terminal: as the session that owns it, or as a
// job of the test's session in a process group of its own (a stop then
// really stops it, as under a shell).
enum class Start { OwnSession, Job };

class PtyRun {
public:
    // `ignored`: a signal the child is started with ignored (0: none).
    explicit PtyRun(const KeywardFolder& dir, Start start = Start::OwnSession, int ignored = 0) {
        struct winsize size {};
        size.ws_row = 25;
        size.ws_col = 80;
        if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty failed");
        pid_ = fork();
        if (pid_ == 0) {
            close(master_);
            if (start == Start::OwnSession) {
                setsid();
                ioctl(slave_, TIOCSCTTY, 0);
            } else {
                setpgid(0, 0);
            }
            for (int sig : {SIGINT, SIGHUP, SIGQUIT, SIGPIPE, SIGTSTP})
                signal(sig, SIG_DFL); // not ignored by the test runner
            if (ignored) signal(ignored, SIG_IGN);
            struct rlimit noCore = {0, 0};
            setrlimit(RLIMIT_CORE, &noCore); // SIGQUIT leaves no core file
            dup2(slave_, STDIN_FILENO);
            dup2(slave_, STDOUT_FILENO);
            dup2(slave_, STDERR_FILENO);
            if (slave_ > STDERR_FILENO) close(slave_);
            if (chdir(dir.work().c_str()) != 0) _exit(127);
            execl(KEYWARD_BIN, "keyward", static_cast<char*>(nullptr));
            _exit(127);
        }
    }

    ~PtyRun() {
        if (pid_ > 0 && !waited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(master_);
        close(slave_);
    }

    // Reads what the terminal shows until `text` has appeared (or the
    // terminal stays quiet for `quietMs`).
    bool wait_for(const std::string& text, int quietMs = 5000) {
        while (seen_.find(text) == std::string::npos) {
            struct pollfd p {
                master_, POLLIN, 0
            };
            if (poll(&p, 1, quietMs) <= 0) return false;
            char buffer[512];
            ssize_t n = read(master_, buffer, sizeof buffer);
            if (n <= 0) return false;
            seen_.append(buffer, static_cast<size_t>(n));
        }
        return true;
    }

    void type(const std::string& keys) { ASSERT_EQ(write(master_, keys.data(), keys.size()), ssize_t(keys.size())); }

    struct termios mode() const {
        struct termios t {};
        tcgetattr(slave_, &t);
        return t;
    }

    // True when the child stops within a few seconds.
    bool wait_stopped() {
        for (int i = 0; i < 500; ++i) {
            int status = 0;
            if (waitpid(pid_, &status, WUNTRACED | WNOHANG) == pid_) return WIFSTOPPED(status);
            usleep(10000);
        }
        return false;
    }

    int wait_status() {
        int status = 0;
        waitpid(pid_, &status, 0);
        waited_ = true;
        return status;
    }

    pid_t pid() const { return pid_; }
    const std::string& seen() const { return seen_; }

private:
    int master_ = -1;
    int slave_ = -1;
    pid_t pid_ = -1;
    bool waited_ = false;
    std::string seen_;
};

bool echo_and_editing_on(const struct termios& t) { return (t.c_lflag & ECHO) && (t.c_lflag & ICANON); }

// The terminal switches modes when keyward gets there; allow it a moment.
template <typename Test>
bool eventually(Test test) {
    for (int i = 0; i < 200; ++i) {
        if (test()) return true;
        usleep(10000);
    }
    return false;
}

TEST(TerminalTest, PasswordIsNotEchoedAndTheModeIsRestored) {
    KeywardFolder dir;
    write_password_file(dir, {{"ADMIN", "QZXWV", 0xFFFF, 0xFFFF}});
    PtyRun run(dir);
    ASSERT_TRUE(echo_and_editing_on(run.mode()));
    ASSERT_TRUE(run.wait_for("User Name: "));
    run.type("admin\n");
    ASSERT_TRUE(run.wait_for("Password : "));
    EXPECT_TRUE(eventually([&] { return !(run.mode().c_lflag & (ECHO | ICANON)); }));
    run.type("QZ");
    run.type("XWV\r");
    ASSERT_TRUE(run.wait_for("Choice ? "));
    EXPECT_TRUE(echo_and_editing_on(run.mode()));
    run.type("0\n");
    EXPECT_EQ(run.wait_status(), 0);
    run.wait_for("not shown", 100);                         // take in what is left
    EXPECT_NE(run.seen().find("admin"), std::string::npos); // line prompts echo
    EXPECT_EQ(run.seen().find("QZ"), std::string::npos);
    EXPECT_EQ(run.seen().find("XWV"), std::string::npos);
    EXPECT_TRUE(echo_and_editing_on(run.mode()));
}

// Whether `sig` sent to `pid` has been taken and the process sleeps again
// (in its read of the terminal): the signal is no longer pending, and its
// handler, which never sleeps, has returned.
bool handled_and_waiting(pid_t pid, int sig) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    const unsigned long long bit = 1ULL << (sig - 1);
    bool sleeping = false;
    unsigned long long pending = 0;
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("State:", 0) == 0) sleeping = line.find("S (sleeping)") != std::string::npos;
        if (line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0)
            pending |= std::stoull(line.substr(line.find(':') + 1), nullptr, 16);
    }
    return sleeping && (pending & bit) == 0;
}

const std::vector<User> kAdmin = {{"ADMIN", "QZXWV", 0xFFFF, 0xFFFF}};

bool no_echo(const PtyRun& run) { return !(run.mode().c_lflag & (ECHO | ICANON)); }

// Logs in as ADMIN up to the first two keys of the password.
::testing::AssertionResult type_half_the_password(PtyRun& run) {
    if (!run.wait_for("User Name: ")) return ::testing::AssertionFailure() << "no user name prompt: " << run.seen();
    run.type("ADMIN\n");
    if (!run.wait_for("Password : ")) return ::testing::AssertionFailure() << "no password prompt: " << run.seen();
    if (!eventually([&] { return no_echo(run); }))
        return ::testing::AssertionFailure() << "echo stays on at the password prompt";
    run.type("QZ");
    usleep(50000);
    return ::testing::AssertionSuccess();
}

// Types the rest of the password and leaves by choice 0.
::testing::AssertionResult finish_the_session(PtyRun& run) {
    run.type("XWV\r");
    if (!run.wait_for("Choice ? "))
        return ::testing::AssertionFailure() << "no menu after the password: " << run.seen();
    run.type("0\n");
    int status = run.wait_status();
    if (status != 0) return ::testing::AssertionFailure() << "wait status " << status;
    return ::testing::AssertionSuccess();
}

TEST(TerminalTest, SignalAtThePasswordPromptRestoresTheMode) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE}) {
        KeywardFolder dir;
        write_password_file(dir, kAdmin);
        PtyRun run(dir);
        ASSERT_TRUE(type_half_the_password(run)) << sig;
        kill(run.pid(), sig);
        int status = run.wait_status();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig;
        EXPECT_TRUE(echo_and_editing_on(run.mode())) << sig;
    }
}

// A stop gives the shell the terminal as it was; going on takes the
// no-echo mode up again and the password entry goes on where it was.
TEST(TerminalTest, StopAtThePasswordPromptGivesTheTerminalBackUntilContinued) {
    KeywardFolder dir;
    write_password_file(dir, kAdmin);
    PtyRun run(dir, Start::Job);
    ASSERT_TRUE(type_half_the_password(run));
    kill(run.pid(), SIGTSTP);
    ASSERT_TRUE(run.wait_stopped());
    EXPECT_TRUE(echo_and_editing_on(run.mode()));
    kill(run.pid(), SIGCONT);
    EXPECT_TRUE(eventually([&] { return no_echo(run); }));
    EXPECT_TRUE(finish_the_session(run));
    EXPECT_TRUE(echo_and_editing_on(run.mode()));
}

// Without a shell that could stop it (its process group has no parent in
// the session), the stop is dropped and the entry simply goes on.
TEST(TerminalTest, StopThatCannotStopLeavesTheEntryGoingOn) {
    KeywardFolder dir;
    write_password_file(dir, kAdmin);
    PtyRun run(dir);
    ASSERT_TRUE(type_half_the_password(run));
    kill(run.pid(), SIGTSTP);
    // The handler gives the terminal back for the stop that does not come
    // and then takes the no-echo mode up again: let it finish before typing.
    EXPECT_TRUE(eventually([&] { return handled_and_waiting(run.pid(), SIGTSTP); }));
    EXPECT_TRUE(eventually([&] { return no_echo(run); }));
    EXPECT_TRUE(finish_the_session(run));
    EXPECT_EQ(run.seen().find("XWV"), std::string::npos);
}

// Started under nohup: a hang-up at the password prompt changes nothing.
TEST(TerminalTest, SignalIgnoredAtTheStartStaysIgnored) {
    KeywardFolder dir;
    write_password_file(dir, kAdmin);
    PtyRun run(dir, Start::Job, SIGHUP);
    ASSERT_TRUE(type_half_the_password(run));
    kill(run.pid(), SIGHUP);
    EXPECT_TRUE(finish_the_session(run));
}

} // namespace
