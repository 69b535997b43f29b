// promptField: the input lines.  While a value is typed the list pane can
// be moved with the line and page keys; in the Term input the term then
// follows the highlighted entry.
#include "dialogue.h"
#include "list_pane.h"
#include "screen_areas.h"

#include "screen/field_edit.h"

#include <algorithm>
#include <string>

namespace {

const KeyCode END_KEYS[] = {FUP, FDOWN, FSUP, FSDOWN, FENTER, FABORT, 0};

// Moves the list for a line or page key; whether it moved.
bool moveList(KeyCode key) {
    switch (key) {
    case FUP: return lineUp();
    case FDOWN: return lineDown();
    case FSUP: return pageUp();
    default: return pageDown();
    }
}

bool isListKey(KeyCode key) { return key == FUP || key == FDOWN || key == FSUP || key == FSDOWN; }

} // namespace

KeyCode promptField(char* buffer, AreaId area, int maximumLength, const char* label) {
    DialogueState& dlg = dialogue();
    fld_set_accept_keys(END_KEYS);
    showLabel(area, label, true);
    bool checking = setInterruptChecking(true);
    InterruptKeys listKeys{FUP, FSUP, FDOWN, FSDOWN};
    if (area == TermLine) {
        repaintList();
        showOnInputLine(DefinitionLine, dlg.definitionBuffer);
    }
    // The line is blanked: a text shown there before (the highlighted
    // entry's definition beside a short Definition input) must not stand
    // beside the field as if it were part of the value.
    drawArea(area, AREA_BLANK);
    const ScreenArea& a = screenArea(area);
    int positions = std::max(0, std::min(maximumLength, a.width - 2));
    std::string picture(static_cast<size_t>(positions), static_cast<char>(PIC_ANY));
    KeyCode key = FABORT;
    bool moved = false;
    for (;;) {
        if (moved) {
            if (area == DefinitionLine) {
                key = FUP;
                break;
            }
            if (area == TermLine && showOnInputLine(DefinitionLine, dlg.definitionBuffer)) moved = false;
        }
        scr_set_attr(a.attribute);
        scr_goto(a.row, a.column + 1);
        std::string initial = buffer;
        key = fld_edit(buffer, maximumLength, initial.c_str(), FLD_TEXT, picture.c_str(), helpForInput);
        // An input with no room (the Definition input of a term that fills
        // the record) is refused by the editor at once; asking again would
        // never end, so it ends as if left with Esc.
        if (key < 0) key = FABORT;
        if (isListKey(key)) {
            moved = moveList(key) || moved;
            continue;
        }
        if (key == FENTER && area == TermLine && buffer[0] == '\0') continue;
        if (key == FENTER || key == FABORT) break;
    }
    showLabel(area, label, false);
    setInterruptChecking(checking);
    return key;
}
