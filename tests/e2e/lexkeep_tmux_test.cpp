// The dictionary program under tmux: where the start-up screen puts things,
// a created entry found in the saved file, a Files Write and Read round
// trip between two dictionaries, and start-up failures with their statuses
// and the terminal given back.
#include "table_fixture.h"
#include "tmux_fixture.h"

#include <gtest/gtest.h>

#include <codecvt>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char MAIN_MENU_TOP[] = "\u2554\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2557";

const char GLOSSARY[] = "record : One row of a data table\r\n"
                        "field : One column of a record\r\n"
                        "backup : The previous file, kept beside the new one\r\n";

// The pane's rows as code points, so that columns count cells.
std::vector<std::u32string> rows(const std::string& capture) {
    std::wstring_convert<std::codecvt_utf8<char32_t>, char32_t> utf8;
    std::vector<std::u32string> out;
    std::istringstream in(capture);
    std::string line;
    while (std::getline(in, line)) out.push_back(utf8.from_bytes(line));
    return out;
}

// The text at 1-based row and column, `n` cells long.
std::string at(const std::vector<std::u32string>& screen, int row, int col, size_t n) {
    std::wstring_convert<std::codecvt_utf8<char32_t>, char32_t> utf8;
    if (row > static_cast<int>(screen.size())) return "";
    const std::u32string& r = screen[row - 1];
    if (static_cast<size_t>(col - 1) >= r.size()) return "";
    return utf8.to_bytes(r.substr(col - 1, n));
}

struct Saved {
    std::string term, definition;
    bool operator==(const Saved&) const = default;
};

std::vector<Saved> savedEntries(const fs::path& file) {
    std::vector<Saved> entries;
    for (const auto& r : read_fixture_table(file.string()).records) {
        if (r.size() != 64 || r[0] != 0) continue;
        std::string text(reinterpret_cast<const char*>(r.data() + 12),
                         strnlen(reinterpret_cast<const char*>(r.data() + 12), 52));
        entries.push_back({text.substr(0, r[11]), text.substr(std::min<size_t>(r[11], text.size()))});
    }
    return entries;
}

class Lexkeep : public TmuxTest {
protected:
    void SetUp() override {
        TmuxTest::SetUp();
        if (IsSkipped()) return;
        fs::copy_file(fs::path(KOVA_LEXKEEP).parent_path() / "lexkeep.edf", dir / "lexkeep.edf");
        std::ofstream(dir / "glossary.idf") << GLOSSARY;
    }

    // Runs lexkeep with the arguments in the scratch folder; after it ends
    // the shell prints its status and whether the terminal modes are back.
    void start(const std::string& args) {
        std::ofstream script(dir / "run.sh");
        script << "unset NO_COLOR ZAVOTERM KOVA_NOMOUSE\n"
               << "export LANG=C.UTF-8 LC_ALL=C.UTF-8 PATH=/usr/bin:/bin\n"
               << "cd " << shell_quoted(dir.string()) << "\n"
               << shell_quoted(KOVA_LEXKEEP) << " " << args << "\n"
               << "echo EXITED $?\n"
               << "stty -a | tr ' ' '\\n' | grep -x -e icanon -e echo | tr '\\n' ' '; echo MODES\n"
               << "sleep 60\n";
        script.close();
        ASSERT_TRUE(session.start((dir / "run.sh").string())) << "tmux did not start";
    }

    void startOn(const std::string& dictionary) {
        start(dictionary);
        ASSERT_TRUE(session.wait_for_screen("Quit")) << session.capture();
    }

    // Sends keys, then waits for `text`.
    void press(const std::string& keys, const std::string& text) {
        session.send_keys(keys);
        EXPECT_TRUE(session.wait_for_screen(text)) << "after " << keys << ":\n" << session.capture();
    }

    // Esc back to the main menu (whose box loses its title); a key sent
    // sooner would join the Esc as Alt and that key.
    void escapeToMainMenu() { press("Escape", MAIN_MENU_TOP); }

    // Files, Read or Write (item letter) of a file name.
    void files(const char* item, const std::string& name) {
        press("f", "Previous Menu");
        press(item, "File Name");
        session.send_keys("-l " + shell_quoted(name));
        session.send_keys("Enter");
        EXPECT_TRUE(session.wait_for_screen_without("File Name")) << session.capture();
        escapeToMainMenu();
    }

