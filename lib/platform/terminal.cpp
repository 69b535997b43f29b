// The host terminal: descriptors, raw mode, signals, and the ways out.
#include "terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "term_internal.h"
#include "text_charset.h"
#include "vterm.h"

namespace {

// Everything the signal handlers touch is plain data here.
struct TerminalState {
    TermBackend backend = TermBackend::NONE;
    int inFd = -1;
    int outFd = -1;
    bool inTty = false;
    bool outTty = false;
    bool utf8 = true;
    bool mono = false;
    uint8_t eraseByte = 127;
    int pipeRead = -1;
    int pipeWrite = -1;
    struct termios saved {};
    struct termios raw {};
    volatile sig_atomic_t rawActive = 0;   // raw mode is set on inFd
    volatile sig_atomic_t rawWanted = 0;   // raw mode belongs on inFd (not given back)
    volatile sig_atomic_t screenTaken = 0; // the alternate screen is in use
    bool handlersInstalled = false;
    bool mouseUsed = false; // the terminal was asked for mouse reports
    bool atexitRegistered = false;
    std::string programName;
};

TerminalState g;

// Signals that end the program.  The faults (SIGSEGV ...) are always caught;
// the others stay ignored when the program was started with them ignored.
const int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};
const int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ};
constexpr int kSignalSlots = 65;
struct sigaction g_previous[kSignalSlots];

// The handlers run here, so that a stack overflow (SIGSEGV with no stack
// left) still gives the terminal back.
alignas(16) char g_signalStack[64 * 1024];
bool g_signalStackOurs = false;
stack_t g_previousStack;

void write_all(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w > 0) {
            p += w;
            n -= static_cast<size_t>(w);
        } else if (w < 0 && errno == EAGAIN) {
            struct pollfd pfd = {fd, POLLOUT, 0};
            poll(&pfd, 1, 100);
        } else if (w < 0 && errno == EINTR) {
            continue;
        } else {
            return; // the terminal is gone: nothing more to do
        }
    }
}

// Async-signal-safe: only write(2) and tcsetattr(3).
void restore_for_signal() {
    if (g.screenTaken) write_all(g.outFd, kScreenGivenBack, sizeof kScreenGivenBack - 1);
    if (g.rawActive) {
        tcsetattr(g.inFd, TCSADRAIN, &g.saved);
        g.rawActive = 0;
    }
}

void note_signal(char what) {
    if (g.pipeWrite >= 0) {
        ssize_t ignored = write(g.pipeWrite, &what, 1);
        (void)ignored;
    }
}

void reenter_for_signal() {
    if (g.rawWanted && !g.rawActive && tcsetattr(g.inFd, TCSADRAIN, &g.raw) == 0) g.rawActive = 1;
    note_signal('C');
}

void on_exit_signal(int sig) {
    restore_for_signal();
    sigaction(sig, &g_previous[sig], nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
}

void on_stop_signal(int) {
    int savedErrno = errno;
    restore_for_signal();
    struct sigaction dfl {
    }, ours{};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(SIGTSTP, &dfl, &ours);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(SIGTSTP); // stops here until SIGCONT
    sigaction(SIGTSTP, &ours, nullptr);
    reenter_for_signal();
    errno = savedErrno;
}

void on_continue_signal(int) {
    int savedErrno = errno;
    reenter_for_signal();
    errno = savedErrno;
}

void on_resize_signal(int) {
    int savedErrno = errno;
    note_signal('W');
    errno = savedErrno;
}

void install(int sig, void (*handler)(int), bool keepIgnored) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART | SA_ONSTACK;
    sigaction(sig, nullptr, &g_previous[sig]);
    if (keepIgnored && g_previous[sig].sa_handler == SIG_IGN) return;
    sigaction(sig, &sa, nullptr);
}

// An alternate signal stack, unless the program has one already.
void take_signal_stack() {
    if (sigaltstack(nullptr, &g_previousStack) != 0 || !(g_previousStack.ss_flags & SS_DISABLE)) return;
    stack_t ss{};
    ss.ss_sp = g_signalStack;
    ss.ss_size = sizeof g_signalStack;
    g_signalStackOurs = sigaltstack(&ss, nullptr) == 0;
}

void give_back_signal_stack() {
    if (!g_signalStackOurs) return;
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
    g_signalStackOurs = false;
}

void install_handlers() {
    take_signal_stack();
    for (int sig : kFaultSignals) install(sig, on_exit_signal, false);
    for (int sig : kEndingSignals) install(sig, on_exit_signal, sig != SIGTERM);
    install(SIGTSTP, on_stop_signal, true);
    install(SIGCONT, on_continue_signal, false);
    install(SIGWINCH, on_resize_signal, false);
    g.handlersInstalled = true;
}

