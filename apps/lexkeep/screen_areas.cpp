// The screen areas, labels, the message line and the interrupt keys.
#include "screen_areas.h"

#include <cstring>
#include <initializer_list>

namespace {

// Indexed by AreaId, so the order must follow that enum. Row and column name the first cell
// inside; the box lies one cell further out. Neighbouring input lines share a border: the Term box
// ends on row 20, where the Definition box begins. PatternBox and FileNameBox are the same cells,
// and TableListBox starts at the same corner.
const ScreenArea AREAS[] = {
    {4, 21, 59, 12, 0x110d}, // ListArea
    {19, 21, 59, 1, 0x110e}, // TermLine
    {21, 21, 59, 1, 0x110e}, // DefinitionLine
    {23, 21, 59, 1, 0x110e}, // MessageLine
    {19, 21, 59, 5, 0x110b}, // InputPanel
    {13, 2, 17, 1, 0x110c},  // PatternBox
    {13, 2, 17, 1, 0x110c},  // FileNameBox
    {22, 2, 7, 2, 0x110f},   // PageKeysBox
    {22, 11, 7, 2, 0x110f},  // LineKeysBox
    {13, 2, 16, 7, 0x110a},  // TableListBox
};

const Attr LABEL_ATTR = 0x110b;

ScreenPos boxTopLeft(const ScreenArea& a) { return scr_pos(a.row - 1, a.column - 1); }
// The corner lies on the border itself: for TermLine 19 + 1 = 20 and 21 + 59 = 80, while the last
// cell inside is (19, 79).
ScreenPos boxBottomRight(const ScreenArea& a) { return scr_pos(a.row + a.height, a.column + a.width); }
ScreenPos insideBottomRight(const ScreenArea& a) { return scr_pos(a.row + a.height - 1, a.column + a.width - 1); }

void blankInside(const ScreenArea& a) { scr_clear_area(scr_pos(a.row, a.column), insideBottomRight(a)); }

void changeInterruptKeys(const std::vector<int>& keys, int step) {
    for (int k : keys) {
        // Keys outside 1 to FUP have no counter in the array and are passed over. Counters are
        // unsigned bytes, so a key may be paused only while something else has raised it: 1 goes
        // to 0, but 0 would wrap to 255 and count as raised.
        if (k <= 0 || k > FUP) continue;
        areaState().interruptKeys[k] = static_cast<uint8_t>(areaState().interruptKeys[k] + step);
    }
}

} // namespace

void screen_areas_reset() { areaState() = AreaState(); }

const ScreenArea& screenArea(AreaId area) { return AREAS[area]; }

Attr frameAttribute(AreaId area) {
    switch (area) {
    case PatternBox:
    case FileNameBox: return 0x110c;
    case PageKeysBox:
    case LineKeysBox: return 0x110f;
    default: return 0x110b;
    }
}

// The two box styles put the earlier attribute back, while selecting, blanking and erasing leave
// the area's attribute current for the text that follows. A caller that needs its own attribute
// afterwards must save it.
void drawArea(AreaId area, int style) {
    const ScreenArea& a = screenArea(area);
    switch (style) {
    case AREA_SELECT: scr_set_attr(a.attribute); break;
    case AREA_BOXED: {
        Attr before = scr_set_attr(-1);
        scr_box(boxTopLeft(a), boxBottomRight(a), ATTR_BOX_DOUBLE | frameAttribute(area), 0, 0, nullptr);
        scr_set_attr(before);
        break;
    }
    case AREA_ERASE:
        scr_set_attr(a.attribute);
        scr_clear_area(boxTopLeft(a), boxBottomRight(a));
        break;
    case AREA_FRAME: {
        Attr before = scr_set_attr(-1);
        scr_box(boxTopLeft(a), boxBottomRight(a), ATTR_BOX_DOUBLE | frameAttribute(area), -1, 0, nullptr);
        scr_set_attr(before);
        break;
    }
    default:
        scr_set_attr(a.attribute);
        blankInside(a);
        break;
    }
    scr_goto(a.row, a.column);
}

