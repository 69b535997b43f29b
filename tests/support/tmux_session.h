// A program under a real terminal emulator for end-to-end tests: a private
// tmux server on a socket of its own, one session running a shell script,
// keys sent as tmux names them, and the pane read back as text.
#ifndef KOVA_TESTS_TMUX_SESSION_H
#define KOVA_TESTS_TMUX_SESSION_H

#include <string>

// Whether a tmux program can be run.
bool tmux_installed();

// The standard output of a shell command.
std::string run_command(const std::string& command);

// `s` as one word for the shell.
std::string shell_quoted(const std::string& s);

class TmuxSession {
public:
    // The server listens on `socketPath`; it is killed with the object.
    // After kill() the next server listens on a socket beside it: a server
    // told to end may still be going away for a moment, and a new session
    // must never reach it ("server exited unexpectedly").
    explicit TmuxSession(std::string socketPath);
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // Runs `sh script` in a new session of the size given, in a UTF-8 locale.
    bool start(const std::string& script, int columns = 80, int rows = 25);
    void kill();

    // A tmux command line on this server.
    std::string tmux(const std::string& args) const;
    // The pane's text (flags: those of capture-pane, "-e" for attributes).
    std::string capture(const std::string& flags = "") const;
    // Waits until the pane holds `text`; returns the last capture, so a
    // frame still being drawn is never judged.  The waits allow for a loaded
    // machine: the pane is looked at every 20 ms for up to 15 s.
    std::string wait_for_capture(const std::string& text, const std::string& flags = "") const;
    bool wait_for_screen(const std::string& text) const;
    // Waits until the pane no longer holds `text`.
    bool wait_for_screen_without(const std::string& text) const;
    // Waits until the pane shows exactly `screen` (an earlier capture with
    // the same flags); returns the last capture.
    std::string wait_for_same(const std::string& screen, const std::string& flags = "") const;
    // Sends keys as tmux names them ("F1", "Up", "C-l", "-l text").
    void send_keys(const std::string& keyArgs) const;

    static constexpr int kTries = 750;
    static constexpr int kPauseMs = 20;

private:
    std::string base_;
    std::string socket_;
    int kills_ = 0;
};

#endif
