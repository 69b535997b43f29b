// The dictionary program under tmux: where the start-up screen puts things,
// a created entry found in the saved file, a Files Write and Read round
// trip between two dictionaries, and start-up failures with their statuses
// and the terminal given back.
#include "table_fixture.h"
#include "tmux_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <codecvt>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <locale>
#include <sstream>
#include <string>
#include <thread>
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

// A cell as it looks: its character, colours and styles.  The foreground
// of a blank without underline or reverse video does not show, so it is
// left out (a blank erased and one written look alike).
struct Look {
    char32_t ch;
    int fg, bg, styles;
    bool operator==(const Look&) const = default;
};

// The looks of a capture with attributes (capture-pane -e): its text with
// SGR sequences.
std::vector<std::vector<Look>> looks(const std::string& capture) {
    std::vector<std::vector<Look>> screen;
    int fg = -1, bg = -1, styles = 0;
    for (const std::u32string& row : rows(capture)) {
        screen.emplace_back();
        for (size_t i = 0; i < row.size(); ++i) {
            if (row[i] != U'\x1b') {
                bool blank = row[i] == U' ' && (styles & ((1 << 4) | (1 << 7))) == 0;
                screen.back().push_back({row[i], blank ? 0 : fg, bg, styles});
                continue;
            }
            size_t end = row.find(U'm', i);
            std::vector<int> params;
            std::string number;
            for (size_t k = i + 2; k <= end && end != std::u32string::npos; ++k) {
                if (k < end && row[k] >= U'0' && row[k] <= U'9') {
                    number += static_cast<char>(row[k]);
                } else {
                    params.push_back(number.empty() ? 0 : std::stoi(number));
                    number.clear();
                }
            }
            for (size_t k = 0; k < params.size(); ++k) {
                int p = params[k];
                if (p == 0)
                    fg = bg = -1, styles = 0;
                else if (p >= 1 && p <= 9)
                    styles |= 1 << p;
                else if (p >= 22 && p <= 29)
                    styles &= ~(1 << (p - 20)) & ~(p == 22 ? 1 << 1 : 0);
                else if ((p >= 30 && p <= 37) || (p >= 90 && p <= 97))
                    fg = p;
                else if (p == 39)
                    fg = -1;
                else if ((p >= 40 && p <= 47) || (p >= 100 && p <= 107))
                    bg = p;
                else if (p == 49)
                    bg = -1;
                else if (p == 38 || p == 48) { // 5;n or 2;r;g;b
                    int value = k + 2 < params.size() ? params[k + 2] : 0;
                    (p == 38 ? fg : bg) = 1000 + value;
                    k += k + 1 < params.size() && params[k + 1] == 2 ? 4 : 2;
                }
            }
            i = end == std::u32string::npos ? row.size() : end;
        }
    }
    return screen;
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
    std::string environment;                 // shell commands before the program starts
    std::string mainMenuTop = MAIN_MENU_TOP; // as the locale draws it

    void SetUp() override {
        TmuxTest::SetUp();
        if (IsSkipped()) return;
        fs::copy_file(fs::path(KOVA_LEXKEEP).parent_path() / "lexkeep.edf", dir / "lexkeep.edf");
        std::ofstream(dir / "glossary.idf") << GLOSSARY;
    }

    // Runs lexkeep with the arguments in the scratch folder; after it ends
    // the shell prints its status and whether the terminal modes are back.
    void start(const std::string& args, int columns = 80, int lines = 25) {
        std::ofstream script(dir / "run.sh");
        script << "unset NO_COLOR ZAVOTERM KOVA_NOMOUSE KOVA_CODEPAGE\n"
               << "export LANG=C.UTF-8 LC_ALL=C.UTF-8 PATH=/usr/bin:/bin\n"
               << environment << "\n"
               << "cd " << shell_quoted(dir.string()) << "\n"
               << shell_quoted(KOVA_LEXKEEP) << " " << args << "\n"
               << "echo EXITED $?\n"
               << "stty -a | tr ' ' '\\n' | grep -x -e icanon -e echo | tr '\\n' ' '; echo MODES\n"
               << "sleep 60\n";
        script.close();
        ASSERT_TRUE(session.start((dir / "run.sh").string(), columns, lines)) << "tmux did not start";
    }

    void startOn(const std::string& dictionary, int columns = 80, int lines = 25) {
        start(dictionary, columns, lines);
        ASSERT_TRUE(session.wait_for_screen("Quit")) << session.capture();
    }

    // Sends keys, then waits for `text`.
    void press(const std::string& keys, const std::string& text) {
        session.send_keys(keys);
        EXPECT_TRUE(session.wait_for_screen(text)) << "after " << keys << ":\n" << session.capture();
    }

    // Esc back to the main menu (whose box loses its title); a key sent
    // sooner would join the Esc as Alt and that key.
    void escapeToMainMenu() { press("Escape", mainMenuTop); }

    // Types a term and its definition into the inputs of Create and waits
    // for the entry, highlighted, in the list.
    void typeEntry(const std::string& term, const std::string& definition) {
        session.send_keys("-l " + shell_quoted(term));
        session.send_keys("Enter");
        session.send_keys("-l " + shell_quoted(definition));
        session.send_keys("Enter");
        EXPECT_TRUE(session.wait_for_screen(">" + term)) << session.capture();
    }

    // Files, Read or Write (item letter) of a file name.
    void files(const char* item, const std::string& name) {
        press("f", "Previous Menu");
        press(item, "File Name");
        session.send_keys("-l " + shell_quoted(name));
        session.send_keys("Enter");
        EXPECT_TRUE(session.wait_for_screen_without("File Name")) << session.capture();
        escapeToMainMenu();
    }

    void resize(int columns, int lines) {
        run_command(session.tmux("resize-window -x " + std::to_string(columns) + " -y " + std::to_string(lines)));
    }

    // Waits until the pane looks as it did in `capture` (taken with -e).
    bool waitToLookAs(const std::string& capture) {
        const auto wanted = looks(capture);
        for (int i = 0; i < TmuxSession::kTries; ++i) {
            if (looks(session.capture("-e")) == wanted) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(TmuxSession::kPauseMs));
        }
        return false;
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
    typeEntry("access code", "Letter that grants reading or writing");
    escapeToMainMenu();
    quitWith("0");
    EXPECT_EQ(savedEntries(dir / "words.dic"),
              (std::vector<Saved>{{"access code", "Letter that grants reading or writing"}}));
}