void writeInArea(AreaId area, int line, int columnOffset, const char* text, bool clear, Attr attribute) {
    const ScreenArea& a = screenArea(area);
    int row = a.row + line - 1;
    Attr before = scr_set_attr(a.attribute);
    if (clear) scr_clear_area(scr_pos(row, a.column), scr_pos(row, a.column + a.width - 1));
    if (text != nullptr) {
        scr_set_attr(attribute != 0 ? attribute : a.attribute);
        scr_goto(row, a.column + columnOffset);
        // The room reaches to the last screen column, not to the area's edge. On 80 columns,
        // column 21 with offset 1 leaves 81 - 22 = 59 characters, so a shorter limit is up to the
        // caller.
        putText(text, SCR_COLS + 1 - (a.column + columnOffset));
    }
    scr_set_attr(before);
}

void putText(const char* text, int room) {
    for (int i = 0; i < room && text[i] != '\0'; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        scr_put_char(c == '\n' ? ' ' : c);
    }
}

void showLabel(AreaId area, const char* label, bool highlighted) {
    const ScreenArea& a = screenArea(area);
    Attr before = scr_set_attr(LABEL_ATTR);
    if (highlighted) scr_reverse();
    scr_goto(a.row - 1, a.column + 1);
    scr_put_text(label);
    scr_set_attr(before);
}

// The order matters: the "Definition" label sits on row 20, which is also the bottom border of the
// Term box, so drawing that box later would overwrite the label.
void drawInputFrames() {
    drawArea(TermLine, AREA_FRAME);
    showLabel(TermLine, "Term", false);
    drawArea(DefinitionLine, AREA_FRAME);
    showLabel(DefinitionLine, "Definition", false);
    drawArea(MessageLine, AREA_FRAME);
}

void showMessage(const char* text) {
    const ScreenArea& a = screenArea(MessageLine);
    int length = static_cast<int>(std::strlen(text));
    // A short text is centred: "Dictionary is empty" has 19 characters, so it starts (59 - 19) / 2
    // = 20 cells in. A text of 59 or more starts at the left edge and is cut at the area's width.
    int offset = length < a.width ? (a.width - length) / 2 : 0;
    writeInArea(MessageLine, 1, 0, nullptr, true, 0);
    Attr before = scr_set_attr(a.attribute);
    scr_goto(a.row, a.column + offset);
    putText(text, a.width - offset);
    scr_set_attr(before);
    // Sent out at once, so that the message can be read while the program goes on to work or waits
    // for a key.
    scr_flush();
    areaState().messageShown = true;
}

void clearMessage() {
    // Without a message nothing is painted, so callers may clear freely.
    if (!areaState().messageShown) return;
    writeInArea(MessageLine, 1, 0, nullptr, true, 0);
    areaState().messageShown = false;
}

bool messageShown() { return areaState().messageShown; }

void clearInputLines() {
    writeInArea(TermLine, 1, 0, nullptr, true, 0);
    writeInArea(DefinitionLine, 1, 0, nullptr, true, 0);
}

bool showOnInputLine(AreaId area, const char* text) {
    // With an interrupt key waiting the line keeps its old text. promptField relies on the false
    // result to try again on its next round.
    if (interruptPending() != 0) return false;
    writeInArea(area, 1, 1, text, true, 0);
    return true;
}

KeyCode readKeyWithoutEcho() {
    int echo = key_set_echo(0);
    KeyCode key = key_read_echo();
    key_set_echo(echo);
    return key;
}

// The keys are copied because the destructor needs them again to undo the step. Objects may be
// nested, as each one adds its step and later takes back the same amount.
InterruptKeys::InterruptKeys(std::initializer_list<int> keys, int step) : keys_(keys), step_(step) {
    changeInterruptKeys(keys_, step_);
}

InterruptKeys::~InterruptKeys() { changeInterruptKeys(keys_, -step_); }

bool setInterruptChecking(bool on) {
    bool previous = areaState().interruptChecking;
    areaState().interruptChecking = on;
    return previous;
}

int interruptPending() {
    if (!areaState().interruptChecking) return 0;
    KeyCode key = key_poll();
    // Rejects codes without a counter and keeps the index inside the array. A waiting key that
    // nobody raised gives 0, so it does not interrupt painting.
    if (key < 0 || key > FUP) return 0;
    return areaState().interruptKeys[key];
}
