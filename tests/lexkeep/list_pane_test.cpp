// The screen of the dictionary program: the start-up layout, paging and
// scrolling the list pane, the sort order and what a line shows.
#include "lexkeep_fixture.h"

#include "screen/keys.h"

namespace {

// Entries "term01" ... "termNN" with definitions in the opposite order.
std::vector<Entry> numbered(int count) {
    std::vector<Entry> entries;
    for (int i = 1; i <= count; ++i) {
        char term[16], definition[32];
        std::snprintf(term, sizeof term, "term%02d", i);
        std::snprintf(definition, sizeof definition, "def%02d", count + 1 - i);
        entries.push_back({term, definition});
    }
    return entries;
}

std::string line(const Entry& e) {
    std::string s = e.term;
    s.resize(27, ' ');
    return s + " : " + e.definition;
}

struct Shot {
    std::vector<std::string> lines; // list lines 1-12
    int highlightedLine = 0;
    bool moreAbove = false;
    bool moreBelow = false;
};

Shot shot() {
    Shot s;
    for (int n = 1; n <= 12; ++n) {
        s.lines.push_back(listLine(n));
        if (highlighted(n)) s.highlightedLine = n;
    }
    s.moreAbove = row(3).substr(44, 6) == " More ";
    s.moreBelow = row(16).substr(44, 6) == " More ";
    return s;
}

class ListPane : public LexkeepTest {};

TEST_F(ListPane, StartUpShowsTheTitleTheFirstPageAndTheKeyBoxes) {
    std::vector<Entry> entries = numbered(15);
    makeDictionary("words.dic", entries);
    Shot first;
    std::vector<std::string> rows;
    bool headingReversed = false;
    Session s;
    s.then([&] {
        first = shot();
        for (int r = 1; r <= 25; ++r) rows.push_back(row(r));
        headingReversed = vterm_attr(2, 21) != vterm_attr(2, 51);
        vterm_feed_keys("q");
    });
    EXPECT_EQ(run({"words"}, s), 0);
    EXPECT_EQ(rows[0].substr(30, 21), " KOVA Lexicon Keeper ");
    EXPECT_EQ(rows[1].substr(3, 22), " Dictionary: words.dic");
    EXPECT_EQ(rows[2].substr(21, 5), "Terms");
    EXPECT_EQ(rows[2].substr(51, 11), "Definitions");
    EXPECT_TRUE(headingReversed) << "the heading of the current order is reversed";
    for (int i = 0; i < 12; ++i) EXPECT_EQ(first.lines[i], line(entries[i])) << i;
    EXPECT_EQ(first.highlightedLine, 1);
    EXPECT_FALSE(first.moreAbove);
    EXPECT_TRUE(first.moreBelow);
    EXPECT_EQ(rows[17].substr(21, 4), "Term");
    EXPECT_EQ(rows[19].substr(21, 10), "Definition");
    EXPECT_EQ(rows[20].substr(2, 4), "Page");
    EXPECT_EQ(rows[20].substr(11, 4), "Line");
    EXPECT_EQ(rows[21].substr(1, 3), "Up ");
    EXPECT_EQ(rows[22].substr(1, 3), "Dn ");
    EXPECT_EQ(rows[3].substr(0, 10), "\xba Create  ") << "the main menu, in its double-line box";
}

TEST_F(ListPane, PagesAndLinesMoveOverTheVisibleEntries) {
    std::vector<Entry> entries = numbered(15);
    makeDictionary("words.dic", entries);
    std::vector<Shot> shots;
    Session s;
    auto take = [&](const std::string& next) {
        return [&shots, next] {
            shots.push_back(shot());
            vterm_feed_keys(next);
        };
    };
    // In the main menu PgUp and PgDn page the list; in the Term input of
    // Delete the line keys move the highlight too.
    s.then(take(PGDN)).then(take(PGDN)).then(take(PGUP)).then(take(PGUP));
    s.then(take("d" + DOWN + DOWN)).then(take(repeat(DOWN, 12))).then(take(UP)).then(take(ESC + "q"));
    EXPECT_EQ(run({"words"}, s), 0);
    ASSERT_EQ(shots.size(), 8u);
    // After one PgDn: entries 13-15 from line 1, the highlight on line 1.
    EXPECT_EQ(shots[1].lines[0], line(entries[12]));
    EXPECT_EQ(shots[1].lines[2], line(entries[14]));
    EXPECT_EQ(shots[1].lines[3], "");
    EXPECT_TRUE(shots[1].moreAbove);
    EXPECT_FALSE(shots[1].moreBelow);
    // A second PgDn moves as far as it can: the last page may show a
    // single entry.
    EXPECT_EQ(shots[2].lines[0], line(entries[14]));
    EXPECT_EQ(shots[2].lines[1], "");
    // PgUp goes back twelve entries, then to the first page.
    EXPECT_EQ(shots[3].lines[0], line(entries[2]));
    EXPECT_EQ(shots[4].lines[0], line(entries[0]));
    EXPECT_EQ(shots[4].highlightedLine, 1);
    // Down twice in the Term input: line 3.
    EXPECT_EQ(shots[5].highlightedLine, 3);
    // Twelve more: the page scrolls by one with the highlight on line 12,
    // and stops at the last entry.
    EXPECT_EQ(shots[6].highlightedLine, 12);
    EXPECT_EQ(shots[6].lines[11], line(entries[14]));
    EXPECT_EQ(shots[6].lines[0], line(entries[3]));
    EXPECT_EQ(shots[7].highlightedLine, 11);
}

TEST_F(ListPane, PgUpOnTheFirstPageBringsTheHighlightToLineOne) {
    makeDictionary("words.dic", numbered(5));
    Shot after;
    Session s;
    s.keys("d" + DOWN + DOWN + PGUP).then([&] {
        after = shot();
        vterm_feed_keys(ESC + "q");
    });
    EXPECT_EQ(run({"words"}, s), 0);
    EXPECT_EQ(after.highlightedLine, 1);
}

TEST_F(ListPane, LongTermsAndDefinitionsAreCutInTheList) {
    Entry e{std::string(32, 't'), std::string(20, 'd')};
    // A long term beside an empty definition: only its first 27 characters.
    // A line feed from the file shows as a blank: it never moves the output.
    makeDictionary("words.dic",
                   {e, {"y", std::string(26, 'e') + "f"}, {std::string(31, 'u') + "v", ""}, {"z\nz", "line\nfeed"}});
    Shot first;
    Session s;
    s.then([&] {
        first = shot();
        vterm_feed_keys("q");
    });
    EXPECT_EQ(run({"words"}, s), 0);
    EXPECT_EQ(first.lines[0], std::string(27, 't') + " : " + std::string(20, 'd'));
    EXPECT_EQ(first.lines[1], std::string(27, 'u') + " :");
    EXPECT_EQ(first.lines[2], "y" + std::string(26, ' ') + " : " + std::string(26, 'e'));
    EXPECT_EQ(first.lines[3], "z z" + std::string(24, ' ') + " : line feed");
    EXPECT_EQ(first.lines[4], "");
}

TEST_F(ListPane, SortShowsTheDefinitionOrderFromItsFirstEntry) {
    std::vector<Entry> entries = numbered(15);
    makeDictionary("words.dic", entries);
    Shot sorted;
    uint8_t termsAttr = 0, definitionsAttr = 0;
    Session s;
    s.keys(PGDN + "vs").then([&] {
        sorted = shot();
        termsAttr = vterm_attr(2, 21);
        definitionsAttr = vterm_attr(2, 51);
        vterm_feed_keys(ESC + "q");
    });
    EXPECT_EQ(run({"words"}, s), 0);
    EXPECT_EQ(sorted.lines[0], line(entries[14])); // def01
    EXPECT_EQ(sorted.lines[11], line(entries[3]));
    EXPECT_EQ(sorted.highlightedLine, 1);
    EXPECT_NE(termsAttr, definitionsAttr);
    EXPECT_FALSE(sorted.moreAbove);
}

TEST_F(ListPane, AnEmptyDictionaryShowsTwelveEmptyLines) {
    Shot first;
    Session s;
    s.then([&] {
        first = shot();
        vterm_feed_keys("q");
    });
    EXPECT_EQ(run({"new"}, s), 0);
    for (const std::string& l : first.lines) EXPECT_EQ(l, "");
    EXPECT_EQ(first.highlightedLine, 0);
    EXPECT_FALSE(first.moreAbove);
    EXPECT_FALSE(first.moreBelow);
    EXPECT_FALSE(exists("new.dic")) << "an empty dictionary leaves no file";
}

} // namespace
