// Create, Delete and Modify: their messages, the limits of the inputs,
// the list following the term input, and what Quit saves.
#include "lexkeep_fixture.h"

#include "dialogue.h"
#include "dictionary.h"

#include <filesystem>

namespace {

class EditCommands : public LexkeepTest {};

const std::vector<Entry> GLOSSARY = {
    {"field", "One column of a record"},
    {"Net Work", "Computers joined together"},
    {"record", "One row of a data table"},
};

TEST_F(EditCommands, CreateRefusesATermThatDiffersOnlyInCaseOrBlanks) {
    makeDictionary("words.dic", GLOSSARY);
    std::string shown;
    Session s;
    s.keys("cnetwork" + ENTER).then([&] {
        shown = message();
        vterm_feed_keys(ESC + "q");
    });
    EXPECT_EQ(run({"words"}, s), 0);
    EXPECT_EQ(shown, "Entry already exists");
    EXPECT_EQ(savedEntries("words.dic"), GLOSSARY);
}

TEST_F(EditCommands, CreatedEntriesAreSavedInTermOrderWithTheOldFileAsBackup) {
    makeDictionary("words.dic", GLOSSARY);
    std::vector<uint8_t> before = read_file_bytes(at("words.dic"));
    std::string shown, highlightedLine;
    Session s;
    s.keys("cbackup" + ENTER + "The previous file" + ENTER).then([&] {
        shown = message();
        for (int n = 1; n <= 12; ++n)
            if (highlighted(n)) highlightedLine = listLine(n);
        vterm_feed_keys(ESC + "q");
    });
    EXPECT_EQ(run({"words"}, s), 0);
    EXPECT_EQ(shown, "") << "a new entry shown in the list needs no message";
    EXPECT_EQ(highlightedLine.substr(0, 6), "backup");
    std::vector<Entry> expected = GLOSSARY;
    expected.insert(expected.begin(), {"backup", "The previous file"});
    EXPECT_EQ(savedEntries("words.dic"), expected);
    EXPECT_EQ(read_file_bytes(at("words.dbk")), before);
    EXPECT_EQ(list(), (std::vector<std::string>{"lexkeep.edf", "words.dbk", "words.dic"}));
}

// Term and definition share the 52 characters of a record: a term of 32
// characters leaves 20 for its definition, and all 52 survive the save.
TEST_F(EditCommands, TermAndDefinitionShareFiftyTwoCharacters) {
    std::string term(32, 'T');
    Session s;
    s.keys("c" + term + "x" + ENTER + std::string(25, 'd') + ENTER + ESC + "q");
    EXPECT_EQ(run({"new"}, s), 0);
    EXPECT_EQ(savedEntries("new.dic"), (std::vector<Entry>{{term, std::string(20, 'd')}}));
}

// The Definition input of a long term is short; the longer definition of
// the highlighted entry, shown there a moment before, does not stay beside
// it as if it were part of the value.
TEST_F(EditCommands, TheDefinitionInputShowsOnlyItsOwnText) {
    makeDictionary("words.dic", {{"backup", "Extension of the dictionary's backup file"}});
    std::string definitionLine;
    Session s;
    s.keys("c" + std::string(32, 'T') + ENTER + "xyz").then([&] {
        definitionLine = row(21).substr(21, 58);
        vterm_feed_keys(ESC + "q");
    });
    EXPECT_EQ(run({"words"}, s), 0);
    EXPECT_EQ(definitionLine, "xyz" + std::string(55, ' '));
}

TEST_F(EditCommands, DeletingTheLastEntryEmptiesTheInputsAndTheDictionary) {
    makeDictionary("words.dic", {{"only", "The one entry"}});
    std::vector<std::string> messages;
    std::string termLine;
    Session s;
    s.keys("donly" + ENTER).noteThenKeys(messages, "only" + ENTER).noteThenKeys(messages, ESC).then([&] {
        termLine = row(19);
        vterm_feed_keys("m");
    });
    s.noteThenKeys(messages, "q");
    EXPECT_EQ(run({"words"}, s), 0);
    EXPECT_EQ(messages,
              (std::vector<std::string>{"Entry has been deleted", "Entry doesn't exist", "Dictionary is empty"}));
    EXPECT_EQ(termLine.substr(20, 59), std::string(59, ' '));
    EXPECT_FALSE(exists("words.dic")) << "an emptied dictionary leaves no file";
}

TEST_F(EditCommands, ModifyChangesTheDefinitionOfAnExistingTerm) {
    makeDictionary("words.dic", GLOSSARY);
    std::string shown;
    Session s;
    s.keys("mnothing" + ENTER).then([&] {
        shown = message();
        vterm_feed_keys("FIELD" + ENTER + "A named part of a record" + ENTER + ESC + "q");
    });
    EXPECT_EQ(run({"words"}, s), 0);
    EXPECT_EQ(shown, "Entry doesn't exist");
    std::vector<Entry> expected = GLOSSARY;
    expected[0].definition = "A named part of a record";
    EXPECT_EQ(savedEntries("words.dic"), expected);
}

// A dictionary made elsewhere may hold a term of 52 characters (blanks
// inside, so a typed term of 27 letters compares equal): it leaves no room
// for a definition, and Modify of it ends at once instead of asking for an
// input that cannot take a character.
TEST_F(EditCommands, ModifyOfATermThatFillsTheRecordEnds) {
    std::string letters = "abcdefghijklmnopqrstuvwxyzz";
    std::string spaced;
    for (char c : letters) spaced += spaced.empty() ? std::string(1, c) : std::string(" ") + c;
    ASSERT_EQ(spaced.size(), 53u);
    spaced.erase(spaced.size() - 2, 1); // "... y zz": 52 characters
    makeDictionary("words.dic", {{spaced, ""}, {"other", "An entry"}});
    Session s;
    s.keys("m" + letters + ENTER + ESC + "q");
    EXPECT_EQ(run({"words"}, s), 0);
    EXPECT_EQ(s.strayed, 0);
    EXPECT_EQ(savedEntries("words.dic"), (std::vector<Entry>{{spaced, ""}, {"other", "An entry"}}));
}

// The Term input follows the list: Down fills it with the highlighted term,
// so Delete acts on the entry picked from the list.
TEST_F(EditCommands, TheTermInputTakesTheHighlightedTerm) {
    makeDictionary("words.dic", GLOSSARY);
    Session s;
    s.keys("d" + DOWN + ENTER + ESC + "q");
    EXPECT_EQ(run({"words"}, s), 0);
    EXPECT_EQ(savedEntries("words.dic"), (std::vector<Entry>{GLOSSARY[0], GLOSSARY[2]}));
}

// Moving the list in the Definition input goes back to the Term input,
// which then holds the highlighted term, and adds nothing; Enter on an
// empty Term input does nothing.
TEST_F(EditCommands, MovingTheListInTheDefinitionInputReturnsToTheTermInput) {
    makeDictionary("words.dic", GLOSSARY);
    std::string termLine;
    Session s;
    s.keys("c" + DOWN + "new term" + ENTER + "half typed" + UP).then([&] {
        termLine = row(19).substr(21, 20);
        vterm_feed_keys(repeat(ZAP, 5) + ENTER + "kept" + ENTER + "its definition" + ENTER + ESC + "q");
    });
    EXPECT_EQ(run({"words"}, s), 0);
    EXPECT_EQ(termLine, "field" + std::string(15, ' '));
    std::vector<Entry> expected = GLOSSARY;
    expected.insert(expected.begin() + 1, {"kept", "its definition"});
    EXPECT_EQ(savedEntries("words.dic"), expected);
}

// Sorted by definition, a modified entry moves in that order while the
// page stays anchored: on the page it is highlighted where it now stands,
// off the page it becomes the first line.
TEST_F(EditCommands, ModifyKeepsThePageInDefinitionOrder) {
    std::vector<Entry> entries;
    for (int i = 1; i <= 30; ++i) {
        char n[3];
        std::snprintf(n, sizeof n, "%02d", i);
        entries.push_back({std::string("term") + n, std::string("def") + n});
    }
    makeDictionary("words.dic", entries);
    std::vector<std::string> pages[2];
    int line[2] = {0, 0};
    auto take = [&](int k, const std::string& next) {
        return [&, k, next] {
            for (int n = 1; n <= 12; ++n) {
                std::string l = listLine(n);
                pages[k].push_back(l.size() > 30 ? l.substr(0, 6) + l.substr(30) : l);
                if (highlighted(n)) line[k] = n;
            }
            vterm_feed_keys(next);
        };
    };
    Session s;
    s.keys("vs" + ESC + PGDN + "mterm15" + ENTER + "def135" + ENTER)
        .then(take(0, "term16" + ENTER + "def99" + ENTER))
        .then(take(1, ESC + "q"));
    EXPECT_EQ(run({"words"}, s), 0);
    // def135 sorts between def13 and def14: second line of the page of def13.
    EXPECT_EQ(pages[0][0], "term13def13");
    EXPECT_EQ(pages[0][1], "term15def135");
    EXPECT_EQ(line[0], 2);
    // def99 sorts last: the page starts at it.
    EXPECT_EQ(pages[1][0], "term16def99");
    EXPECT_EQ(line[1], 1);
}

// A list key that moves nothing (PgUp and Up on the first line of the
// first page, PgDn and Down on the last) leaves the input as typed: the
// definition is not replaced by the highlighted entry's.
TEST_F(EditCommands, AListKeyThatMovesNothingKeepsTheTypedText) {
    makeDictionary("words.dic", GLOSSARY);
    Session s;
    s.keys("cfirst" + ENTER + "typed" + PGUP + UP + ENTER);
    // PgDn in the Term input brings the last entry to the top of the page.
    s.keys(PGDN + "zz" + ENTER + "last" + PGDN + DOWN + ENTER + ESC + "q");
    EXPECT_EQ(run({"words"}, s), 0);
    EXPECT_EQ(s.strayed, 0);
    std::vector<Entry> expected = GLOSSARY;
    expected.insert(expected.begin() + 1, {"first", "typed"});
    expected.push_back({"zz", "last"});
    EXPECT_EQ(savedEntries("words.dic"), expected);
}

// With a pattern view active, an entry the pattern hides is announced.
TEST_F(EditCommands, AnEntryHiddenByThePatternIsAnnounced) {
    makeDictionary("words.dic", GLOSSARY);
    std::string shown, highlightedLine;
    Session s;
    s.keys("vtr*" + ENTER + ESC + "czebra" + ENTER + "A striped animal" + ENTER).then([&] {
        shown = message();
        vterm_feed_keys("rows" + ENTER + "Records of a table" + ENTER);
    });
    s.then([&] {
        for (int n = 1; n <= 12; ++n)
            if (highlighted(n)) highlightedLine = listLine(n);
        vterm_feed_keys(ESC + "q");
    });
    EXPECT_EQ(run({"words"}, s), 0);
    EXPECT_EQ(shown, "New entry has been added");
    EXPECT_EQ(highlightedLine.substr(0, 4), "rows") << "an entry the pattern shows is highlighted";
}

// A message stays while it applies: through the help window, which gives
// back what it covered, and until the next command that succeeds begins
// (a new term accepted, a term found, a file opened).
TEST_F(EditCommands, AMessageStaysUntilTheNextCommandThatSucceeds) {
    const struct {
        const char* name;
        std::string first;
        const char* firstMessage;
        std::string then;
        const char* thenMessage;
    } cases[] = {
        {"Create, a new term", "cnetwork" + ENTER, "Entry already exists", "backup" + ENTER, ""},
        {"Create, another duplicate", "cnetwork" + ENTER, "Entry already exists", "field" + ENTER,
         "Entry already exists"},
        {"help on the input", "cnetwork" + ENTER, "Entry already exists", F1 + "x", "Entry already exists"},
        {"help on a menu item", "cnetwork" + ENTER + ESC, "Entry already exists", F1 + "x", "Entry already exists"},
        {"Modify, a term found", "mnothing" + ENTER, "Entry doesn't exist", "field" + ENTER, ""},
        {"Write, a file made", "fwsub" + ENTER, "Can't open dictionary file", repeat(DEL, 5) + "out" + ENTER, ""},
        {"a menu entered", "cnetwork" + ENTER + ESC, "Entry already exists", "v", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeDictionary("words.dic", GLOSSARY);
        std::filesystem::create_directories(at("sub.idf"));
        std::string first, then;
        Session s;
        s.keys(c.first).then([&] {
            first = message();
            vterm_feed_keys(c.then);
        });
        s.then([&] {
            then = message();
            vterm_feed_keys(ESC + ESC + ESC + "q");
        });
        EXPECT_EQ(run({"words"}, s), 0);
        EXPECT_EQ(s.strayed, 0);
        EXPECT_EQ(first, c.firstMessage);
        EXPECT_EQ(then, c.thenMessage);
        dictionary_reset();
        dialogue_reset();
    }
}

} // namespace
