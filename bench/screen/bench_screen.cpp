// Screen benchmark: bytes sent to the terminal for typical screen changes,
// beside what ncurses sends for the same cells, and the CPU time a program
// spends waiting five seconds for a key.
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
#include <filesystem>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/terminal.h"
#include "platform/video.h"
#include "screen_scenes.h"

namespace {

int g_out = -1;

off_t bytes_written() {
    struct stat st;
    fstat(g_out, &st);
    return st.st_size;
}

// Bytes vid_present sends for each step of the scene, from a cleared
// screen; the ones that count (see Scene).
long our_bytes(const Scene& scene) {
    off_t start = bytes_written();
    if (vid_set_mode(3) != 0) exit(1);
    off_t before = start;
    for (const SceneCells& step : scene.steps) {
        std::memcpy(vid_memory(0xB800), step.data(), step.size());
        before = bytes_written();
        vid_present();
    }
    return static_cast<long>(bytes_written() - (scene.fromStart ? start : before));
}

int changed_cells(const Scene& scene) {
    const SceneCells& last = scene.steps.back();
    int n = 0;
    for (size_t i = 0; i < last.size(); i += 2) {
        if (scene.fromStart || scene.steps.size() < 2) {
            n += last[i] != 0x20 || last[i + 1] != 0x07;
        } else {
            const SceneCells& before = scene.steps[scene.steps.size() - 2];
            n += last[i] != before[i] || last[i + 1] != before[i + 1];
        }
    }
    return n;
}

// What ncurses sends for the same scenes, from the companion program built
// beside the benchmark; empty when it was not built or did not run.
std::vector<long> ncurses_bytes(size_t scenes) {
    std::vector<long> bytes;
#ifdef NCURSES_SCREENS
    FILE* run = popen(NCURSES_SCREENS, "r");
    if (run == nullptr) return bytes;
    long n;
    while (bytes.size() < scenes && std::fscanf(run, "%ld", &n) == 1 && n >= 0) bytes.push_back(n);
    if (pclose(run) != 0 || bytes.size() != scenes) bytes.clear();
#else
    (void)scenes;
#endif
    return bytes;
}

void measure_traffic() {
    std::string path = (std::filesystem::temp_directory_path() / "bench_screen_XXXXXX").string();
    g_out = mkstemp(path.data());
    unlink(path.c_str());
    int in = open("/dev/null", O_RDONLY);
    if (g_out < 0 || in < 0 || term_open_fds(in, g_out) != TERM_OK) {
        std::fprintf(stderr, "bench_screen: cannot open the terminal services\n");
        exit(1);
    }
    const std::vector<Scene> scenes = screen_scenes();
    std::vector<long> theirs = ncurses_bytes(scenes.size());
    std::printf("terminal output, bytes (UTF-8 glyphs)%s\n",
                theirs.empty() ? "" : "; target: no more than ncurses (TERM=xterm-256color, wide library)");
    off_t start = bytes_written();
    if (vid_set_mode(3) != 0) exit(1);
    std::printf("  %-36s %6ld\n", "setting the video mode", static_cast<long>(bytes_written() - start));
    for (size_t s = 0; s < scenes.size(); ++s) {
        long ours = our_bytes(scenes[s]);
        int cells = changed_cells(scenes[s]);
        std::printf("  %-36s %6ld for %4d cells (%.2f per cell)", scenes[s].name, ours, cells,
                    cells ? static_cast<double>(ours) / cells : 0.0);
        if (!theirs.empty())
            std::printf("   ncurses %6ld  %s", theirs[s], ours <= theirs[s] ? "(met)" : "(ABOVE ncurses)");
        std::printf("\n");
    }
    std::printf("  (a repeated character is sent in full: the Linux console has no REP)\n");
#ifdef NCURSES_SCREENS
    if (theirs.empty()) std::printf("  ncurses comparison skipped: %s did not run\n", NCURSES_SCREENS);
#else
    std::printf("  ncurses comparison skipped: libncurses-dev was not installed when the benchmark was built\n");
#endif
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
    // Glyphs as UTF-8 on both sides of the comparison, whatever the caller's locale.
    setenv("LC_ALL", "C.UTF-8", 1);
    measure_traffic();
    double idle = child_cpu_while_waiting(wait_with_library, 5.0);
    std::printf("CPU time waiting 5 s for a key: %.3f s (target <= 0.05), through the screen library's key_read\n",
                idle);
    double busy = child_cpu_while_waiting(wait_busy, 1.0);
    std::printf("for comparison, a busy polling loop: %.3f s of CPU in 1 s\n", busy);
    return 0;
}
