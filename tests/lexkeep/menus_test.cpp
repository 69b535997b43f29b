// The menus: Esc in a submenu, submenus opening at their first item, help
// on the items, Write of an empty dictionary, and the Files loop keeping a
// table's field list on the screen until another input needs its place.
#include "lexkeep_fixture.h"

namespace {

class Menus : public LexkeepTest {};

// The highlighted item of a submenu box (rows 5 to 9, column 3): the row
// whose attribute differs from the others.
int highlightedItem() {
    for (int item = 1; item <= 5; ++item) {
        uint8_t a = vterm_attr(3 + item, 3);
        int same = 0;
        for (int other = 1; other <= 4; ++other) same += vterm_attr(3 + other, 3) == a;
        if (same == 1) return item;
    }
    return 0;
}

TEST_F(Menus, EscInASubmenuGoesBackAndSubmenusOpenAtTheirFirstItem) {
    makeDictionary("words.dic", {{"term", "definition"}});
    std::vector<int> highlighted;
    std::string mainTitle;
    Session s;
    s.keys("f" + DOWN + DOWN).then([&] {
        highlighted.push_back(highlightedItem());
        vterm_feed_keys(ESC);
    });
    s.then([&] {
        mainTitle = row(3).substr(0, 11);
        vterm_feed_keys("f");
    });
    s.then([&] {
        highlighted.push_back(highlightedItem());
        vterm_feed_keys(ESC + "q");
    });
    EXPECT_EQ(run({"words"}, s), 0);
    EXPECT_EQ(s.strayed, 0);
    EXPECT_EQ(highlighted, (std::vector<int>{3, 1}));
    EXPECT_EQ(mainTitle, "\xc9\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xbb") << "the main menu runs again, untitled";
}

// Without a help file every topic shows the notice; "Previous Menu" has no
// topic and shows nothing.
TEST_F(Menus, HelpOnPreviousMenuShowsNothing) {
    std::string onView, onPrevious;
    Session s;
    s.keys("v" + std::string("\x0c", 1)).then([&] {
        onView = row(13);
        vterm_feed_keys("x" + UP + std::string("\x0c", 1));
    });
    s.then([&] {
        onPrevious = row(13);
        vterm_feed_keys(ESC + "q");
    });
    EXPECT_EQ(run({"new"}, s), 0);
    EXPECT_NE(onView.find("Help text"), std::string::npos) << onView;
    EXPECT_EQ(onPrevious.find("Help text"), std::string::npos) << onPrevious;
}

TEST_F(Menus, WriteOfAnEmptyDictionaryStaysInTheFilesMenu) {
    std::string shown, box;
    Session s;
    s.keys("fw").then([&] {
        shown = message();
        box = row(5).substr(2, 6);
        vterm_feed_keys(ESC + "q");
    });
    EXPECT_EQ(run({"new"}, s), 0);
    EXPECT_EQ(shown, "Dictionary is empty");
    EXPECT_EQ(box, " Read ") << "the Files menu is still up";
}

TEST_F(Menus, ATablesFieldListStaysUntilAnotherInputNeedsItsPlace) {
    FixtureTable customer;
    customer.fields = {{"#MARK", 2, 1}, {"NAME", 4, 20}, {"CITY", 4, 20}};
    write_fixture_table(at("cust.itb"), customer);
    std::string listed, afterRead;
    Session s;
    s.keys("ftcust" + ENTER + ESC).then([&] {
        listed = row(13) + "|" + row(14);
        vterm_feed_keys("r");
    });
    s.then([&] {
        afterRead = row(14) + "|" + row(15);
        vterm_feed_keys(ESC + ESC + "q");
    });
    EXPECT_EQ(run({"new"}, s), 0);
    EXPECT_NE(listed.find("name"), std::string::npos) << listed;
    EXPECT_NE(listed.find("city"), std::string::npos) << listed;
    EXPECT_EQ(afterRead.find("city"), std::string::npos) << afterRead;
    EXPECT_NE(afterRead.find("\xc8\xcd"), std::string::npos) << "the File Name box in its place: " << afterRead;
}

} // namespace
