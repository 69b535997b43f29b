// The three menus and what their items start, the help dispatch of the
// menus, and Quit.
#ifndef KOVA_LEXKEEP_MENUS_H
#define KOVA_LEXKEEP_MENUS_H

#include "screen/screen.h"

enum MenuId : int { MainMenu = 0, ViewMenu = 1, FilesMenu = 2 };

struct MenuState {
    int rememberedItem[3] = {1, 1, 1};
};
MenuState& menuState();

// Draws the menu, lets the user choose, and returns the item chosen.
int runMenu(MenuId menu);

// The main loop; returns the exit status once Quit has run.
int mainLoop(Attr startAttribute);

// The View and Files submenus, until "Previous Menu".
void viewLoop();
void filesLoop();

// Saves or deletes the dictionary and gives the screen back; the exit
// status: 0, or 1 when the user leaves without the save.  A failed save
// leaves its message and returns QUIT_NOT_DONE, the screen and every entry
// as they were; when it follows a failed Quit (`afterFailedQuit`) the user
// is asked first whether to quit anyway.
enum : int { QUIT_NOT_DONE = -1 };
int quit(Attr startAttribute, bool afterFailedQuit);

#endif
