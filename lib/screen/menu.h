// Menu selection: a reverse-video highlight moved over items the caller has
// placed on the screen, chosen by cursor keys, the mouse or the first letter
// or digit of an item's text.
//
// Items form a grid: `rows` items down a column, then the next column;
// rows x columns items make a page for FLEFT and FRIGHT (a single column is
// rows 255, columns 1).  When there are more items than visible places the
// places scroll.  Keys:
//   FUP FPRIOR          previous item (the first goes to the last)
//   FDOWN FNEXT space   next item (the last goes to the first)
//   FLEFT FRIGHT        one column left or right (in a single column the
//                       previous or next item)
//   FSUP FSDOWN         back or forward by the visible places
//   FSTART FEND         first or last item
//   FRESTART            selection emptied, first item
//   FENTER              choose; FABORT ends without a choice
//   FMOUSE              the place under the mouse; a release of the left
//                       button chooses it; above or below the places scrolls
//   other keys          hot keys: the first letter or digit of an item
//                       (either case).  A hot key of one item chooses it, a
//                       hot key shared by several moves between them.
//
// Selection-string mode (a selection string is given): choosing an item
// adds its number to the string or removes it again, and the menu goes on;
// the reset item selects every item but the all item; the all item is
// chosen (returned) when the accept routine agrees; the extra place after
// the last item, shown while the selection is not empty (or always with
// extra = 1), returns the first item number of the selection.
#ifndef KOVA_SCREEN_MENU_H
#define KOVA_SCREEN_MENU_H

#include "screen/keys.h"
#include "screen/screen.h"

#include <cstdint>

// Every routine gets the menu's context first, for the caller's state.
//
// Text of an item: item number 1-based (0 for the extra place), the screen
// position it is drawn at, and the item count of the menu.  Null shows an
// empty text.
using MenuItemText = const char* (*)(void* context, int item, ScreenPos pos, int count);
// Selection-string mode: asked when the all item is chosen; 0 rejects.
using MenuAccept = int (*)(void* context);
// Called for a key of the key list with the key and the highlighted item.
using MenuKeyRoutine = void (*)(void* context, KeyCode key, int item);

struct MenuDesc {
    uint8_t rows;      // items per column of the grid
    uint8_t columns;   // columns on one page
    uint8_t visible;   // item places on the screen; 0 (or more than
                       // the items): all items
    uint8_t count;     // number of items
    uint8_t initial;   // item highlighted first (1-based), 0: the first
    uint8_t extra;     // 1: one more place after the last item
    uint8_t resetItem; // selection-string mode: selects all but allItem
    uint8_t allItem;   // selection-string mode: never selected, chosen
                       // when the accept routine agrees
    MenuItemText itemText;
    // One position per visible place: > 0 drawn there with intensity on,
    // < 0 drawn at the absolute value with intensity off (not selectable),
    // 0 a place without an item.  With visible 0 there is one per item,
    // and one more for the extra place when extra is 1 or a selection
    // string is given.
    const int16_t* positions;
    MenuAccept accept;         // may be null (accepts)
    const KeyCode* keys;       // zero-terminated, may be null
    MenuKeyRoutine keyRoutine; // may be null
    void* context;             // handed to itemText, accept and keyRoutine
};

// Returns the chosen item number (1..count), the value of the selection
// mode described above, or -FABORT (-313) when the user aborts.  A menu
// without items, item text routine or positions, or one whose places carry
// no selectable position, returns -FABORT as well.  `selection` (or null)
// must hold count + 1 bytes; it is emptied at the start, also when the menu
// is refused.  Attribute, cursor shape, echo flag and mouse mask are as
// before on return (a ModalState, modal.h).
int menu_select(const MenuDesc* menu, char* selection);

#endif
