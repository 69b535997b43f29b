// The host terminal on a pseudo-terminal: raw mode entered and given back on
// the ways out, keys as a terminal types them, stop and continue, resize.
#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/console.h"
#include "platform/mouse.h"
#include "platform/video.h"

namespace {

struct Child {
    pid_t pid = -1;
    int master = -1;
    int slave = -1;
    int report = -1;    // child -> test
    int control = -1;   // test -> child
    std::string screen; // everything the child wrote to the terminal
    ~Child() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        for (int fd : {master, slave, report, control})
            if (fd >= 0) close(fd);
    }
};

// Channels the child body uses.
struct ChildSide {
    int tty;
    int report;
    int control;
    void say(const std::string& s) const { ASSERT_EQ(write(report, s.data(), s.size()), ssize_t(s.size())); }
    char wait_word() const {
        char c = 0;
        return read(control, &c, 1) == 1 ? c : 0;
    }
};

bool is_raw(int fd) {
    struct termios t;
    if (tcgetattr(fd, &t) != 0) return false;
    return (t.c_lflag & (ECHO | ICANON | ISIG | IEXTEN)) == 0 && (t.c_iflag & (IXON | ICRNL)) == 0;
}

bool is_cooked(int fd) {
    struct termios t;
    if (tcgetattr(fd, &t) != 0) return false;
    return (t.c_lflag & (ECHO | ICANON | ISIG)) == (ECHO | ICANON | ISIG) && (t.c_iflag & ICRNL) != 0;
}

void spawn(Child* c, const std::function<void(const ChildSide&)>& body, int cols = 80, int rows = 25) {
    struct winsize ws {};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    ASSERT_EQ(openpty(&c->master, &c->slave, nullptr, nullptr, &ws), 0);
    fcntl(c->master, F_SETFL, O_NONBLOCK);
    ASSERT_TRUE(is_cooked(c->slave)) << "a new pseudo-terminal starts in cooked mode";
    int up[2], down[2];
    ASSERT_EQ(pipe(up), 0);
    ASSERT_EQ(pipe(down), 0);
    c->pid = fork();
    ASSERT_GE(c->pid, 0);
    if (c->pid == 0) {
        setpgid(0, 0); // a process group of its own, so a stop really stops it
        for (int sig : {SIGINT, SIGHUP, SIGQUIT, SIGPIPE, SIGTSTP}) signal(sig, SIG_DFL); // not ignored by the runner
        struct rlimit noCore = {0, 0};
        setrlimit(RLIMIT_CORE, &noCore); // SIGQUIT and SIGSEGV leave no core file
        close(up[0]);
        close(down[1]);
        close(c->master);
        body(ChildSide{c->slave, up[1], down[0]});
        exit(0);
    }
    close(up[1]);
    close(down[0]);
    c->report = up[0];
    c->control = down[1];
}

void drain_master(Child* c) {
    char buf[4096];
    ssize_t n;
    while ((n = read(c->master, buf, sizeof buf)) > 0) c->screen.append(buf, static_cast<size_t>(n));
}

// Reads n bytes of the child's report, draining its terminal output meanwhile.
std::string read_report(Child* c, size_t n, int timeoutMs = 3000) {
    std::string got;
    int waited = 0;
    while (got.size() < n && waited < timeoutMs) {
        struct pollfd pfd[2] = {{c->report, POLLIN, 0}, {c->master, POLLIN, 0}};
        poll(pfd, 2, 20);
        waited += 20;
        drain_master(c);
        if (pfd[0].revents & POLLIN) {
            char buf[64];
            ssize_t r = read(c->report, buf, std::min(sizeof buf, n - got.size()));
            if (r > 0) got.append(buf, static_cast<size_t>(r));
            if (r == 0) break;
        }
    }
    return got;
}

void send(const Child& c, const std::string& bytes) {
    ASSERT_EQ(write(c.master, bytes.data(), bytes.size()), ssize_t(bytes.size()));
}

