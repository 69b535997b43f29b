/*
 * Drives tmux through shell commands, each naming the session's own socket, and polls the pane's
 * text until it meets a condition or the tries run out. start() must come before keys or captures,
 * and after kill() it begins a new server on the next socket name.
 */
#include "tmux_session.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

void waitAMoment() { std::this_thread::sleep_for(std::chrono::milliseconds(TmuxSession::kPauseMs)); }

} // namespace

bool tmux_installed() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

std::string run_command(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

std::string shell_quoted(const std::string& s) {
    std::string q = "'";
    // A single quote cannot stand inside single quotes, so it closes them, adds an escaped quote
    // and reopens them: it's becomes 'it'\''s'.
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

TmuxSession::TmuxSession(std::string socketPath) : base_(std::move(socketPath)), socket_(base_) {}

TmuxSession::~TmuxSession() { kill(); }

bool TmuxSession::start(const std::string& script, int columns, int rows) {
    // Quoted twice because two shells read it: the one run by system() strips the outer layer, and
    // the one tmux starts strips the inner.
    std::string cmd = tmux("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " " +
                           shell_quoted("sh " + shell_quoted(script)));
    return std::system(("LANG=C.UTF-8 " + cmd).c_str()) == 0;
}

void TmuxSession::kill() {
    run_command(tmux("kill-server") + " 2>/dev/null");
    // Successive kills give base-1, base-2 and so on.
    socket_ = base_ + "-" + std::to_string(++kills_);
}

std::string TmuxSession::tmux(const std::string& args) const {
    // The empty configuration file keeps a user's own tmux settings out of the tests.
    return "tmux -u -f /dev/null -S " + shell_quoted(socket_) + " " + args;
}

std::string TmuxSession::capture(const std::string& flags) const {
    return run_command(tmux("capture-pane -p " + flags));
}

std::string TmuxSession::wait_for_capture(const std::string& text, const std::string& flags) const {
    std::string shown;
    for (int i = 0; i < kTries; ++i) {
        shown = capture(flags);
        if (shown.find(text) != std::string::npos) break;
        waitAMoment();
    }
    // After the last try this is returned without `text` in it, so callers have to search it
    // themselves, as wait_for_screen does.
    return shown;
}

bool TmuxSession::wait_for_screen(const std::string& text) const {
    return wait_for_capture(text).find(text) != std::string::npos;
}

bool TmuxSession::wait_for_screen_without(const std::string& text) const {
    for (int i = 0; i < kTries; ++i) {
        if (capture().find(text) == std::string::npos) return true;
        waitAMoment();
    }
    return false;
}

std::string TmuxSession::wait_for_same(const std::string& screen, const std::string& flags) const {
    std::string shown;
    for (int i = 0; i < kTries; ++i) {
        shown = capture(flags);
        if (shown == screen) break;
        waitAMoment();
    }
    return shown;
}

// `keyArgs` reaches the shell unquoted, so several keys can be given at once, but literal text
// with special characters needs shell_quoted.
void TmuxSession::send_keys(const std::string& keyArgs) const { run_command(tmux("send-keys " + keyArgs)); }
