// One editing session on a pseudo-terminal: each key is written as a
// terminal types it, and its answer time runs from the key's last byte
// written to the last byte the program sends before it falls quiet.
#include "bench_keys.h"

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// The program has answered a key when it has sent nothing for this long;
// its start-up (the load of the dictionary) gets longer.
const int QUIET_MS = 80;
const int START_QUIET_MS = 1000;

struct Step {
    std::string action;
    std::string keys; // as the terminal sends one key
};

const std::string ENTER = "\r";
const std::string ESC = "\x1b"; // answered after the wait for the rest of a sequence
const std::string PGDN = "\x1b[6~";
const std::string PGUP = "\x1b[5~";
const std::string DOWN = "\x1b[B";
const std::string UP = "\x1b[A";

void add(std::vector<Step>& s, const std::string& action, const std::string& keys) { s.push_back({action, keys}); }

// One step per character, so each typed letter gets its own answer time.
void addTyped(std::vector<Step>& s, const std::string& action, const std::string& text) {
    for (char c : text) add(s, action, std::string(1, c));
}

void addRepeated(std::vector<Step>& s, const std::string& action, const std::string& key, int n) {
    for (int i = 0; i < n; ++i) add(s, action, key);
}

// Every Esc is its own action: its answer includes the wait that tells a
// lone Esc from the start of a sequence.
std::vector<Step> session() {
    std::vector<Step> s;
    addRepeated(s, "PgDn", PGDN, 30);
    addRepeated(s, "PgUp", PGUP, 10);
    addRepeated(s, "Down", DOWN, 15);
    addRepeated(s, "Up", UP, 5);
    add(s, "Create", "c");
    addTyped(s, "Create", "mmbench term");
    add(s, "Create", ENTER);
    addTyped(s, "Create", "made by the benchmark");
    add(s, "Create", ENTER);
    add(s, "Esc", ESC);
    add(s, "Modify", "m");
    addTyped(s, "Modify", "mmbench term");
    add(s, "Modify", ENTER);
    addTyped(s, "Modify", "changed by the benchmark");
    add(s, "Modify", ENTER);
    add(s, "Esc", ESC);
    add(s, "Delete", "d");
    addTyped(s, "Delete", "mmbench term");
    add(s, "Delete", ENTER);
    add(s, "Esc", ESC);
    add(s, "Pattern", "v");
    add(s, "Pattern", "t");
    addTyped(s, "Pattern", "*re*ta*");
    add(s, "Pattern", ENTER);
    addRepeated(s, "Pattern", PGDN, 5);
    add(s, "Pattern", "d");
    addTyped(s, "Pattern", "*zq*");
    add(s, "Pattern", ENTER);
    add(s, "Pattern", "a");
    add(s, "Sort", "s");
    addRepeated(s, "Sort", PGDN, 5);
    add(s, "Esc", ESC);
    return s;
}

// Reads what the program sends until it has been quiet for `quietMs`;
// the time of the last byte read, or `since` when none came.  False when
// the program closed the terminal.
bool drain(int master, int quietMs, Clock::time_point since, Clock::time_point& lastByte) {
    lastByte = since;
    char buffer[65536];
    for (;;) {
        pollfd p{master, POLLIN, 0};
        int ready = poll(&p, 1, quietMs);
        if (ready == 0) return true;
        if (ready < 0) return false;
        ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) return false;
        lastByte = Clock::now();
    }
}

pid_t startOnTerminal(const std::filesystem::path& dir, const std::string& program, const std::string& dictionary,
                      int& master) {
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid != 0) return pid;
    if (chdir(dir.c_str()) != 0) _exit(127);
    setenv("TERM", "xterm", 1);
    execl(program.c_str(), "lexkeep", dictionary.c_str(), static_cast<char*>(nullptr));
    _exit(127);
}

std::string keyName(const std::string& keys) {
    const std::pair<const std::string*, const char*> named[] = {{&ENTER, "Enter"}, {&ESC, "Esc"},   {&PGDN, "PgDn"},
                                                                {&PGUP, "PgUp"},   {&DOWN, "Down"}, {&UP, "Up"}};
    for (const auto& [bytes, name] : named)
        if (keys == *bytes) return name;
    return "\"" + keys + "\"";
}

bool writeKey(int master, const std::string& keys) {
    return write(master, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
}

} // namespace

std::vector<KeyTiming> timeSessionKeys(const std::filesystem::path& dir, const std::string& program,
                                       const std::string& dictionary) {
    int master = -1;
    pid_t pid = startOnTerminal(dir, program, dictionary, master);
    if (pid < 0) return {};
    std::vector<KeyTiming> timings;
    Clock::time_point last;
    bool running = drain(master, START_QUIET_MS, Clock::now(), last);
    for (const Step& step : session()) {
        if (!running || !writeKey(master, step.keys)) break;
        Clock::time_point written = Clock::now();
        running = drain(master, QUIET_MS, written, last);
        timings.push_back(
            {step.action, keyName(step.keys), std::chrono::duration<double, std::milli>(last - written).count()});
    }
    // Quit saves and ends the program, which closes the terminal; one that
    // falls quiet instead is stopped.
    if (!running || !writeKey(master, "q") || drain(master, START_QUIET_MS, Clock::now(), last)) kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);
    if (timings.size() != session().size()) return {};
    return timings;
}