bool wait_until(const std::function<bool()>& ok, Child* c) {
    for (int i = 0; i < 150; ++i) {
        drain_master(c);
        if (ok()) return true;
        usleep(20000);
    }
    return false;
}

// Bytes typed that the child has not read yet.
size_t queued(const Child& c) {
    int n = 0;
    return ioctl(c.slave, FIONREAD, &n) == 0 ? static_cast<size_t>(n) : 0;
}

bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

const char kScreenBack[] = "\x1b[?25h\x1b[?1049l";

// Opens the terminal, takes the screen, says 'R', then reads keys for ever
// and reports every byte.
void key_reporter(const ChildSide& side) {
    if (term_open_fds(side.tty, side.tty) != TERM_OK || vid_set_mode(3) != 0) side.say("E");
    side.say("R");
    for (;;) {
        if (con_wait_input(-1) < 0) exit(3);
        int b;
        while ((b = con_poll_byte()) != -1) side.say(std::string(1, static_cast<char>(b)));
    }
}

TEST(TerminalPty, RawModeIsGivenBackAtNormalExit) {
    Child c;
    spawn(&c, [](const ChildSide& side) {
        if (term_open_fds(side.tty, side.tty) != TERM_OK || vid_set_mode(3) != 0) side.say("E");
        side.say("R");
        side.wait_word();
        exit(0); // the atexit hook gives the terminal back
    });
    ASSERT_EQ(read_report(&c, 1), "R");
    EXPECT_TRUE(is_raw(c.slave));
    ASSERT_EQ(write(c.control, "q", 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(c.pid, &status, 0), c.pid);
    c.pid = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(is_cooked(c.slave));
    drain_master(&c);
    EXPECT_NE(c.screen.find("\x1b[?1049h"), std::string::npos);
    EXPECT_TRUE(ends_with(c.screen, kScreenBack));
}

// Waits for the child's end by `sig`; the terminal must be given back.
void expect_ended_by(Child* c, int sig) {
    int status = 0;
    ASSERT_EQ(waitpid(c->pid, &status, 0), c->pid);
    c->pid = -1;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    EXPECT_TRUE(is_cooked(c->slave));
    drain_master(c);
    EXPECT_TRUE(ends_with(c->screen, kScreenBack));
}

TEST(TerminalPty, SignalsThatEndTheProgramGiveTheTerminalBack) {
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGSEGV, SIGABRT, SIGALRM, SIGUSR1, SIGXFSZ}) {
        SCOPED_TRACE(strsignal(sig));
        Child c;
        spawn(&c, key_reporter);
        ASSERT_EQ(read_report(&c, 1), "R");
        ASSERT_TRUE(is_raw(c.slave));
        kill(c.pid, sig);
        expect_ended_by(&c, sig);
    }
}

volatile int g_depthLimit = -1; // never reached: the recursion runs out of stack

int recurse(int depth) {
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    if (depth == g_depthLimit) return frame[0];
    return recurse(depth + 1) + frame[0];
}

TEST(TerminalPty, StackOverflowGivesTheTerminalBack) {
    Child c;
    spawn(&c, [](const ChildSide& side) {
        if (term_open_fds(side.tty, side.tty) != TERM_OK || vid_set_mode(3) != 0) side.say("E");
        side.say("R");
        side.wait_word();
        exit(recurse(0));
    });
    ASSERT_EQ(read_report(&c, 1), "R");
    ASSERT_TRUE(is_raw(c.slave));
    ASSERT_EQ(write(c.control, "g", 1), 1);
    expect_ended_by(&c, SIGSEGV);
}

TEST(TerminalPty, EndOfInputExitGivesTheTerminalBack) {
    Child c;
    spawn(&c, key_reporter);
    ASSERT_EQ(read_report(&c, 1), "R");
    close(c.master); // the terminal hangs up: the wait reports the end
    c.master = -1;
    int status = 0;
    ASSERT_EQ(waitpid(c.pid, &status, 0), c.pid);
    c.pid = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
}