    void quitWith(const std::string& status) {
        session.send_keys("q");
        std::string shown = session.wait_for_capture("MODES");
        EXPECT_NE(shown.find("EXITED " + status), std::string::npos) << shown;
        EXPECT_NE(shown.find("icanon echo MODES"), std::string::npos) << "terminal modes back:\n" << shown;
        EXPECT_EQ(run_command(session.tmux("display-message -p '#{alternate_on}'")), "0\n");
    }
};

TEST_F(Lexkeep, StartUpScreenPutsEveryPartInItsPlace) {
    startOn("glossary");
    files("r", "glossary.idf");
    ASSERT_TRUE(session.wait_for_screen("record"));
    std::vector<std::u32string> screen = rows(session.capture());
    EXPECT_EQ(at(screen, 1, 31, 21), " KOVA Lexicon Keeper ");
    EXPECT_EQ(at(screen, 2, 4, 25), " Dictionary: glossary.dic");
    EXPECT_EQ(at(screen, 3, 22, 5), "Terms");
    EXPECT_EQ(at(screen, 3, 52, 11), "Definitions");
    EXPECT_EQ(at(screen, 4, 2, 7), " Create");
    EXPECT_EQ(at(screen, 9, 2, 5), " Quit");
    // The list: marker at column 21, term at 22, " : " at 49, definition
    // at 52 (cut to 26 characters), in term order from the first entry.
    EXPECT_EQ(at(screen, 4, 21, 7), ">backup");
    EXPECT_EQ(at(screen, 4, 49, 3), " : ");
    EXPECT_EQ(at(screen, 4, 52, 26), "The previous file, kept be");
    EXPECT_EQ(at(screen, 5, 22, 5), "field");
    EXPECT_EQ(at(screen, 6, 22, 6), "record");
    EXPECT_EQ(at(screen, 18, 22, 4), "Term");
    EXPECT_EQ(at(screen, 20, 22, 10), "Definition");
    EXPECT_EQ(at(screen, 21, 3, 4), "Page");
    EXPECT_EQ(at(screen, 21, 12, 4), "Line");
    EXPECT_EQ(at(screen, 22, 2, 7), "Up PgUp");
    EXPECT_EQ(at(screen, 23, 2, 7), "Dn PgDn");
    quitWith("0");
}

TEST_F(Lexkeep, ACreatedEntryIsInTheSavedFile) {
    startOn("words");
    press("c", "Term");
    session.send_keys("-l 'access code'");
    session.send_keys("Enter");
    session.send_keys("-l 'Letter that grants reading or writing'");
    session.send_keys("Enter");
    EXPECT_TRUE(session.wait_for_screen(">access code")) << session.capture();
    escapeToMainMenu();
    quitWith("0");
    EXPECT_EQ(savedEntries(dir / "words.dic"),
              (std::vector<Saved>{{"access code", "Letter that grants reading or writing"}}));
}

TEST_F(Lexkeep, WriteAndReadCarryADictionaryToAnother) {
    startOn("first");
    files("r", "glossary.idf");
    files("w", "carried");
    quitWith("0");
    std::ifstream written(dir / "carried.idf", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "backup                           : The previous file, kept beside the new one\r\n"
                    "field                            : One column of a record\r\n"
                    "record                           : One row of a data table\r\n");
    session.kill();
    startOn("second");
    files("r", "carried");
    quitWith("0");
    EXPECT_EQ(savedEntries(dir / "second.dic"), savedEntries(dir / "first.dic"));
    EXPECT_EQ(savedEntries(dir / "second.dic").size(), 3u);
}

TEST_F(Lexkeep, StartUpFailuresPrintTheirLineAndGiveTheTerminalBack) {
    const struct {
        std::string args;
        std::string line;
    } cases[] = {
        {"-xfoo", "Can't open or create dictionary"},
        {"averylongname", "Invalid file name: averylongname"},
        {"glossary.idf", "Invalid file type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        session.kill();
        start(c.args);
        std::string shown = session.wait_for_capture("MODES");
        EXPECT_NE(shown.find(c.line), std::string::npos) << shown;
        EXPECT_NE(shown.find("EXITED 1"), std::string::npos) << shown;
        EXPECT_NE(shown.find("icanon echo MODES"), std::string::npos) << shown;
    }
}

} // namespace
