// The list pane: paging, line scrolling, painting with a line cache and
// the More markers, in term or definition order, over the entries the
// view filter shows.
#include "list_pane.h"

#include "dialogue.h"
#include "pattern.h"
#include "screen_areas.h"

#include "screen/keys.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Keeps a page of dictionary entries on the screen and moves it and its highlighted line through
// the current order. The page is defined by topEntry and currentLine in the shared ListState; the
// movement functions change these and then call repaintList, which collects the visible entries
// and paints the lines that differ from the line cache. Repainting also makes the highlighted
// entry the current one and copies its text into the dialogue inputs. The list head serves as the
// position before the first entry and as the content of blank lines.
const Attr HEADING_ATTR = 0x110b;
const Attr HIGHLIGHT_ATTR = 0x110f;
const Attr PATTERN_LABEL_ATTR = 0x110f;

enum : int {
    TERM_COLUMN = 1,
    SEPARATOR_COLUMN = 28,
    TERM_SHOWN = SEPARATOR_COLUMN - TERM_COLUMN, // 27
    DEFINITION_COLUMN = 31,
    DEFINITION_SHOWN = 26,
    MORE_COLUMN = 45,
    PATTERN_LABEL_MAX = 19,
};

DictionaryEntry* head() { return &dictionaryStore().listHead; }

DictionaryEntry* next(const DictionaryEntry* e) { return nextIn(e, listState().order); }
DictionaryEntry* prev(const DictionaryEntry* e) { return prevIn(e, listState().order); }

// Cuts the text to size - 1 characters and always terminates it; size must be at least 1, or the
// subtraction wraps around.
void copyToBuffer(char* buffer, size_t size, std::string_view text) {
    size_t n = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

// The first visible entry after (or before) `from`, or null.
// Through the order's sequence, not its links: the entries' addresses are
// known ahead, so a long run of hidden entries is passed at the speed of
// memory, not of one entry after another.
const std::vector<DictionaryEntry*>& sequence() {
    return dictionaryStore().inOrder[static_cast<int>(listState().order)];
}

DictionaryEntry* visibleAfter(const DictionaryEntry* from) {
    const std::vector<DictionaryEntry*>& in = sequence();
    // The head has no place in the sequence, so it is handled apart: searching after it starts at
    // the first entry, and searching before it starts from the end.
    for (size_t p = from == head() ? 0 : placeIn(from, listState().order) + 1; p < in.size(); ++p)
        if (isVisible(in[p])) return in[p];
    return nullptr;
}

DictionaryEntry* visibleBefore(const DictionaryEntry* from) {
    const std::vector<DictionaryEntry*>& in = sequence();
    // The test comes before the decrement takes effect, so an entry at place 3 leads to 2, 1 and
    // 0, and one at place 0 ends the loop at once.
    for (size_t p = from == head() ? in.size() : placeIn(from, listState().order); p-- > 0;)
        if (isVisible(in[p])) return in[p];
    return nullptr;
}

void drawHeadings() {
    const ScreenArea& a = screenArea(ListArea);
    const char* headings[] = {"Terms", "Definitions"};
    const int columns[] = {TERM_COLUMN, DEFINITION_COLUMN};
    Attr before = scr_set_attr(-1);
    for (int i = 0; i < 2; ++i) {
        scr_set_attr(HEADING_ATTR);
        // The value of Order serves as the index of its heading, as it does for inOrder in
        // sequence(), so the headings must stay in the order of the enum.
        if (i == static_cast<int>(listState().order)) scr_reverse();
        scr_goto(a.row - 1, a.column + columns[i]);
        scr_put_text(headings[i]);
    }
    scr_set_attr(before);
}

void drawPatternLabel() {
    // The pattern in force, not the Pattern input's buffer, which holds a
    // half-typed pattern while the list is paged from that input.
    const char* pattern = patternState().text.c_str();
    if (listState().patternMode == PatternMode::All || pattern[0] == '\0') return;
    // Room for 19 pattern characters, the two blanks around them and the terminator, 22 in all.
    char label[PATTERN_LABEL_MAX + 3];
    std::snprintf(label, sizeof label, " %.*s ", static_cast<int>(PATTERN_LABEL_MAX), pattern);
    int column = listState().patternMode == PatternMode::Terms ? 0 : DEFINITION_COLUMN;
    writeInArea(ListArea, LIST_LINES + 1, column, label, false, PATTERN_LABEL_ATTR);
}

void drawMoreMarkers() {
    DictionaryEntry* top = listState().topEntry;
    // The probes move topEntry itself, so it is put back after each of them.
    bool before = stepBack();
    listState().topEntry = top;
    int after = 0;
    while (after < LIST_LINES && stepForward()) ++after;
    listState().topEntry = top;
    const ScreenArea& a = screenArea(ListArea);
    Attr previous = scr_set_attr(HEADING_ATTR);
    if (before) {
        scr_goto(a.row - 1, MORE_COLUMN);
        scr_put_text(" More ");
    }
    if (after == LIST_LINES) {
        scr_goto(a.row + a.height, MORE_COLUMN);
        scr_put_text(" More ");
    }
    scr_set_attr(previous);
}

void drawKeyBox(AreaId area, const char* label, KeyCode up, KeyCode down) {
    drawArea(area, AREA_BOXED);
    showLabel(area, label, false);
    writeInArea(area, 1, 0, (std::string("Up ") + key_name(up)).c_str(), false, 0);
    writeInArea(area, 2, 0, (std::string("Dn ") + key_name(down)).c_str(), false, 0);
}

} // namespace