TEST(TerminalPty, KeysAsTheTerminalTypesThem) {
    Child c;
    // The terminal types UTF-8 (the e acute below) only in a UTF-8 locale,
    // whatever the locale of the machine that runs the test.
    spawn(&c, [](const ChildSide& side) {
        setenv("LC_ALL", "C.UTF-8", 1);
        key_reporter(side);
    });
    ASSERT_EQ(read_report(&c, 1), "R");
    struct Typed {
        const char* name;
        std::string bytes;
        std::string dos;
    };
    const Typed typed[] = {
        {"Ctrl-C is a byte", "\x03", "\x03"},
        {"Ctrl-Z is a byte", "\x1a", "\x1a"},
        {"Ctrl-S is a byte", "\x13", "\x13"},
        {"Enter stays CR", "\r", "\r"},
        {"erase is Backspace", "\x7f", "\x08"},
        {"Up", "\x1b[A", std::string("\x00\x48", 2)},
        {"Delete", "\x1b[3~", std::string("\x00\x53", 2)},
        {"lone Esc", "\x1b", "\x1b"},
        {"Alt-x", "\x1bx", std::string("\x00\x2d", 2)},
        {"e acute", "\xc3\xa9", "\x82"},
    };
    for (const Typed& t : typed) {
        SCOPED_TRACE(t.name);
        send(c, t.bytes);
        EXPECT_EQ(read_report(&c, t.dos.size()), t.dos);
    }
    // An Esc and a letter typed apart are two keys.
    send(c, "\x1b");
    usleep(150000);
    send(c, "x");
    EXPECT_EQ(read_report(&c, 2), "\x1bx");
}

// Reads one key of what is typed first, is busy until told to go on, then
// reports every byte as key_reporter does.
void busy_reader(const ChildSide& side) {
    if (term_open_fds(side.tty, side.tty) != TERM_OK || vid_set_mode(3) != 0) side.say("E");
    side.say("R");
    side.wait_word(); // the first keys have been typed
    if (con_wait_input(-1) < 0) exit(3);
    side.say(std::string(1, static_cast<char>(con_poll_byte())));
    side.wait_word(); // busy while the later keys are typed
    for (;;) {
        if (con_wait_input(-1) < 0) exit(3);
        int b;
        while ((b = con_poll_byte()) != -1) side.say(std::string(1, static_cast<char>(b)));
    }
}

// An Esc (or a cut sequence) whose wait ran out while the program was busy
// is decided by when it came: a letter typed 100 ms later is a key of its
// own, not joined to it (Esc x would be Alt-X).
TEST(TerminalPty, EscWaitingWhileTheProgramIsBusyIsDecidedByWhenItCame) {
    struct Case {
        const char* what;
        std::string first;
        std::string keys; // after the 'a' read first; "x" is typed later
    } cases[] = {
        {"Esc", "ab\x1b", "b\x1bx"},
        {"Esc O", "ab\x1bO", std::string("b\x00\x18x", 4)}, // Alt-O
        {"a CSI without its end", "ab\x1b[", "b\x1b[x"},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        Child c;
        spawn(&c, busy_reader);
        ASSERT_EQ(read_report(&c, 1), "R");
        send(c, t.first);
        ASSERT_TRUE(wait_until([&] { return queued(c) == t.first.size(); }, &c)) << "typed before the read";
        ASSERT_EQ(write(c.control, "g", 1), 1);
        ASSERT_EQ(read_report(&c, 1), "a");
        usleep(100000);
        send(c, "x");
        ASSERT_TRUE(wait_until([&] { return queued(c) == 1; }, &c)) << "typed while busy";
        ASSERT_EQ(write(c.control, "g", 1), 1);
        EXPECT_EQ(read_report(&c, t.keys.size()), t.keys);
    }
}

