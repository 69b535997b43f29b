// The main menu and its View and Files submenus.
#include "menus.h"

#include "definition_file.h"
#include "dialogue.h"
#include "dictionary.h"
#include "edit_commands.h"
#include "help.h"
#include "list_pane.h"
#include "pattern.h"
#include "screen_areas.h"
#include "table_fields.h"

#include "screen/keys.h"
#include "screen/menu.h"

namespace {

// The box runs from (row, column) to (row + rows, column + columns) with both corners included, so
// rows and columns count one less than the lines and columns it covers. Items stand one to a line
// from row + 1, so items must stay below rows or the last one lands on the border.
struct MenuDescriptor {
    int row, column; // top-left corner of the box
    int rows, columns;
    int items;
    int firstItem; // item k is entry firstItem + k of the item texts, numbered from 1
    Attr attribute;
};

const MenuDescriptor MENUS[] = {
    {3, 1, 7, 10, 6, 0, 0x110b},
    {4, 2, 7, 16, 5, 6, 0x110b},
    {4, 2, 7, 16, 4, 11, 0x110b},
};

// The three menus lie end to end, and each firstItem is the number of texts before the menu's own.
// View has firstItem 6, so its item 1 is index 6 + 1 - 1 = 6, "All". A text added to one menu
// shifts the firstItem of the menus after it.
const char* const ITEM_TEXTS[] = {
    "Create",     "Delete", "Modify",        "View", "Files", "Quit",  "All",           "Term",
    "Definition", "Sort",   "Previous Menu", "Read", "Write", "Table", "Previous Menu",
};

const KeyCode MENU_KEYS[] = {FHELP, FSUP, FSDOWN, 0};

// The text of an item of the menu whose descriptor is the context.
const char* itemText(void* context, int item, ScreenPos, int) {
    const MenuDescriptor& m = *static_cast<const MenuDescriptor*>(context);
    if (item < 1 || item > m.items) return nullptr;
    return ITEM_TEXTS[m.firstItem + item - 1];
}

// Each topic list follows the item order of its menu. The View and Files lists are one shorter
// than their menus, which leaves "Previous Menu" without a topic.
const HelpTopic MAIN_MENU_TOPICS[] = {TOPIC_CREATE, TOPIC_DELETE, TOPIC_MODIFY, TOPIC_VIEW, TOPIC_FILES, TOPIC_QUIT};
const HelpTopic VIEW_MENU_TOPICS[] = {TOPIC_ALL, TOPIC_TERM_PATTERN, TOPIC_DEFINITION_PATTERN, TOPIC_SORT};
const HelpTopic FILES_MENU_TOPICS[] = {TOPIC_READ, TOPIC_WRITE, TOPIC_TABLE};

// N is taken from the array itself, so an item past the end of its list shows nothing: item 5 of
// the View menu against four topics.
template <size_t N>
void showItemTopic(const HelpTopic (&topics)[N], int item) {
    if (item >= 1 && static_cast<size_t>(item) <= N) showHelp(topics[item - 1]);
}

// FHELP on an item: the topic of that item (none for "Previous Menu").  The
// window gives back what it covered, a message on the message line too.
void helpForMenuItem(int item) {
    // The menu is told by the help context and not by an argument, so the loops must set the
    // context before every runMenu.
    uint8_t context = dialogue().helpContext;
    if (context == HELP_MAIN_MENU)
        showItemTopic(MAIN_MENU_TOPICS, item);
    else if (context == HELP_FILES_MENU)
        showItemTopic(FILES_MENU_TOPICS, item);
    else if (context == HELP_VIEW_MENU)
        showItemTopic(VIEW_MENU_TOPICS, item);
}

// Handles the keys of MENU_KEYS while the menu waits, so the list can be paged without leaving the
// menu.
void menuKey(void*, KeyCode key, int item) {
    if (key == FHELP)
        helpForMenuItem(item);
    else if (key == FSUP)
        pageUp();
    else if (key == FSDOWN)
        pageDown();
}

ScreenPos boxCorner(const MenuDescriptor& m) { return scr_pos(m.row + m.rows, m.column + m.columns); }

void drawMenuBox(const MenuDescriptor& m) {
    Attr before = scr_set_attr(-1);
    scr_box(scr_pos(m.row, m.column), boxCorner(m), ATTR_BOX_DOUBLE | m.attribute, 1, 0, nullptr);
    scr_set_attr(m.attribute);
    for (int i = 1; i <= m.items; ++i) {
        scr_goto(m.row + i, m.column + 1);
        scr_put_text(ITEM_TEXTS[m.firstItem + i - 1]);
    }
    scr_set_attr(before);
}

// The frame again, without fill, titled with the chosen item reversed.
void titleMenuBox(const MenuDescriptor& m, int item) {
    // The menu's attribute is made current first because the reversal works on the current
    // attribute.
    Attr before = scr_set_attr(m.attribute);
    Attr reversed = scr_reverse();
    scr_set_attr(before);
    scr_box(scr_pos(m.row, m.column), boxCorner(m), ATTR_BOX_DOUBLE | m.attribute, -1, reversed,
            ITEM_TEXTS[m.firstItem + item - 1]);
    scr_set_attr(before);
}

void blankMenuBox(MenuId menu) {
    const MenuDescriptor& m = MENUS[menu];
    Attr before = scr_set_attr(m.attribute);
    scr_clear_area(scr_pos(m.row, m.column), boxCorner(m));
    scr_set_attr(before);
}

// Forgets the choice, so that the submenu opens on its first item next time.
void leaveSubmenu(MenuId menu) {
    menuState().rememberedItem[menu] = 1;
    blankMenuBox(menu);
    clearMessage();
}

void blankFileNameBox() { drawArea(FileNameBox, AREA_ERASE); }

} // namespace

