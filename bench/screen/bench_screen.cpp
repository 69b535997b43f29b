// Screen benchmark: bytes sent to the terminal for typical screen changes,
// and the CPU time a program spends waiting five seconds for a key.
//
// The screen is written to a scratch file on the host backend, so every byte
// the terminal would receive is counted.
// The screen library's headers come before <pty.h>, whose termios macros
// (FF1 ...) would clash with its key names.
#include "screen/keys.h"
#include "screen/screen.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/terminal.h"
#include "platform/video.h"

namespace {

int g_out = -1;

off_t bytes_written() {
    struct stat st;
    fstat(g_out, &st);
    return st.st_size;
}

void put(int row, int col, const std::string& text, uint8_t attr) {
    uint8_t* mem = vid_memory(0xB800);
    for (size_t i = 0; i < text.size() && col + i < VID_COLS; ++i) {
        size_t cell = static_cast<size_t>(row * VID_COLS + col) + i;
        mem[2 * cell] = static_cast<uint8_t>(text[i]);
        mem[2 * cell + 1] = attr;
    }
}

// Bytes vid_present sends after `change` ran.
template <class F>
long present_cost(F change) {
    change();
    off_t before = bytes_written();
    vid_present();
    return static_cast<long>(bytes_written() - before);
}

// A screen like the dictionary's: frames, a list pane, a status line.
void draw_screen() {
    std::string frame = "\xc9" + std::string(78, '\xcd') + "\xbb";
    put(0, 0, frame, 0x1F);
    for (int row = 1; row < 23; ++row) {
        put(row, 0, "\xba", 0x1F);
        put(row, 1, std::string(78, ' '), 0x17);
        put(row, 79, "\xba", 0x1F);
    }
    put(23, 0, "\xc8" + std::string(78, '\xcd') + "\xbc", 0x1F);
    put(24, 0, " Create  Delete  Modify  Pattern  Field names  Help  Quit" + std::string(23, ' '), 0x70);
}

// Every cell different from the last fill, in two attributes.
void fill_all(int seed) {
    for (int row = 0; row < VID_ROWS; ++row) {
        std::string text;
        for (int col = 0; col < VID_COLS; ++col) text += static_cast<char>('!' + (row * 7 + col + seed) % 90);
        put(row, 0, text, row % 2 ? 0x17 : 0x1E);
    }
}

// A page of twelve entries of 59 columns, one highlighted: term, then the
// definition.  Pages of different entries share no cell.
void draw_list(int page) {
    static const char* const kWords[] = {"alpha",  "bravo",  "cobalt", "delta",   "ember",  "fjord",
                                         "garnet", "harbor", "indigo", "juniper", "kelvin", "lumen"};
    for (int line = 0; line < 12; ++line) {
        const char* word = kWords[(line + page * 5) % 12];
        std::string text = std::string(1, static_cast<char>('A' + page % 26)) + word;
        text.resize(15, ' ');
        for (int i = 0; static_cast<int>(text.size()) < 59; ++i) text += kWords[(line + i + page) % 12][i % 5];
        put(5 + line, 10, text, line == 3 ? 0x70 : 0x1E);
    }
}

int changed_cells(const uint8_t* before) {
    const uint8_t* mem = vid_memory(0xB800);
    int n = 0;
    for (int i = 0; i < VID_CELLS; ++i)
        if (mem[2 * i] != before[2 * i] || mem[2 * i + 1] != before[2 * i + 1]) ++n;
    return n;
}

template <class F>
long report(const char* what, F change) {
    uint8_t before[VID_CELLS * 2];
    std::memcpy(before, vid_memory(0xB800), sizeof before);
    long bytes = present_cost(change);
    int cells = changed_cells(before);
    std::printf("%-34s %6ld bytes for %4d changed cells: %.2f bytes per changed cell\n", what, bytes, cells,
                cells ? static_cast<double>(bytes) / cells : 0.0);
    return bytes;
}

void measure_traffic() {
    char path[] = "/tmp/bench_screen_XXXXXX";
    g_out = mkstemp(path);
    unlink(path);
    int in = open("/dev/null", O_RDONLY);
    if (g_out < 0 || in < 0 || term_open_fds(in, g_out) != TERM_OK) {
        std::fprintf(stderr, "bench_screen: cannot open the terminal services\n");
        exit(1);
    }
    off_t start = bytes_written();
    if (vid_set_mode(3) != 0) exit(1);
    std::printf("%-34s %6ld bytes\n", "setting the video mode", static_cast<long>(bytes_written() - start));
    report("first paint of a dictionary screen", [] {
        draw_screen();
        draw_list(0);
    });
    long list = report("list page change (12 x 59 cells)", [] { draw_list(1); });
    std::printf("%-34s %.2f bytes per cell of the 708; target <= 1.5 bytes per changed cell\n", "", list / 708.0);
    report("one-line change (78 cells)", [] { put(20, 1, std::string(78, '='), 0x1F); });
    report("unchanged flush", [] {});
    fill_all(0);
    vid_present();
    report("full repaint (every cell changed)", [] { fill_all(1); });
    term_close();
    close(g_out);
    close(in);
}

double cpu_seconds(const struct rusage& ru) {
    return ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6 + ru.ru_stime.tv_sec + ru.ru_stime.tv_usec / 1e6;
}

// Runs `wait_for_key` in a child on a pseudo-terminal, types a key after
// `seconds`, and returns the child's CPU time.
double child_cpu_while_waiting(void (*wait_for_key)(), double seconds) {
    int master, slave;
    struct winsize ws {};
    ws.ws_col = 80;
    ws.ws_row = 25;
    if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        close(master);
        dup2(slave, 0);
        dup2(slave, 1);
        wait_for_key();
        _exit(0);
    }
    close(slave);
    struct timeval start, now;
    gettimeofday(&start, nullptr);
    char buf[4096];
    for (;;) {
        gettimeofday(&now, nullptr);
        double elapsed = (now.tv_sec - start.tv_sec) + (now.tv_usec - start.tv_usec) / 1e6;
        if (elapsed >= seconds) break;
        struct pollfd pfd = {master, POLLIN, 0};
        if (poll(&pfd, 1, 50) > 0 && read(master, buf, sizeof buf) <= 0) break; // keep the terminal drained
    }
    if (write(master, "x", 1) != 1) kill(pid, SIGTERM);
    struct rusage ru {};
    int status;
    for (int i = 0; i < 100; ++i) {
        struct pollfd pfd = {master, POLLIN, 0};
        if (poll(&pfd, 1, 20) > 0 && read(master, buf, sizeof buf) <= 0) break;
        if (wait4(pid, &status, WNOHANG, &ru) == pid) {
            close(master);
            return cpu_seconds(ru);
        }
    }
    kill(pid, SIGKILL);
    wait4(pid, &status, 0, &ru);
    close(master);
    return cpu_seconds(ru);
}

void wait_with_library() {
    if (scr_open() != 0) _exit(1);
    key_read();
    scr_close();
}

// For comparison: the waiting read of the DOS keyboard layer, a busy loop
// over the polling read.
void wait_busy() {
    vid_set_mode(3);
    while (con_poll_byte() == -1) {}
}

} // namespace

int main() {
    measure_traffic();
    double idle = child_cpu_while_waiting(wait_with_library, 5.0);
    std::printf("CPU time waiting 5 s for a key: %.3f s (target <= 0.05), through the screen library's key_read\n",
                idle);
    double busy = child_cpu_while_waiting(wait_busy, 1.0);
    std::printf("for comparison, a busy polling loop: %.3f s of CPU in 1 s\n", busy);
    return 0;
}