TEST(TerminalPty, KeysTypedBeforeTheStartAreKept) {
    Child c;
    spawn(&c, [](const ChildSide& side) {
        side.wait_word(); // the keys are typed first
        key_reporter(side);
    });
    send(c, "ab");
    // The terminal is still in cooked mode: its echo shows it has the keys.
    ASSERT_TRUE(wait_until([&] { return c.screen.find("ab") != std::string::npos; }, &c)) << "typed before the start";
    ASSERT_EQ(write(c.control, "g", 1), 1);
    EXPECT_EQ(read_report(&c, 3), "Rab");
}

TEST(TerminalPty, StopGivesTheTerminalBackAndContinueTakesItAgain) {
    Child c;
    spawn(&c, key_reporter);
    ASSERT_EQ(read_report(&c, 1), "R");
    drain_master(&c);
    c.screen.clear();
    kill(c.pid, SIGTSTP);
    int status = 0;
    ASSERT_EQ(waitpid(c.pid, &status, WUNTRACED), c.pid);
    ASSERT_TRUE(WIFSTOPPED(status));
    EXPECT_TRUE(is_cooked(c.slave));
    drain_master(&c);
    EXPECT_TRUE(ends_with(c.screen, kScreenBack));
    c.screen.clear();
    kill(c.pid, SIGCONT);
    EXPECT_TRUE(wait_until([&] { return is_raw(c.slave); }, &c));
    EXPECT_TRUE(wait_until([&] { return c.screen.find("\x1b[2J") != std::string::npos; }, &c))
        << "repainted after the stop";
    EXPECT_NE(c.screen.find("\x1b[?1049h"), std::string::npos);
    send(c, "k");
    EXPECT_EQ(read_report(&c, 1), "k");
}

TEST(TerminalPty, SmallTerminalRefusedAndResizeRepaints) {
    Child c;
    spawn(
        &c,
        [](const ChildSide& side) {
            term_open_fds(side.tty, side.tty);
            term_set_program_name("demo");
            side.say(vid_set_mode(3) == -1 ? "F" : "?");
            struct winsize ws {};
            ws.ws_col = 100;
            ws.ws_row = 30;
            ioctl(side.tty, TIOCSWINSZ, &ws);
            side.say(vid_set_mode(3) == 0 ? "O" : "?");
            vid_memory(0xB800)[0] = 'Z';
            vid_present();
            side.say("R");
            for (;;)
                if (con_wait_input(-1) < 0) exit(3);
        },
        70, 20);
    EXPECT_EQ(read_report(&c, 3), "FOR");
    drain_master(&c);
    c.screen.clear();
    kill(c.pid, SIGWINCH);
    EXPECT_TRUE(wait_until([&] { return c.screen.find("Z") != std::string::npos; }, &c));
    EXPECT_NE(c.screen.find("\x1b[2J"), std::string::npos);
}

// The window shrunk below 80x24 is cleared and says in its middle what it
// needs; keys typed meanwhile are kept, not handed out; enlarged, the whole
// screen comes back and the keys reach the program.
TEST(TerminalPty, ShrunkTheTerminalSaysWhatItNeedsAndKeepsTheKeys) {
    Child c;
    spawn(&c, [](const ChildSide& side) {
        term_open_fds(side.tty, side.tty);
        if (vid_set_mode(3) != 0) exit(2);
        vid_memory(0xB800)[0] = 'Z';
        vid_present();
        side.say("R");
        for (;;) {
            if (con_wait_input(-1) < 0) exit(3);
            int b = con_poll_byte();
            if (b > 0) side.say(std::string(1, static_cast<char>(b)));
        }
    });
    ASSERT_EQ(read_report(&c, 1), "R");
    auto resize = [&](int cols, int rows) {
        struct winsize ws {};
        ws.ws_col = static_cast<unsigned short>(cols);
        ws.ws_row = static_cast<unsigned short>(rows);
        ioctl(c.master, TIOCSWINSZ, &ws);
        drain_master(&c);
        c.screen.clear();
        kill(c.pid, SIGWINCH);
    };
    resize(60, 20);
    EXPECT_TRUE(wait_until(
        [&] {
            return c.screen.find("\x1b[10;6HThe window must be at least 80 columns by 24 lines") != std::string::npos;
        },
        &c))
        << c.screen;
    EXPECT_NE(c.screen.find("\x1b[2J"), std::string::npos);
    EXPECT_EQ(c.screen.find('Z'), std::string::npos);
    send(c, "k");
    EXPECT_TRUE(wait_until([&] { return queued(c) == 0; }, &c)) << "taken into the program's buffer";
    struct pollfd pfd = {c.report, POLLIN, 0};
    EXPECT_EQ(poll(&pfd, 1, 0), 0) << "held while the terminal is too small";
    resize(80, 25);
    EXPECT_EQ(read_report(&c, 1), "k");
    EXPECT_TRUE(wait_until([&] { return c.screen.find("\x1b[HZ") != std::string::npos; }, &c)) << c.screen;
}

