// The fixed screen of the dictionary program: the table of screen areas,
// drawing and writing in them, labels, the message line, the input lines
// (promptField) and the type-ahead interrupt keys.
#ifndef KOVA_LEXKEEP_SCREEN_AREAS_H
#define KOVA_LEXKEEP_SCREEN_AREAS_H

#include "screen/keys.h"
#include "screen/screen.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

enum AreaId : int {
    ListArea = 0,
    TermLine = 1,
    DefinitionLine = 2,
    MessageLine = 3,
    InputPanel = 4,
    PatternBox = 5,
    FileNameBox = 6,
    PageKeysBox = 7,
    LineKeysBox = 8,
    TableListBox = 9,
};

struct ScreenArea {
    int row; // first character inside the area
    int column;
    int width;
    int height;
    Attr attribute;
};

const ScreenArea& screenArea(AreaId area);
// The attribute of the box drawn around an area.
Attr frameAttribute(AreaId area);

// drawArea styles.
enum : int {
    AREA_SELECT = 0, // make the area's attribute current
    AREA_BLANK = 1,  // blank the inside in the area's attribute (2 alike)
    AREA_BOXED = 3,  // box, inside blanked in the attribute current before
    AREA_ERASE = 4,  // blank the area and its box in the area's attribute
    AREA_FRAME = 5,  // the box only
};

// Draws the area in a style; the cursor is left at its first character.
void drawArea(AreaId area, int style);

// Writes on row `line` of the area (0 the top border, height + 1 the
// bottom border): with `clear`, the row blanked over the area's width
// first; then the text (if any) at the column offset, in `attribute` or,
// when 0, the area's attribute.
void writeInArea(AreaId area, int line, int columnOffset, const char* text, bool clear, Attr attribute);

// Writes at most `room` characters of the text at the output position in
// the current attribute; a line feed shows as a blank, so that text from a
// file never moves the output elsewhere.
void putText(const char* text, int room);

// The label in the top border of the area's box, reversed when highlighted.
void showLabel(AreaId area, const char* label, bool highlighted);

// The frames of the term, definition and message lines, with the labels
// "Term" and "Definition".
void drawInputFrames();

// The message line.
void showMessage(const char* text);
void clearMessage();
bool messageShown();

// Blanks the Term and Definition lines.
void clearInputLines();

// The text on the Term or Definition line at column offset 1, unless an
// interrupt key is waiting; whether it was written.
bool showOnInputLine(AreaId area, const char* text);

// Waits for a key with echo off (the echo setting is kept).
KeyCode readKeyWithoutEcho();

// Reads a value into `buffer` on an input line.  Returns FENTER, FABORT, or
// FUP when the list was moved while in the Definition input.
KeyCode promptField(char* buffer, AreaId area, int maximumLength, const char* label);

// ---- Interrupt keys -------------------------------------------------------

// While it lives, the keys interrupt painting: their counters are raised
// for its life (lowered for it, when it pauses them).
class InterruptKeys {
public:
    InterruptKeys(std::initializer_list<int> keys) : InterruptKeys(keys, 1) {}
    static InterruptKeys paused(std::initializer_list<int> keys) { return InterruptKeys(keys, -1); }
    ~InterruptKeys();
    InterruptKeys(const InterruptKeys&) = delete;
    InterruptKeys& operator=(const InterruptKeys&) = delete;

private:
    InterruptKeys(std::initializer_list<int> keys, int step);
    std::vector<int> keys_;
    int step_;
};
// Interrupt checking on or off; returns the previous setting.
bool setInterruptChecking(bool on);
// The counter of the key waiting in the keyboard buffer; 0 when checking
// is off or no key waits.
int interruptPending();

struct AreaState {
    bool messageShown = false;
    bool interruptChecking = false;
    uint8_t interruptKeys[FUP + 1] = {};
};
AreaState& areaState();
void screen_areas_reset(); // for tests

#endif
