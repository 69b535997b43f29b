// The demo program under tmux: keys sent as a terminal sends them arrive as
// the key codes of the screen library, the screen shows boxes, glyphs and
// colours, and the terminal is given back at the end.
#include "tmux_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

class Tmux : public TmuxTest {
protected:
    std::string tmux(const std::string& args) const { return session.tmux(args); }

    // Starts the demo in an 80 x 25 session, with the environment settings
    // given; after it ends the shell prints its status, the terminal modes
    // and, when all that is written, kEnded.
    void start_demo(const std::string& settings = "") {
        std::ofstream script(dir / "run.sh");
        script << "unset NO_COLOR ZAVOTERM KOVA_NOMOUSE DEMO_BUSY_MS\n"
               << "export LANG=C.UTF-8 LC_ALL=C.UTF-8 " << settings << "\n"
               << shell_quoted(KOVA_E2E_DEMO) << " " << shell_quoted((dir / "keys.log").string()) << "\n"
               << "echo EXITED $?\n"
               << "stty -a | tr ' ' '\\n' | grep -x -e icanon -e -icanon -e echo -e -echo -e isig -e -isig | tr '\\n' "
                  "' '\n"
               << "echo\necho " << kEnded << "\nsleep 60\n";
        script.close();
        ASSERT_TRUE(session.start((dir / "run.sh").string())) << "tmux did not start";
        ASSERT_TRUE(wait_for_log_lines(1)) << "the demo did not start";
    }

    std::vector<std::string> log_lines() const {
        std::ifstream in(dir / "keys.log");
        std::vector<std::string> lines;
        std::string line;
        while (std::getline(in, line)) lines.push_back(line);
        return lines;
    }

    // The shell's last line after the demo: what stands before it is complete.
    static constexpr const char* kEnded = "SHELL-DONE";

    // Waits until the demo has ended and the shell has written its status
    // and the terminal modes; returns the screen then.
    std::string wait_for_shell() const { return wait_for_capture(kEnded); }

    bool wait_for_log_lines(size_t n) const {
        for (int i = 0; i < TmuxSession::kTries; ++i) {
            if (log_lines().size() >= n) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(TmuxSession::kPauseMs));
        }
        return false;
    }

    std::string capture(const std::string& flags = "") const { return session.capture(flags); }
    std::string wait_for_capture(const std::string& text, const std::string& flags = "") const {
        return session.wait_for_capture(text, flags);
    }
    bool wait_for_screen(const std::string& text) const { return session.wait_for_screen(text); }

    // Sends one key (a tmux key name, or literal text with -l) and waits until
    // the demo has logged it, so that keys never run together.
    void send(const std::string& keyArgs) {
        size_t before = log_lines().size();
        session.send_keys(keyArgs);
        ASSERT_TRUE(wait_for_log_lines(before + 1)) << "no key code logged for " << keyArgs;
    }
};

