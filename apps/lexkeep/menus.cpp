// The main menu and its View and Files submenus.
#include "menus.h"

#include "definition_file.h"
#include "dictionary.h"
#include "edit_commands.h"
#include "help.h"
#include "lexkeep.h"
#include "list_pane.h"
#include "pattern.h"
#include "screen_areas.h"
#include "table_fields.h"

#include "platform/dos_file.h"
#include "screen/keys.h"
#include "screen/menu.h"

namespace {

MenuState g_menus;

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

// FHELP on an item: the topic of that item (none for "Previous Menu").  The
// window gives back what it covered, a message on the message line too.
void helpForMenuItem(int item) {
    uint8_t context = lexkeep().helpContext;
    if (context == HELP_MAIN_MENU)
        showHelp(item);
    else if (context == HELP_FILES_MENU && item <= 3)
        showHelp(10 + item);
    else if (context == HELP_VIEW_MENU && item <= 4)
        showHelp(6 + item);
}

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

void leaveSubmenu(MenuId menu) {
    g_menus.rememberedItem[menu] = 1;
    blankMenuBox(menu);
    clearMessage();
}

void blankFileNameBox() { drawArea(FileNameBox, AREA_ERASE); }

} // namespace

MenuState& menuState() { return g_menus; }
void menus_reset() { g_menus = MenuState(); }

int runMenu(MenuId menu) {
    const MenuDescriptor& m = MENUS[menu];
    if (menu == MainMenu) g_menus.rememberedItem[ViewMenu] = g_menus.rememberedItem[FilesMenu] = 1;
    drawMenuBox(m);
    addInterruptKeys(FSUP, FSDOWN);
    bool checking = setInterruptChecking(true);
    int16_t positions[6];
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
        desc.initial = static_cast<uint8_t>(g_menus.rememberedItem[menu]);
        choice = menu_select(&desc, nullptr);
        if (choice != -FABORT) break;
        if (menu != MainMenu) {
            choice = m.items;
            break;
        }
        g_menus.rememberedItem[menu] = 1;
    }
    scr_set_attr(before);
    g_menus.rememberedItem[menu] = choice;
    lexkeep().currentSelection = static_cast<uint8_t>(choice);
    titleMenuBox(m, choice);
    setInterruptChecking(checking);
    removeInterruptKeys(FSUP, FSDOWN);
    return choice;
}

void viewLoop() {
    Lexkeep& lk = lexkeep();
    addInterruptKeys('s', 'S', 'a', 'A');
    addInterruptKeys(FSUP, FSDOWN);
    for (;;) {
        lk.helpContext = HELP_VIEW_MENU;
        int choice = runMenu(ViewMenu);
        clearMessage();
        switch (choice) {
        case 1:
            viewAll();
            lk.patternBuffer[0] = '\0';
            break;
        case 2:
            lk.helpContext = HELP_PATTERN_TERM;
            viewByPattern(1);
            drawInputFrames();
            break;
        case 3:
            lk.helpContext = HELP_PATTERN_DEFINITION;
            viewByPattern(2);
            drawInputFrames();
            break;
        case 4: switchSortOrder(); break;
        default:
            leaveSubmenu(ViewMenu);
            lk.helpContext = HELP_MAIN_MENU;
            removeInterruptKeys('s', 'S', 'a', 'A');
            removeInterruptKeys(FSUP, FSDOWN);
            return;
        }
    }
}

void filesLoop() {
    Lexkeep& lk = lexkeep();
    for (;;) {
        lk.helpContext = HELP_FILES_MENU;
        int choice = runMenu(FilesMenu);
        clearMessage();
        switch (choice) {
        case 1:
            lk.helpContext = HELP_READ_FILE;
            readDefinitionFile();
            blankFileNameBox();
            break;
        case 2:
            if (dictionaryStore().entryCount == 0) {
                showMessage("Dictionary is empty");
                break;
            }
            lk.helpContext = HELP_WRITE_FILE;
            writeDefinitionFile();
            blankFileNameBox();
            break;
        case 3:
            lk.helpContext = HELP_TABLE_NAME;
            showTableFields();
            if (!lk.tableListShown) blankFileNameBox();
            break;
        default: leaveSubmenu(FilesMenu); return;
        }
    }
}

namespace {

// The save at Quit, or with no entries left the deletion of the
// dictionary: true when done.
bool saveOrDelete() {
    DictionaryStore& store = dictionaryStore();
    if (store.entryCount != 0) return saveDictionary();
    if (store.table != nullptr) table_close(store.table);
    store.table = nullptr;
    dos_delete(store.dictionaryPath.c_str());
    return true;
}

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
    Lexkeep& lk = lexkeep();
    bool quitFailed = false;
    for (;;) {
        lk.helpContext = HELP_MAIN_MENU;
        int choice = runMenu(MainMenu);
        clearMessage();
        switch (choice) {
        case 1: createEntries(); break;
        case 2: deleteEntries(); break;
        case 3: modifyEntries(); break;
        case 4: viewLoop(); break;
        case 5: filesLoop(); break;
        default: {
            const int status = quit(startAttribute, quitFailed);
            if (status != QUIT_NOT_DONE) return status;
            quitFailed = true;
            continue;
        }
        }
        quitFailed = false;
        if (choice <= 3) clearInputLines();
    }
}