int runMenu(MenuId menu) {
    const MenuDescriptor& m = MENUS[menu];
    // Returning to the main menu also puts both submenus back to their first item.
    if (menu == MainMenu) menuState().rememberedItem[ViewMenu] = menuState().rememberedItem[FilesMenu] = 1;
    drawMenuBox(m);
    // Raises the paging keys until runMenu returns. Inside viewLoop, which raises them too, their
    // counters go from 1 to 2 and back to 1.
    InterruptKeys paging{FSUP, FSDOWN};
    bool checking = setInterruptChecking(true);
    int16_t positions[6];
    // The same cells where drawMenuBox wrote the items: index i here is item i + 1 there.
    for (int i = 0; i < m.items; ++i) positions[i] = static_cast<int16_t>(scr_pos(m.row + 1 + i, m.column + 1));
    MenuDesc desc{};
    desc.rows = 255;
    desc.columns = 1;
    desc.count = static_cast<uint8_t>(m.items);
    desc.itemText = itemText;
    desc.positions = positions;
    desc.keys = MENU_KEYS;
    desc.keyRoutine = menuKey;
    desc.context = const_cast<MenuDescriptor*>(&m);
    int choice;
    Attr before = scr_set_attr(m.attribute);
    for (;;) {
        desc.initial = static_cast<uint8_t>(menuState().rememberedItem[menu]);
        choice = menu_select(&desc, nullptr);
        // Esc in a submenu counts as its last item, which must therefore stay "Previous Menu". In
        // the main menu it only moves the choice back to item 1, so Esc never starts Quit.
        if (choice != -FABORT) break;
        if (menu != MainMenu) {
            choice = m.items;
            break;
        }
        menuState().rememberedItem[menu] = 1;
    }
    scr_set_attr(before);
    menuState().rememberedItem[menu] = choice;
    dialogue().currentSelection = static_cast<uint8_t>(choice);
    titleMenuBox(m, choice);
    setInterruptChecking(checking);
    return choice;
}