// A terminal of 24 lines shows rows 1-24: everything but the blank row 25.
TEST_F(Lexkeep, WorksOnATerminalOfTwentyFourLines) {
    startOn("words", 80, 24);
    std::vector<std::u32string> screen = rows(session.capture());
    EXPECT_EQ(at(screen, 1, 31, 21), " KOVA Lexicon Keeper ");
    EXPECT_EQ(at(screen, 23, 2, 7), "Dn PgDn");
    press("c", "Term");
    typeEntry("access code", "Letter that grants reading or writing");
    press("F1", "TERM: type the term");
    session.send_keys("x");
    EXPECT_TRUE(session.wait_for_screen_without("TERM: type the term")) << session.capture();
    escapeToMainMenu();
    screen = rows(session.capture());
    EXPECT_EQ(at(screen, 4, 21, 12), ">access code");
    EXPECT_EQ(at(screen, 18, 22, 4), "Term");
    quitWith("0");
    EXPECT_EQ(savedEntries(dir / "words.dic"),
              (std::vector<Saved>{{"access code", "Letter that grants reading or writing"}}));
}

// Shrunk to 60x20 the window says what it needs; enlarged, it shows exactly
// what it showed before (a fresh paint of the same state), and a key typed
// while it was small reaches the program.
TEST_F(Lexkeep, AResizeToTooSmallAndBackPaintsTheSameScreen) {
    startOn("words");
    files("r", "glossary.idf");
    ASSERT_TRUE(session.wait_for_screen("record"));
    const std::string before = session.capture("-e");
    const char notice[] = "The window must be at least 80 columns by 24 lines";
    resize(60, 20);
    EXPECT_TRUE(session.wait_for_screen(notice)) << session.capture();
    resize(80, 25);
    EXPECT_TRUE(waitToLookAs(before)) << session.capture();

    resize(60, 20);
    EXPECT_TRUE(session.wait_for_screen(notice)) << session.capture();
    session.send_keys("c"); // Create, typed while the window is too small
    resize(80, 25);
    EXPECT_TRUE(session.wait_for_screen("\u2554\u2550Create")) << session.capture();
    escapeToMainMenu();
    quitWith("0");
}

