// The bytes ncurses sends (TERM=xterm-256color, UTF-8) for the benchmark's
// screens: one line per scene with the byte count of the part that counts,
// in the order of screen_scenes().  Run by bench_screen for its comparison.
#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <clocale>
#include <cstdio>
#include <cwchar>
#include <map>

#include "platform/cp437.h"
#include "screen_scenes.h"

namespace {

// PC colour numbers have blue in bit 0 and red in bit 2; curses the opposite.
short curses_colour(int pc) { return static_cast<short>(((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2) | (pc & 8)); }

// The colour pair of a PC attribute: foreground with intensity as one of the
// 16 colours, background of 8.
short pair_of(uint8_t attr, std::map<int, short>* pairs) {
    int key = attr & 0x7F;
    auto found = pairs->find(key);
    if (found != pairs->end()) return found->second;
    short n = static_cast<short>(pairs->size() + 1);
    init_pair(n, curses_colour(attr & 0x0F), curses_colour((attr >> 4) & 7));
    (*pairs)[key] = n;
    return n;
}

void paint(const SceneCells& cells, std::map<int, short>* pairs) {
    for (int row = 0; row < kSceneRows; ++row) {
        for (int col = 0; col < kSceneCols; ++col) {
            int cell = row * kSceneCols + col;
            uint8_t code = cells[2 * cell], attr = cells[2 * cell + 1];
            wchar_t text[2] = {static_cast<wchar_t>(cp437_unicode(code)), 0};
            if (text[0] == 0) text[0] = L' ';
            cchar_t c;
            short pair = pair_of(attr, pairs);
            setcchar(&c, text, 0, pair, nullptr);
            mvadd_wch(row, col, &c);
        }
    }
    move(kSceneRows - 1, 0);
}

long file_size(FILE* f) {
    fflush(f);
    std::fseek(f, 0, SEEK_END);
    return std::ftell(f);
}

// Bytes of the scene's counted part, or -1.
long measure(const Scene& scene, FILE* in) {
    FILE* out = std::tmpfile();
    if (out == nullptr) return -1;
    SCREEN* screen = newterm("xterm-256color", out, in);
    if (screen == nullptr) return -1;
    set_term(screen);
    start_color();
    std::map<int, short> pairs;
    long start = file_size(out), before = start;
    for (const SceneCells& step : scene.steps) {
        before = file_size(out);
        paint(step, &pairs);
        refresh();
    }
    long bytes = file_size(out) - (scene.fromStart ? start : before);
    endwin();
    delscreen(screen);
    std::fclose(out);
    return bytes;
}

} // namespace

int main() {
    if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) return 1;
    FILE* in = std::fopen("/dev/null", "r");
    if (in == nullptr) return 1;
    for (const Scene& scene : screen_scenes()) std::printf("%ld\n", measure(scene, in));
    return 0;
}
