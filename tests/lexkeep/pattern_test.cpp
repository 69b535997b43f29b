// Pattern matching as a table of cases, and the pattern view on the list.
#include "lexkeep_fixture.h"

#include "pattern.h"

namespace {

// One expectation: whether the whole text, not just a part of it, fits the pattern.
struct MatchCase {
    const char* pattern;
    const char* text;
    bool matches;
};

TEST(Pattern, MatchesAsTheWildcardsSay) {
    // Pieces between stars take text left to right without sharing characters. For "*ta*ba*",
    // "database" gives up "ta", leaving "base" for "ba", while "batata" has only "ta" left after
    // its first "ta". In the same way "ab*ba" needs four characters, so "aba" fails.
    const MatchCase cases[] = {
        {"data", "data", true},
        {"data", "DATA", true},
        {"data", "database", false},
        {"data*", "database", true},
        {"data*", "a database", false},
        {"*base", "database", true},
        {"*base", "basement", false},
        {"*ta*ba*", "database", true},
        {"*ta*ba*", "batata", false},
        {"d?ta", "data", true},
        {"d?ta", "DOTA", true},
        {"d?ta", "dta", false},
        {"dat?", "dat", false},
        {"*", "anything", true},
        {"", "anything", true},
        {"***", "", true},
        {"  data", "data", true},
        {"da ta", "data", false},
        {"da ta", "da ta", true},
        {"ab*ba", "aba", false},
        {"ab*ba", "abba", true},
        {"a**b", "ab", true},
        {"*a*", "", false},
        {"?", "", false},
        {"\xe9t\xe9", "\xe9t\xe9", true},
        {"\xe9", "\xc9", false}, // only A-Z fold
        // More than five pieces: matched as if the pattern ended after the
        // fifth, never beyond the piece table.
        {"a*b*c*d*e*f*g", "abcde", true},
        {"a*b*c*d*e*f*g", "abcdefg", false},
        {"a*b*c*d*e*f", "abcd", false},
    };
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(std::string("pattern \"") + c.pattern + "\", text \"" + c.text + "\"");
        // The pattern is kept between calls, so it must be set before each match; matchesPattern
        // takes only the text.
        setPattern(c.pattern);
        EXPECT_EQ(matchesPattern(c.text), c.matches);
    }
    // A null pattern lifts the restriction, as an empty one does, and leaves no case's pattern in
    // force for later tests.
    setPattern(nullptr);
    EXPECT_TRUE(matchesPattern("anything"));
}

// Both functions return the text after the matched piece, or null when it does not fit. In
// "database", "a?a" takes "ata" and leaves "base"; an empty piece is found at the end of the text,
// not at its start.
TEST(Pattern, PiecesMatchAtTheStartOrLeftmost) {
    EXPECT_STREQ(matchAt("database", "DA"), "tabase");
    EXPECT_EQ(matchAt("da", "dat"), nullptr);
    EXPECT_STREQ(findPiece("database", "a?a"), "base");
    EXPECT_STREQ(findPiece("abc", ""), "");
    EXPECT_EQ(findPiece("ab", "abc"), nullptr);
}

class PatternView : public LexkeepTest {};

// Chosen so that the two views differ: "data*" fits three terms in either case, while "*table"
// fits only the last definition, since "A set of tables" has an "s" left over.
const std::vector<Entry> TERMS = {
    {"data", "Facts kept"},
    {"database", "A set of tables"},
    {"DATA TABLE", "A file of records"},
    {"record", "One row of a table"},
};

TEST_F(PatternView, ShowsOnlyMatchingEntriesWithThePatternOnTheBorder) {
    makeDictionary("words.dic", TERMS);
    std::vector<std::string> byTerm, byDefinition, all;
    std::string termLabel, definitionLabel;
    // Reads the screen as it stands, so it must run inside a step. The term column is padded,
    // hence "data" comes back with six blanks.
    auto lines = [] {
        std::vector<std::string> shown;
        for (int n = 1; n <= 12; ++n)
            if (!listLine(n).empty()) shown.push_back(listLine(n).substr(0, 10));
        return shown;
    };
    Session s;
    // The View menu stays open after each choice, so the later steps send only "d" or "a", without
    // another "v".
    s.keys("vtdata*" + ENTER).then([&] {
        byTerm = lines();
        termLabel = row(16).substr(20, 7);
        vterm_feed_keys("d*table" + ENTER);
    });
    s.then([&] {
        byDefinition = lines();
        definitionLabel = row(16).substr(51, 8);
        vterm_feed_keys("a");
    });
    s.then([&] {
        all = lines();
        vterm_feed_keys(ESC + "q");
    });
    EXPECT_EQ(run({"words"}, s), 0);
    EXPECT_EQ(byTerm, (std::vector<std::string>{"data      ", "database  ", "DATA TABLE"}));
    EXPECT_EQ(termLabel, " data* ");
    EXPECT_EQ(byDefinition, (std::vector<std::string>{"record    "}));
    EXPECT_EQ(definitionLabel, " *table ");
    EXPECT_EQ(all.size(), 4u);
}

// Esc in the Pattern input keeps the view and its label, also when the
// list was paged while a new pattern was half typed: the border shows the
// pattern in force, never the text of the input.
TEST_F(PatternView, EscInThePatternInputKeepsThePreviousView) {
    makeDictionary("words.dic", TERMS);
    std::string before, after, afterPaging, whilePaging;
    Session s;
    s.keys("vtrec*" + ENTER).then([&] {
        before = row(16);
        vterm_feed_keys("tzzz" + ESC);
    });
    s.then([&] {
        after = row(16);
        // No Esc here: the input is still open when the next step reads the border.
        vterm_feed_keys("tyyy" + PGDN);
    });
    s.then([&] {
        whilePaging = row(16);
        vterm_feed_keys(ESC);
    });
    s.then([&] {
        afterPaging = row(16);
        vterm_feed_keys(ESC + "q");
    });
    EXPECT_EQ(run({"words"}, s), 0);
    EXPECT_NE(before.find(" rec* "), std::string::npos);
    // Whole rows can be compared because "rec*" leaves one entry, so paging brings up no "More"
    // mark.
    EXPECT_EQ(after, before);
    EXPECT_EQ(whilePaging, before);
    EXPECT_EQ(afterPaging, before);
}

} // namespace
