// The dictionary program's help window under tmux: F1 and Ctrl-L open the
// topic of the highlighted menu item or of the input, any key closes it and
// the screen comes back as it was; without the help file the window says so.
#include "tmux_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class LexkeepHelp : public TmuxTest {
protected:
    // Starts `program` on the dictionary "glossary" in the scratch folder,
    // with PATH holding nothing of ours, and waits for the main menu.
    void start(const std::string& program) {
        std::ofstream script(dir / "run.sh");
        script << "unset NO_COLOR ZAVOTERM KOVA_NOMOUSE\n"
               << "export LANG=C.UTF-8 LC_ALL=C.UTF-8 PATH=/usr/bin:/bin\n"
               << "cd " << shell_quoted(dir.string()) << "\n"
               << shell_quoted(program) << " glossary\n"
               << "echo EXITED $?\n"
               << "sleep 60\n";
        script.close();
        ASSERT_TRUE(session.start((dir / "run.sh").string())) << "tmux did not start";
        ASSERT_TRUE(session.wait_for_screen("Quit")) << session.capture();
    }

    // Sends a key and waits for `text` to appear; returns the screen.
    std::string press(const std::string& key, const std::string& text) {
        session.send_keys(key);
        std::string shown = session.wait_for_capture(text);
        EXPECT_NE(shown.find(text), std::string::npos) << "after " << key << ":\n" << shown;
        return shown;
    }

    // Closes the help window with a key and waits for the screen before it.
    void close(const std::string& key, const std::string& before) {
        session.send_keys(key);
        EXPECT_EQ(session.wait_for_same(before), before) << "after " << key;
    }

    void quit() {
        session.send_keys("q");
        EXPECT_TRUE(session.wait_for_screen("EXITED 0")) << session.capture();
    }
};

TEST_F(LexkeepHelp, MenuItemsAndInputsShowTheirTopics) {
    start(KOVA_LEXKEEP);
    std::string menu = session.capture();

    std::string shown = press("F1", "CREATE adds entries");
    EXPECT_NE(shown.find("\u250c\u2500"), std::string::npos) << "single-line frame";
    EXPECT_NE(shown.find("Quit"), std::string::npos) << "the menu stays beside the window";
    close("Down", menu);
    // The key that closed the window did nothing else: Create is still highlighted.
    press("F1", "CREATE adds entries");
    close("Escape", menu);

    session.send_keys("Down");
    press("C-l", "DELETE removes entries");
    close("x", menu);

    // The Term input of Create has a topic of its own; Esc then leaves Create.
    session.send_keys("Up");
    session.send_keys("Enter");
    press("F1", "TERM: type the term");
    session.send_keys("x");
    EXPECT_TRUE(session.wait_for_screen_without("TERM: type the term"));
    session.send_keys("Escape");
    // The main menu's box without a title: the menu runs again (a key sent
    // sooner would join the Esc as Alt and that key).
    EXPECT_TRUE(session.wait_for_screen("\u2554\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2557"));
    quit();
}

TEST_F(LexkeepHelp, WithoutTheHelpFileTheWindowSaysSo) {
    // The program and its template alone in a folder: no help file beside it.
    if (fs::exists(fs::path(KOVA_DATA_DIR) / "lexkeep.hlp")) GTEST_SKIP() << "a help file is installed";
    fs::create_directory(dir / "bin");
    fs::copy_file(KOVA_LEXKEEP, dir / "bin" / "lexkeep");
    fs::copy_file(fs::path(KOVA_LEXKEEP).parent_path() / "lexkeep.edf", dir / "bin" / "lexkeep.edf");
    start((dir / "bin" / "lexkeep").string());
    std::string menu = session.capture();
    std::string shown = press("F1", "is not accessible");
    EXPECT_NE(shown.find("Help text"), std::string::npos) << shown;
    close("x", menu);
    quit();
}

} // namespace