void viewLoop() {
    DialogueState& dlg = dialogue();
    InterruptKeys viewKeys{'s', 'S', 'a', 'A', FSUP, FSDOWN};
    for (;;) {
        // Set again on each round, because the pattern items change it for their own input.
        dlg.helpContext = HELP_VIEW_MENU;
        int choice = runMenu(ViewMenu);
        // Cleared only after the next choice, so a message left by the last action stays readable
        // while the menu waits.
        clearMessage();
        switch (choice) {
        case 1:
            viewAll();
            // The buffer is what the pattern input offers as its first value. It is emptied here
            // only, so after a pattern view the last pattern is offered again.
            dlg.patternBuffer[0] = '\0';
            break;
        case 2:
            dlg.helpContext = HELP_PATTERN_TERM;
            viewByPattern(PatternMode::Terms);
            drawInputFrames();
            break;
        case 3:
            dlg.helpContext = HELP_PATTERN_DEFINITION;
            viewByPattern(PatternMode::Definitions);
            drawInputFrames();
            break;
        case 4: switchSortOrder(); break;
        default:
            leaveSubmenu(ViewMenu);
            dlg.helpContext = HELP_MAIN_MENU;
            return;
        }
    }
}

void filesLoop() {
    DialogueState& dlg = dialogue();
    for (;;) {
        dlg.helpContext = HELP_FILES_MENU;
        int choice = runMenu(FilesMenu);
        clearMessage();
        switch (choice) {
        case 1:
            dlg.helpContext = HELP_READ_FILE;
            readDefinitionFile();
            blankFileNameBox();
            break;
        case 2:
            // Checked before a file name is asked for. The break leaves only the switch, and the
            // message stays until the next choice.
            if (dictionaryStore().entryCount == 0) {
                showMessage("Dictionary is empty");
                break;
            }
            dlg.helpContext = HELP_WRITE_FILE;
            writeDefinitionFile();
            blankFileNameBox();
            break;
        case 3:
            dlg.helpContext = HELP_TABLE_NAME;
            showTableFields();
            // The table list and the file name box both start at row 13, column 2, so erasing the
            // box would wipe the top of a list just shown.
            if (!dlg.tableListShown) blankFileNameBox();
            break;
        default: leaveSubmenu(FilesMenu); return;
        }
    }
}

namespace {

// The save at Quit, or with no entries left the deletion of the
// dictionary (not of one whose file cannot be written: its save says
// so): true when done.
bool saveOrDelete() { return deleteWhenEmpty() || saveDictionary(); }

// After a second failed save: true when the user answers Y.
bool quitAnyway() {
    showMessage("Dictionary not saved. Quit anyway? (Y/N)");
    for (;;) {
        KeyCode key = readKeyWithoutEcho();
        if (key == 'Y' || key == 'y') return true;
        if (key == 'N' || key == 'n' || key == FABORT) {
            clearMessage();
            return false;
        }
    }
}

} // namespace

// Saving comes before the screen is given up, because a failed save needs the screen for its
// message and for the question. The first failure returns without asking; only a failure right
// after another one offers to leave with status 1.
int quit(Attr startAttribute, bool afterFailedQuit) {
    int status = 0;
    if (!saveOrDelete()) {
        if (!afterFailedQuit || !quitAnyway()) return QUIT_NOT_DONE;
        status = 1;
    }
    scr_set_attr(startAttribute);
    scr_clear();
    scr_set_attr(startAttribute);
    scr_close();
    return status;
}

int mainLoop(Attr startAttribute) {
    DialogueState& dlg = dialogue();
    bool quitFailed = false;
    for (;;) {
        dlg.helpContext = HELP_MAIN_MENU;
        int choice = runMenu(MainMenu);
        clearMessage();
        switch (choice) {
        case 1: createEntries(); break;
        case 2: deleteEntries(); break;
        case 3: modifyEntries(); break;
        case 4: viewLoop(); break;
        case 5: filesLoop(); break;
        default: {
            // The flag survives only from one Quit to the next. Quit, Quit with two failed saves
            // asks the question; Quit, View, Quit does not, since the View round sets it to false.
            // The continue skips that reset, so after an N the next failed Quit asks again.
            const int status = quit(startAttribute, quitFailed);
            if (status != QUIT_NOT_DONE) return status;
            quitFailed = true;
            continue;
        }
        }
        quitFailed = false;
        // Create, Delete and Modify are the items that work on the Term and Definition lines; the
        // submenus leave them alone.
        if (choice <= 3) clearInputLines();
    }
}
