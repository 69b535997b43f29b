// The benchmark's screens: the dictionary program's frame and list pane, the
// random-text list page of the ncurses anchor, a line of equal characters
// and a repaint of every cell.
#include "screen_scenes.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

SceneCells blank_cells() {
    SceneCells c;
    for (size_t i = 0; i < c.size(); i += 2) {
        c[i] = 0x20;
        c[i + 1] = 0x07;
    }
    return c;
}

void put(SceneCells* c, int row, int col, const std::string& text, uint8_t attr) {
    for (size_t i = 0; i < text.size() && col + i < kSceneCols; ++i) {
        size_t cell = static_cast<size_t>(row * kSceneCols + col) + i;
        (*c)[2 * cell] = static_cast<uint8_t>(text[i]);
        (*c)[2 * cell + 1] = attr;
    }
}

// A screen like the dictionary's: frames, a list pane, a status line.
void draw_frame(SceneCells* c) {
    put(c, 0, 0, "\xc9" + std::string(78, '\xcd') + "\xbb", 0x1F);
    for (int row = 1; row < 23; ++row) {
        put(c, row, 0, "\xba", 0x1F);
        put(c, row, 1, std::string(78, ' '), 0x17);
        put(c, row, 79, "\xba", 0x1F);
    }
    put(c, 23, 0, "\xc8" + std::string(78, '\xcd') + "\xbc", 0x1F);
    put(c, 24, 0, " Create  Delete  Modify  Pattern  Field names  Help  Quit" + std::string(23, ' '), 0x70);
}

// A page of twelve entries of 59 columns, one highlighted: term, then the
// definition.  Pages of different entries share no cell.
void draw_list(SceneCells* c, int page) {
    static const char* const kWords[] = {"alpha",  "bravo",  "cobalt", "delta",   "ember",  "fjord",
                                         "garnet", "harbor", "indigo", "juniper", "kelvin", "lumen"};
    for (int line = 0; line < 12; ++line) {
        const char* word = kWords[(line + page * 5) % 12];
        std::string text = std::string(1, static_cast<char>('A' + page % 26)) + word;
        text.resize(15, ' ');
        for (int i = 0; static_cast<int>(text.size()) < 59; ++i) text += kWords[(line + i + page) % 12][i % 5];
        put(c, 5 + line, 10, text, line == 3 ? 0x70 : 0x1E);
    }
}

SceneCells dictionary(int page) {
    SceneCells c = blank_cells();
    draw_frame(&c);
    draw_list(&c, page);
    return c;
}

// Every cell different from the fill of another seed, in two attributes.
SceneCells filled(int seed) {
    SceneCells c = blank_cells();
    for (int row = 0; row < kSceneRows; ++row) {
        std::string text;
        for (int col = 0; col < kSceneCols; ++col) text += static_cast<char>('!' + (row * 7 + col + seed) % 90);
        put(&c, row, 0, text, row % 2 ? 0x17 : 0x1E);
    }
    return c;
}

// The ncurses anchor's scene: a single-line box round the screen and a list
// page of twelve lines of random words, the first bright white, the others
// magenta, drawn from the C library's generator with the anchor's seed.
SceneCells anchor_page(int seed) {
    SceneCells c = blank_cells();
    put(&c, 0, 0, "\xda" + std::string(78, '\xc4') + "\xbf", 0x07);
    for (int row = 1; row < 24; ++row) {
        put(&c, row, 0, "\xb3", 0x07);
        put(&c, row, 79, "\xb3", 0x07);
    }
    put(&c, 24, 0, "\xc0" + std::string(78, '\xc4') + "\xd9", 0x07);
    srand(static_cast<unsigned>(seed));
    for (int r = 0; r < 12; r++) {
        char line[60];
        int n = 4 + rand() % 20;
        std::memset(line, ' ', 59);
        for (int i = 0; i < n; i++) line[1 + i] = static_cast<char>('a' + rand() % 26);
        std::memcpy(line + 28, " : ", 3);
        int d = 5 + rand() % 21;
        for (int i = 0; i < d; i++) line[31 + i] = static_cast<char>('a' + rand() % 26);
        line[59] = 0;
        put(&c, 3 + r, 20, line, r == 0 ? 0x0F : 0x05);
    }
    return c;
}

SceneCells with_line(SceneCells c, int row, int col, const std::string& text, uint8_t attr) {
    put(&c, row, col, text, attr);
    return c;
}

} // namespace

std::vector<Scene> screen_scenes() {
    return {
        {"first paint of a dictionary screen", true, {dictionary(0)}},
        {"list page change (12 x 59 cells)", false, {dictionary(0), dictionary(1)}},
        {"random text page change (anchor)", false, {anchor_page(1), anchor_page(2)}},
        {"line of 78 equal characters",
         false,
         {dictionary(1), with_line(dictionary(1), 20, 1, std::string(78, '='), 0x1F)}},
        {"full repaint (every cell changed)", false, {filled(0), filled(1)}},
        {"unchanged flush", false, {dictionary(1), dictionary(1)}},
    };
}