void remove_handlers() {
    if (!g.handlersInstalled) return;
    for (int sig : kFaultSignals) sigaction(sig, &g_previous[sig], nullptr);
    for (int sig : kEndingSignals) sigaction(sig, &g_previous[sig], nullptr);
    sigaction(SIGTSTP, &g_previous[SIGTSTP], nullptr);
    sigaction(SIGCONT, &g_previous[SIGCONT], nullptr);
    sigaction(SIGWINCH, &g_previous[SIGWINCH], nullptr);
    give_back_signal_stack();
    g.handlersInstalled = false;
}

// Raw mode, flag by flag.
struct termios make_raw(const struct termios& cooked) {
    struct termios t = cooked;
    t.c_iflag &= ~static_cast<tcflag_t>(BRKINT   // a break sends no SIGINT
                                        | ICRNL  // Enter stays 13 (CR), as the PC delivers it
                                        | INLCR  // a line feed stays 10 (Ctrl-J)
                                        | IGNCR  // CR is not dropped
                                        | INPCK  // no parity checking
                                        | ISTRIP // the eighth bit is kept (UTF-8)
                                        | IXON   // Ctrl-S and Ctrl-Q are keys (FLEFT, FILINE), not flow control
                                        | IXOFF);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE);
    t.c_cflag |= CS8;                              // eight-bit characters
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO       // typed characters are not echoed; the program draws them
                                        | ICANON   // no line editing: every byte is available at once
                                        | ISIG     // Ctrl-C, Ctrl-Z, Ctrl-\ arrive as bytes 3, 26, 28
                                        | IEXTEN); // Ctrl-V and Ctrl-O arrive as bytes 22, 15
    // Output processing (OPOST) is left as it is: the screen sends no line
    // feeds, and messages written before the terminal is given back still
    // start at the left margin.
    t.c_cc[VMIN] = 0;  // a read returns at once with what is there:
    t.c_cc[VTIME] = 0; // waiting is done with poll(2)
    return t;
}

bool terminal_without_colour() {
    const char* noColor = getenv("NO_COLOR");
    if (noColor != nullptr && *noColor != '\0') return true;
    const char* term = getenv("TERM");
    if (term == nullptr || *term == '\0') return true;
    std::string t = term;
    return t == "dumb" || t.find("mono") != std::string::npos || t.rfind("vt1", 0) == 0 || t.rfind("vt2", 0) == 0;
}

void at_exit_close() { term_close(); }

void close_pipe() {
    if (g.pipeRead >= 0) close(g.pipeRead);
    if (g.pipeWrite >= 0) close(g.pipeWrite);
    g.pipeRead = g.pipeWrite = -1;
}

void reset_modules() {
    console_state_reset();
    video_state_reset();
    mouse_state_reset();
}

} // namespace

int term_open_fds(int in_fd, int out_fd) {
    term_close();
    g.inFd = in_fd;
    g.outFd = out_fd;
    g.inTty = isatty(in_fd) == 1;
    g.outTty = isatty(out_fd) == 1;
    g.utf8 = host_locale_utf8();
    g.mono = terminal_without_colour();
    g.eraseByte = 127;
    g.mouseUsed = false;
    int fds[2];
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return TERM_ERROR;
    g.pipeRead = fds[0];
    g.pipeWrite = fds[1];
    if (g.inTty && tcgetattr(in_fd, &g.saved) != 0) {
        close_pipe();
        return TERM_ERROR;
    }
    // Handlers first, so that no signal can leave the terminal raw.
    if (g.inTty || g.outTty) install_handlers();
    if (g.inTty) {
        if (g.saved.c_cc[VERASE] != _POSIX_VDISABLE && g.saved.c_cc[VERASE] != 0x1B) g.eraseByte = g.saved.c_cc[VERASE];
        g.raw = make_raw(g.saved);
        g.rawActive = 1;
        g.rawWanted = 1;
        // TCSADRAIN keeps what was typed before the program started.
        if (tcsetattr(in_fd, TCSADRAIN, &g.raw) != 0) {
            g.rawActive = 0;
            g.rawWanted = 0;
            remove_handlers();
            close_pipe();
            return TERM_ERROR;
        }
    }
    if (!g.atexitRegistered) {
        atexit(at_exit_close);
        g.atexitRegistered = true;
    }
    reset_modules();
    g.backend = TermBackend::HOST;
    return TERM_OK;
}

int term_open() { return term_open_fds(0, 1); }