void list_reset() {
    listState() = ListState();
    listState().topEntry = listState().currentEntry = head();
}

void drawListFrame() {
    drawArea(ListArea, AREA_FRAME);
    drawHeadings();
    drawPatternLabel();
    drawMoreMarkers();
}

bool isVisible(DictionaryEntry* entry) {
    // The answer is kept in the entry until someone resets it. Code that changes the pattern, the
    // mode or the deleted flag must therefore also update filterState, or the old answer stays in
    // force.
    if (entry->filterState != FILTER_UNKNOWN) return entry->filterState == FILTER_SHOWN;
    bool visible;
    if (entry == head() || entry->deleted)
        visible = false;
    else if (listState().patternMode == PatternMode::All)
        visible = true;
    else
        visible = matchesPattern(listState().patternMode == PatternMode::Terms ? entry->term() : entry->definition());
    entry->filterState = visible ? FILTER_SHOWN : FILTER_HIDDEN;
    return visible;
}

bool stepForward() {
    // On failure topEntry stays as it was; the paging loops and the marker probes count on that.
    DictionaryEntry* e = visibleAfter(listState().topEntry);
    if (e == nullptr) return false;
    listState().topEntry = e;
    return true;
}

bool stepBack() {
    DictionaryEntry* e = visibleBefore(listState().topEntry);
    if (e == nullptr) return false;
    listState().topEntry = e;
    return true;
}

void anchorAt(DictionaryEntry* entry) {
    if (entry == head()) {
        listState().currentLine = 1;
        listState().topEntry = listState().currentEntry = head();
        stepForward();
        return;
    }
    listState().topEntry = prev(entry);
    if (!stepForward()) {
        listState().topEntry = entry;
        stepBack();
    }
}

void paintLine(DictionaryEntry* entry, int line) {
    bool highlighted = line == listState().currentLine;
    LineCacheEntry& cached = listState().lineCache[line];
    if (cached.entry == entry && cached.highlighted == highlighted && !entry->needsRedraw) return;
    // Leaves before the cache is touched, so the line still counts as out of date and a later
    // repaint paints it.
    if (interruptPending() != 0) return;
    writeInArea(ListArea, line, 0, nullptr, true, 0);
    cached.highlighted = highlighted;
    Attr attribute = highlighted ? HIGHLIGHT_ATTR : screenArea(ListArea).attribute;
    writeInArea(ListArea, line, 0, highlighted ? ">" : " ", false, attribute);
    if (entry != head()) {
        // A term longer than 27 characters is cut where the separator
        // starts; written whole, its 31st and 32nd characters would stand
        // in the definition column beside a short definition.
        writeInArea(ListArea, line, TERM_COLUMN, std::string(entry->term()).substr(0, TERM_SHOWN).c_str(), false,
                    attribute);
        writeInArea(ListArea, line, SEPARATOR_COLUMN, " : ", false, attribute);
        writeInArea(ListArea, line, DEFINITION_COLUMN,
                    std::string(entry->definition()).substr(0, DEFINITION_SHOWN).c_str(), false, attribute);
    }
    cached.entry = entry;
    entry->needsRedraw = false;
}

namespace {

// The highlighted entry is the current one, and the inputs hold its text.
void selectEntry(DictionaryEntry* entry) {
    DialogueState& dlg = dialogue();
    listState().currentEntry = entry;
    copyToBuffer(dlg.termBuffer, sizeof dlg.termBuffer, entry->term());
    copyToBuffer(dlg.definitionBuffer, sizeof dlg.definitionBuffer, entry->definition());
}

} // namespace