// A UTF-8 definition file is read into code page 437 (the dictionary
// holds \x82 for é); Write is UTF-8 in a UTF-8 locale, code page 437 under
// LANG=C and with KOVA_CODEPAGE=437.
TEST_F(Lexkeep, DefinitionFilesAreInTheLocalesCharacterSet) {
    std::ofstream(dir / "accents.idf", std::ios::binary) << "caf\xc3\xa9 : costs 2 \xe2\x82\xac\r\n";
    startOn("words");
    press("f", "Previous Menu");
    press("r", "File Name");
    session.send_keys("-l accents.idf");
    session.send_keys("Enter");
    EXPECT_TRUE(session.wait_for_screen("1 character not in code page 437 read as \"?\"")) << session.capture();
    EXPECT_EQ(at(rows(session.capture()), 4, 21, 5), ">caf\u00e9");
    escapeToMainMenu();
    files("w", "utf8");
    quitWith("0");
    EXPECT_EQ(savedEntries(dir / "words.dic"), (std::vector<Saved>{{"caf\x82", "costs 2 ?"}}));
    const std::string entry = std::string(28, ' ') + " : costs 2 ?\r\n";
    const struct {
        const char* environment;
        const char* mainMenuTop;
        const char* file;
        std::string written;
    } cases[] = {
        {"", MAIN_MENU_TOP, "utf8.idf", "caf\xc3\xa9" + entry},
        {"export LANG=C LC_ALL=C", "+=========+", "posix", "caf\x82" + entry}, // ASCII lines on the screen
        {"export KOVA_CODEPAGE=437", MAIN_MENU_TOP, "dos", "caf\x82" + entry},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        if (c.environment[0] != '\0') {
            session.kill();
            environment = c.environment;
            mainMenuTop = c.mainMenuTop;
            startOn("words");
            files("w", c.file);
            quitWith("0");
        }
        std::ifstream written(dir / (std::string(c.file) + (std::strchr(c.file, '.') ? "" : ".idf")), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), std::istreambuf_iterator<char>()), c.written);
    }
}

// A message stays through the help window, which gives back what it
// covered, and goes when the next entry is accepted.
TEST_F(Lexkeep, AMessageStaysThroughHelpAndGoesWithTheNextEntry) {
    startOn("words");
    files("r", "glossary.idf");
    press("c", "Term");
    session.send_keys("-l record");
    session.send_keys("Enter");
    const std::string withMessage = session.wait_for_capture("Entry already exists");
    ASSERT_NE(withMessage.find("Entry already exists"), std::string::npos) << withMessage;
    press("F1", "TERM: type the term");
    session.send_keys("x");
    EXPECT_EQ(session.wait_for_same(withMessage), withMessage) << "the help window gave everything back";
    typeEntry("access", "Letter that grants reading or writing");
    EXPECT_TRUE(session.wait_for_screen_without("Entry already exists")) << session.capture();
    escapeToMainMenu();
    quitWith("0");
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
        int columns = 80, lines = 25;
    } cases[] = {
        {"-xfoo", "Can't open or create dictionary"},
        {"averylongname", "Invalid file name: averylongname"},
        {"glossary.idf", "Invalid file type"},
        {"words", "lexkeep needs a terminal of at least 80 columns and 24 lines; this one has 79x24", 79, 24},
        {"words", "lexkeep needs a terminal of at least 80 columns and 24 lines; this one has 80x23", 80, 23},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args + " " + c.line);
        session.kill();
        start(c.args, c.columns, c.lines);
        std::string shown = session.wait_for_capture("MODES", "-J"); // lines wrapped at the margin joined
        EXPECT_NE(shown.find(c.line), std::string::npos) << shown;
        EXPECT_EQ(shown.find("Screen Error"), std::string::npos) << "the first line said it all:\n" << shown;
        EXPECT_NE(shown.find("EXITED 1"), std::string::npos) << shown;
        EXPECT_NE(shown.find("icanon echo MODES"), std::string::npos) << shown;
        // A start that fails leaves the folder as it found it: no new
        // dictionary made from the template stays behind.
        EXPECT_FALSE(fs::exists(dir / "words.dic"));
        EXPECT_FALSE(fs::exists(dir / "xfoo.dic"));
    }
}

} // namespace
