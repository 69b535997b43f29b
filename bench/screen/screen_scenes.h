// The screens the terminal-output benchmark measures, as PC text cells
// (character and attribute, video memory layout), so that the screen
// library's output and another terminal library's can be measured on the
// very same cells.
#ifndef KOVA_BENCH_SCREEN_SCENES_H
#define KOVA_BENCH_SCREEN_SCENES_H

#include <array>
#include <cstdint>
#include <vector>

constexpr int kSceneRows = 25;
constexpr int kSceneCols = 80;

using SceneCells = std::array<uint8_t, kSceneRows * kSceneCols * 2>;

// A scene is painted step by step on a freshly cleared screen; the bytes of
// its last step count, or everything from the start (screen set-up
// included) when `fromStart` is set.
struct Scene {
    const char* name;
    bool fromStart;
    std::vector<SceneCells> steps;
};

std::vector<Scene> screen_scenes();

#endif