void repaintList() {
    drawArea(ListArea, AREA_SELECT);
    // Lines are numbered from 1, as currentLine is, so element 0 stays unused.
    DictionaryEntry* shown[LIST_LINES + 1] = {};
    int count = 0;
    for (DictionaryEntry* e = listState().topEntry; e != head() && count < LIST_LINES; e = next(e))
        if (isVisible(e)) shown[++count] = e;
    for (int line = count + 1; line <= LIST_LINES; ++line) shown[line] = head();
    if (listState().currentLine > count) listState().currentLine = count;
    if (listState().currentLine >= 1) selectEntry(shown[listState().currentLine]);
    for (int line = 1; line <= LIST_LINES; ++line) paintLine(shown[line], line);
    // Finding the More markers may scan far through hidden entries, so this is left out while a
    // key waits.
    if (interruptPending() == 0) drawListFrame();
}

bool lineDown() {
    if (visibleAfter(listState().currentEntry) == nullptr) return false;
    // On the bottom line the page moves and the highlight stays on its line; elsewhere only the
    // highlight moves. Either way the repaint makes the next entry current.
    if (listState().currentLine == LIST_LINES)
        stepForward();
    else
        ++listState().currentLine;
    repaintList();
    return true;
}

bool lineUp() {
    DictionaryEntry* e = visibleBefore(listState().currentEntry);
    if (e == nullptr) return false;
    if (listState().currentLine > 1)
        --listState().currentLine;
    else
        listState().topEntry = e;
    repaintList();
    return true;
}

// The page keys repaint only when something moved, as the line keys do: a
// repaint copies the highlighted entry into the input buffers, and would
// replace a definition being typed although the list stayed where it was.
bool pageDown() {
    // Stops early near the end, so the last visible entry can become the top. With 20 visible
    // entries the top goes from the 1st to the 13th and then to the 20th.
    int steps = 0;
    while (steps < LIST_LINES && stepForward()) ++steps;
    if (steps == 0) return false;
    repaintList();
    return true;
}

bool pageUp() {
    int steps = 0;
    while (steps < LIST_LINES && stepBack()) ++steps;
    bool moved = steps > 0;
    // The page is already at the start, so the key takes the highlight to the first line instead.
    if (!moved && listState().currentLine > 1) {
        listState().currentLine = 1;
        moved = true;
    }
    if (moved) repaintList();
    return moved;
}

// Counts visible entries only, so the result can be used directly as currentLine; 0 means the
// entry is not on the page.
int lineOf(const DictionaryEntry* entry) {
    int count = 0;
    for (DictionaryEntry* e = listState().topEntry; e != head() && count < LIST_LINES; e = next(e)) {
        if (!isVisible(e)) continue;
        if (e == entry) return count + 1;
        ++count;
    }
    return 0;
}

// Highlights the entry if it is on the page. Otherwise it becomes the top when all entries are
// listed, while under a pattern the page stays where it is. The result tells whether the filter
// shows the entry, not whether it is on the page.
bool showEntry(DictionaryEntry* entry) {
    bool visible = isVisible(entry);
    if (visible) {
        int line = lineOf(entry);
        if (line != 0) {
            listState().currentLine = line;
        } else if (listState().patternMode == PatternMode::All) {
            listState().topEntry = entry;
            listState().currentLine = 1;
        }
    }
    // The top entry may have just become hidden, for instance by a deletion, so the page is moved
    // to a visible one before painting.
    anchorAt(listState().topEntry);
    repaintList();
    return visible;
}

void switchSortOrder() {
    // The order has to change first, because anchoring already steps along the order in force.
    listState().order = listState().order == Order::ByTerm ? Order::ByDefinition : Order::ByTerm;
    anchorAt(head());
    repaintList();
    // repaintList leaves the frame out while a key waits, and the reversed heading must follow the
    // new order in any case.
    drawListFrame();
}

void drawScreen() {
    const DictionaryStore& store = dictionaryStore();
    scr_set_attr(0x110b);
    scr_clear();
    scr_box(scr_pos(1, 1), scr_pos(2, 80), 0x3109, -1, 0, nullptr);
    scr_set_attr(0x110b);
    scr_goto(1, 31);
    scr_put_text(" KOVA Lexicon Keeper ");
    scr_goto(2, 4);
    scr_put_text(" Dictionary: ");
    putText(store.dictionaryPath.c_str(), 80 - scr_col());
    // The frame's More markers are worked out from topEntry, so the page needs its position before
    // the frame is drawn.
    anchorAt(head());
    drawListFrame();
    drawInputFrames();
    anchorAt(head());
    repaintList();
    drawKeyBox(PageKeysBox, "Page", FSUP, FSDOWN);
    drawKeyBox(LineKeysBox, "Line", FUP, FDOWN);
}