void term_close() {
    if (g.backend == TermBackend::NONE) return;
    if (g.backend == TermBackend::HOST) {
        if (mouse_reporting() && !video_screen_taken()) term_write(kMouseReportsOff);
        video_release(); // screen given back (mouse, attributes, cursor, main screen)
        term_release_modes();
        // Mouse reports still on their way must not reach the shell.
        if (g.inTty && g.mouseUsed) tcflush(g.inFd, TCIFLUSH);
        remove_handlers();
        close_pipe();
    }
    g.backend = TermBackend::NONE;
    reset_modules();
}

bool term_is_open() { return g.backend != TermBackend::NONE; }

int term_size(int* cols, int* rows) {
    *cols = 80;
    *rows = 25;
    TermBackend backend = term_backend();
    if (backend == TermBackend::VIRTUAL) {
        *cols = vterm_option_cols();
        *rows = vterm_option_rows();
        return TERM_OK;
    }
    struct winsize ws {};
    for (int fd : {g.outFd, g.inFd}) {
        if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
            *cols = ws.ws_col;
            *rows = ws.ws_row;
            return TERM_OK;
        }
    }
    return TERM_OK;
}

void term_set_program_name(const char* name) { g.programName = name ? name : ""; }

// ---- internal interface ----

void term_select_virtual() {
    term_close();
    g.backend = TermBackend::VIRTUAL;
    reset_modules();
}

void term_deselect_virtual() {
    if (g.backend != TermBackend::VIRTUAL) return;
    g.backend = TermBackend::NONE;
    reset_modules();
}

const char* term_program_name() {
    if (!g.programName.empty()) return g.programName.c_str();
    return program_invocation_short_name;
}

TermBackend term_backend() {
    if (g.backend == TermBackend::NONE && term_open() != TERM_OK) {
        // The terminal refused raw mode: go on as with redirected input.
        g.inFd = 0;
        g.outFd = 1;
        g.inTty = false;
        g.outTty = isatty(1) == 1;
        reset_modules();
        g.backend = TermBackend::HOST;
    }
    return g.backend;
}

bool term_input_is_device() {
    if (term_backend() == TermBackend::VIRTUAL) return vterm_current_options().inputIsDevice;
    return g.inTty;
}

bool term_utf8() {
    if (term_backend() == TermBackend::VIRTUAL) return vterm_current_options().utf8;
    return g.utf8;
}

bool term_mono() {
    if (term_backend() == TermBackend::VIRTUAL) return vterm_current_options().mono;
    return g.mono;
}

bool term_mouse_allowed() {
    if (term_backend() == TermBackend::VIRTUAL)
        return vterm_current_options().mousePresent && vterm_current_options().inputIsDevice;
    return g.inTty && getenv("KOVA_NOMOUSE") == nullptr;
}

KeyParseOptions term_parse_options() {
    KeyParseOptions options;
    if (term_backend() == TermBackend::VIRTUAL) {
        options.eraseByte = vterm_current_options().eraseByte;
        options.utf8 = vterm_current_options().utf8;
    } else {
        options.eraseByte = g.eraseByte;
        options.utf8 = g.utf8;
    }
    return options;
}

int term_input_fd() { return g.inFd; }
int term_signal_fd() { return g.pipeRead; }

void term_write(const std::string& bytes) {
    if (bytes.empty()) return;
    if (term_backend() == TermBackend::VIRTUAL)
        vterm_append_output(bytes);
    else
        write_all(g.outFd, bytes.data(), bytes.size());
}

void term_take_modes() {
    if (g.backend != TermBackend::HOST || !g.inTty) return;
    g.rawWanted = 1;
    if (!g.rawActive && tcsetattr(g.inFd, TCSADRAIN, &g.raw) == 0) g.rawActive = 1;
}

void term_release_modes() {
    if (g.backend != TermBackend::HOST || !g.inTty) return;
    g.rawWanted = 0;
    if (g.rawActive) {
        tcsetattr(g.inFd, TCSADRAIN, &g.saved);
        g.rawActive = 0;
    }
}

void term_note_mouse_reporting() { g.mouseUsed = true; }

void term_note_screen_taken(bool taken) {
    if (g.backend == TermBackend::HOST) g.screenTaken = taken ? 1 : 0;
}

std::string term_take_signal_notes() {
    std::string notes;
    if (g.pipeRead < 0) return notes;
    char buf[64];
    ssize_t n;
    while ((n = read(g.pipeRead, buf, sizeof buf)) > 0) notes.append(buf, static_cast<size_t>(n));
    return notes;
}

int64_t term_now_ms() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}