// The locale decides between UTF-8 glyphs and ASCII stand-ins; NO_COLOR and
// a colourless TERM make the equipment list report a monochrome adapter.
TEST(TerminalPty, EnvironmentChoosesGlyphsAndColours) {
    struct Case {
        const char* lcAll;
        const char* lang;
        const char* term;
        const char* noColor;
        const char* glyph; // how a double upper-left corner is sent
        char equipment;    // 'C' colour, 'M' monochrome
    };
    const Case cases[] = {
        {"", "C.UTF-8", "xterm", nullptr, "\u2554", 'C'},
        {"", "en_US.utf8", "screen", "", "\u2554", 'C'}, // an empty NO_COLOR does not count
        {"C", "C.UTF-8", "xterm", nullptr, "+", 'C'},    // LC_ALL comes first
        {"", "", "xterm", nullptr, "+", 'C'},            // no locale: POSIX
        {"", "C.UTF-8", "xterm", "1", "\u2554", 'M'},
        {"", "C.UTF-8", "dumb", nullptr, "\u2554", 'M'},
        {"", "C.UTF-8", "xterm-mono", nullptr, "\u2554", 'M'},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.lcAll << "/" << k.lang << "/" << k.term << "/"
                                        << (k.noColor ? k.noColor : "-"));
        Child c;
        spawn(&c, [&k](const ChildSide& side) {
            setenv("LC_ALL", k.lcAll, 1);
            unsetenv("LC_CTYPE");
            setenv("LANG", k.lang, 1);
            setenv("TERM", k.term, 1);
            if (k.noColor)
                setenv("NO_COLOR", k.noColor, 1);
            else
                unsetenv("NO_COLOR");
            term_open_fds(side.tty, side.tty);
            side.say((vid_equipment_list() & 0x30) == 0x30 ? "M" : "C");
            vid_set_mode(3);
            vid_memory(0xB800)[2 * 81] = 0xC9;
            vid_present();
            side.say("R");
        });
        EXPECT_EQ(read_report(&c, 2), std::string(1, k.equipment) + "R");
        int status;
        waitpid(c.pid, &status, 0);
        c.pid = -1;
        drain_master(&c);
        size_t at = c.screen.find("\x1b[2;2H");
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(c.screen.substr(at + 6, strlen(k.glyph)), k.glyph);
    }
}

TEST(TerminalPty, MouseDriverFollowsTheSwitch) {
    Child c;
    spawn(&c, [](const ChildSide& side) {
        unsetenv("KOVA_NOMOUSE");
        term_open_fds(side.tty, side.tty);
        side.say(mouse_vector_present() ? "Y" : "N");
        setenv("KOVA_NOMOUSE", "", 1);
        side.say(mouse_vector_present() ? "Y" : "N");
        side.say(mouse_reset() == -1 ? "A" : "?");
    });
    EXPECT_EQ(read_report(&c, 3), "YNA");
}

} // namespace