TEST_F(Tmux, DemoShowsBoxesAndColoursReadsKeysAndGivesTheTerminalBack) {
    start_demo();
    ASSERT_TRUE(wait_for_screen("Press keys; q quits"));
    struct Key {
        std::string tmuxArgs;
        std::string logged;
    };
    const std::vector<Key> keys = {
        {"Up", "331"},
        {"Down", "310"},
        {"PgUp", "329"},
        {"PgDn", "324"},
        {"Home", "328"},
        {"End", "311"},
        {"Left", "318"},
        {"Right", "323"},
        {"F1", "257"},
        {"S-F2", "270"},
        {"C-F3", "283"},
        {"M-F4", "296"},
        {"C-Left", "320"},
        {"C-Right", "319"},
        {"IC", "316"},
        {"DC", "308"},
        {"BSpace", "315"},
        {"Enter", "312"},
        {"Tab", "9"},
        {"Escape", "313"},
        {"-l \xc3\xa9", "130"}, // e acute: code page 437 byte 82h
        {"C-c", "break"},
        {"C-Space", "32"},
        {"a", "97"},
        // Mouse reports as the terminal sends them (SGR form): a movement, then
        // a left press (not armed: no event) and release.
        {"-H 1b 5b 3c 33 35 3b 33 30 3b 37 4d", "mouse 1 30 7"},
        {"-H 1b 5b 3c 30 3b 33 30 3b 37 4d 1b 5b 3c 30 3b 33 30 3b 37 6d", "mouse 4 30 7"},
    };
    EXPECT_EQ(run_command(tmux("display-message -p '#{alternate_on} #{mouse_any_flag} #{mouse_sgr_flag}'")), "1 1 1\n");
    for (const Key& k : keys) {
        SCOPED_TRACE(k.tmuxArgs);
        send(k.tmuxArgs);
        EXPECT_EQ(log_lines().back(), k.logged);
    }
    ASSERT_TRUE(wait_for_screen("key 97"));

    std::string screen = capture();
    EXPECT_NE(screen.find("\u2554\u2550Colours\u2550"), std::string::npos) << screen; // double frame and title
    EXPECT_NE(screen.find("\u2502"), std::string::npos);                              // single frame
    EXPECT_NE(screen.find("Keys"), std::string::npos);
    EXPECT_NE(screen.find("Glyphs: \u00e9 \u00df \u2191 \u2193 \u2588 \u2591"), std::string::npos);
    std::string coloured = capture("-e");
    EXPECT_NE(coloured.find("44m white on blue"), std::string::npos) << coloured;
    EXPECT_NE(coloured.find("93"), std::string::npos);  // bright yellow foreground
    EXPECT_NE(coloured.find("47m"), std::string::npos); // grey background

    send("q");
    std::string after = wait_for_shell();
    ASSERT_NE(after.find("EXITED 0"), std::string::npos) << after;
    EXPECT_EQ(after.find("Colours"), std::string::npos) << "the shell's screen is back";
    EXPECT_EQ(run_command(tmux("display-message -p '#{alternate_on} #{mouse_any_flag}'")), "0 0\n");
    EXPECT_NE(after.find("isig icanon echo"), std::string::npos) << after;
}

// Keys typed while the program is busy with a backlog (each key keeps it
// busy a few milliseconds): an Esc, then a letter 0.3 s later, are the Esc
// key and the letter, not Alt and the letter, although both wait unread.
TEST_F(Tmux, EscThenALetterWhileTheProgramIsBusyAreTwoKeys) {
    start_demo("DEMO_BUSY_MS=4");
    ASSERT_TRUE(wait_for_screen("Press keys; q quits"));
    const size_t backlog = 200; // 0.8 s of work at the least
    run_command(tmux("send-keys -l " + std::string(backlog, 'a')));
    run_command(tmux("send-keys Escape"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    run_command(tmux("send-keys x"));
    ASSERT_TRUE(wait_for_log_lines(1 + backlog + 2))
        << log_lines().size() - 1 << " keys, the last " << log_lines().back();
    std::vector<std::string> lines = log_lines();
    EXPECT_EQ(lines[backlog], "97");
    EXPECT_EQ(lines[backlog + 1], "313") << "Esc";
    EXPECT_EQ(lines[backlog + 2], "120") << "x";
    EXPECT_EQ(lines.size(), 1 + backlog + 2);
}

// A terminal without colours (NO_COLOR, a colourless TERM) is a monochrome
// adapter: highlights in reverse and bold, no colour at all.
TEST_F(Tmux, ColourlessTerminalShowsTheMonochromeStyle) {
    for (const std::string settings : {"NO_COLOR=1", "TERM=dumb"}) {
        SCOPED_TRACE(settings);
        session.kill();
        fs::remove(dir / "keys.log");
        start_demo(settings);
        ASSERT_TRUE(wait_for_screen("Press keys; q quits"));
        std::string coloured = wait_for_capture("\x1b[7m reverse", "-e");
        EXPECT_NE(coloured.find("\x1b[7m reverse"), std::string::npos) << coloured;
        EXPECT_NE(coloured.find("\x1b[1m bright green"), std::string::npos);
        EXPECT_EQ(coloured.find("44m"), std::string::npos) << "no colour";
        EXPECT_NE(capture().find("\u2554\u2550Colours\u2550"), std::string::npos);
        send("q");
        std::string after = wait_for_shell();
        ASSERT_NE(after.find("EXITED 0"), std::string::npos) << after;
        EXPECT_NE(after.find("isig icanon echo"), std::string::npos) << after;
    }
}

} // namespace
