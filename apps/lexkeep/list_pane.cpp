// The list pane: paging, line scrolling, painting with a line cache and
// the More markers, in term or definition order, over the entries the
// view filter shows.
#include "list_pane.h"

#include "lexkeep.h"
#include "pattern.h"
#include "screen_areas.h"

#include "screen/keys.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

ListState g_list;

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

DictionaryEntry* next(const DictionaryEntry* e) { return nextIn(e, currentOrder()); }
DictionaryEntry* prev(const DictionaryEntry* e) { return prevIn(e, currentOrder()); }

void copyToBuffer(char* buffer, size_t size, std::string_view text) {
    size_t n = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

// The first visible entry after (or before) `from`, or null.
DictionaryEntry* visibleAfter(const DictionaryEntry* from) {
    for (DictionaryEntry* e = next(from); e != head(); e = next(e))
        if (isVisible(e)) return e;
    return nullptr;
}

DictionaryEntry* visibleBefore(const DictionaryEntry* from) {
    for (DictionaryEntry* e = prev(from); e != head(); e = prev(e))
        if (isVisible(e)) return e;
    return nullptr;
}

void drawHeadings() {
    const ScreenArea& a = screenArea(ListArea);
    const char* headings[] = {"Terms", "Definitions"};
    const int columns[] = {TERM_COLUMN, DEFINITION_COLUMN};
    Attr before = scr_set_attr(-1);
    for (int i = 0; i < 2; ++i) {
        scr_set_attr(HEADING_ATTR);
        if ((i == 0) == g_list.sortByTerm) scr_reverse();
        scr_goto(a.row - 1, a.column + columns[i]);
        scr_put_text(headings[i]);
    }
    scr_set_attr(before);
}

void drawPatternLabel() {
    // The pattern in force, not the Pattern input's buffer, which holds a
    // half-typed pattern while the list is paged from that input.
    const char* pattern = patternState().text.c_str();
    if (g_list.patternMode == 0 || pattern[0] == '\0') return;
    char label[PATTERN_LABEL_MAX + 3];
    std::snprintf(label, sizeof label, " %.*s ", static_cast<int>(PATTERN_LABEL_MAX), pattern);
    int column = g_list.patternMode == 1 ? 0 : DEFINITION_COLUMN;
    writeInArea(ListArea, LIST_LINES + 1, column, label, false, PATTERN_LABEL_ATTR);
}

void drawMoreMarkers() {
    DictionaryEntry* top = g_list.topEntry;
    bool before = stepBack();
    g_list.topEntry = top;
    int after = 0;
    while (after < LIST_LINES && stepForward()) ++after;
    g_list.topEntry = top;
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

ListState& listState() { return g_list; }

void list_reset() {
    g_list = ListState();
    g_list.topEntry = g_list.currentEntry = head();
}

Order currentOrder() { return g_list.sortByTerm ? Order::ByTerm : Order::ByDefinition; }

void drawListFrame() {
    drawArea(ListArea, AREA_FRAME);
    drawHeadings();
    drawPatternLabel();
    drawMoreMarkers();
}

bool isVisible(DictionaryEntry* entry) {
    if (entry->filterState != FILTER_UNKNOWN) return entry->filterState == FILTER_SHOWN;
    bool visible;
    if (entry == head() || entry->deleted)
        visible = false;
    else if (g_list.patternMode == 0)
        visible = true;
    else
        visible = matchesPattern(g_list.patternMode == 1 ? entry->term() : entry->definition());
    entry->filterState = visible ? FILTER_SHOWN : FILTER_HIDDEN;
    return visible;
}

bool stepForward() {
    DictionaryEntry* e = visibleAfter(g_list.topEntry);
    if (e == nullptr) return false;
    g_list.topEntry = e;
    return true;
}

bool stepBack() {
    DictionaryEntry* e = visibleBefore(g_list.topEntry);
    if (e == nullptr) return false;
    g_list.topEntry = e;
    return true;
}

void anchorAt(DictionaryEntry* entry) {
    if (entry == head()) {
        g_list.currentLine = 1;
        g_list.topEntry = g_list.currentEntry = head();
        stepForward();
        return;
    }
    g_list.topEntry = prev(entry);
    if (!stepForward()) {
        g_list.topEntry = entry;
        stepBack();
    }
}

void paintLine(DictionaryEntry* entry, int line) {
    Lexkeep& lk = lexkeep();
    bool highlighted = line == g_list.currentLine;
    if (highlighted) {
        g_list.currentEntry = entry;
        copyToBuffer(lk.termBuffer, sizeof lk.termBuffer, entry->term());
        copyToBuffer(lk.definitionBuffer, sizeof lk.definitionBuffer, entry->definition());
    }
    LineCacheEntry& cached = g_list.lineCache[line];
    if (cached.entry == entry && cached.highlighted == highlighted && !entry->needsRedraw) return;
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

void repaintList() {
    drawArea(ListArea, AREA_SELECT);
    DictionaryEntry* pending = nullptr;
    int count = 0;
    for (DictionaryEntry* e = g_list.topEntry; e != head() && count < LIST_LINES; e = next(e)) {
        if (!isVisible(e)) continue;
        if (pending != nullptr) paintLine(pending, count);
        pending = e;
        ++count;
    }
    if (g_list.currentLine > count) g_list.currentLine = count;
    if (pending != nullptr) paintLine(pending, count);
    for (int line = count + 1; line <= LIST_LINES; ++line) paintLine(head(), line);
    if (interruptPending() == 0) drawListFrame();
}

bool lineDown() {
    if (visibleAfter(g_list.currentEntry) == nullptr) return false;
    if (g_list.currentLine == LIST_LINES)
        stepForward();
    else
        ++g_list.currentLine;
    repaintList();
    return true;
}

bool lineUp() {
    DictionaryEntry* e = visibleBefore(g_list.currentEntry);
    if (e == nullptr) return false;
    if (g_list.currentLine > 1)
        --g_list.currentLine;
    else
        g_list.topEntry = e;
    repaintList();
    return true;
}

// The page keys repaint only when something moved, as the line keys do: a
// repaint copies the highlighted entry into the input buffers, and would
// replace a definition being typed although the list stayed where it was.
bool pageDown() {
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
    if (!moved && g_list.currentLine > 1) {
        g_list.currentLine = 1;
        moved = true;
    }
    if (moved) repaintList();
    return moved;
}

int lineOf(const DictionaryEntry* entry) {
    int count = 0;
    for (DictionaryEntry* e = g_list.topEntry; e != head() && count < LIST_LINES; e = next(e)) {
        if (!isVisible(e)) continue;
        if (e == entry) return count + 1;
        ++count;
    }
    return 0;
}

bool showEntry(DictionaryEntry* entry) {
    bool visible = isVisible(entry);
    if (visible) {
        int line = lineOf(entry);
        if (line != 0) {
            g_list.currentLine = line;
        } else if (g_list.patternMode == 0) {
            g_list.topEntry = entry;
            g_list.currentLine = 1;
        }
    }
    anchorAt(g_list.topEntry);
    repaintList();
    return visible;
}

void switchSortOrder() {
    g_list.sortByTerm = !g_list.sortByTerm;
    anchorAt(head());
    repaintList();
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
    anchorAt(head());
    drawListFrame();
    drawInputFrames();
    anchorAt(head());
    repaintList();
    drawKeyBox(PageKeysBox, "Page", FSUP, FSDOWN);
    drawKeyBox(LineKeysBox, "Line", FUP, FDOWN);
}
