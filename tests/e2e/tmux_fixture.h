// Fixture of the terminal tests: a scratch folder and a tmux server of the
// test's own on a socket in it; the test is skipped where tmux is missing.
#ifndef KOVA_TESTS_TMUX_FIXTURE_H
#define KOVA_TESTS_TMUX_FIXTURE_H

#include "scratch_folder.h"
#include "tmux_session.h"

#include <gtest/gtest.h>

#include <filesystem>

class TmuxTest : public testing::Test {
protected:
    ScratchFolder folder;
    const std::filesystem::path dir = folder.path();
    TmuxSession session{(dir / "sock").string()};

    void SetUp() override {
        if (!tmux_installed()) GTEST_SKIP() << "tmux is not installed: the terminal test is skipped";
    }
};

#endif
