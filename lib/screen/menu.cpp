// Menu selection: menu_select.
#include "screen/menu.h"

#include "screen/keys.h"
#include "screen/modal.h"
#include "screen/screen.h"
#include "util/ascii_case.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

enum : int { MENU_SHAPE = 1, MENU_MOUSE_MASK = KBD_MOUSE_MOVED | KBD_MOUSE_LEFT_RELEASED, MENU_ABORT = -FABORT };
enum : int { DIR_UP = -1, DIR_DOWN = 1 };
enum : int { CONTINUE = 0x7FFF }; // choose(): the menu goes on

bool same_hot_key(uint8_t a, int b) { return a != ' ' && ascii_lower(a) == ascii_lower(b); }

// One call of menu_select.
class MenuRun {
public:
    MenuRun(const MenuDesc& m, uint8_t* selection, Attr attr) : m_(m), sel_(selection), attr_(attr) {}
    int run();

private:
    void measure();
    void keep_visible();
    bool settle();
    void draw();
    void draw_place(int slot);
    void blank_place(int slot);
    int item_number(int index) const { return index < m_.count ? index + 1 : 0; }
    const char* text_of(int index, ScreenPos pos) const;
    int place(int slot) const { return m_.positions[slot]; }
    void build_hot_keys();
    bool selected(int item) const;
    void select_add(int item);
    void select_remove(int item);
    void move(KeyCode k);
    void mouse();
    bool on_screen(int index) const { return index >= top_ && index <= top_ + visible_ - 1; }
    bool hot_key_of(int index, int k) const;
    int hot_key(KeyCode k);
    int choose();

    const MenuDesc& m_;
    uint8_t* sel_;
    Attr attr_; // the caller's attribute: colours of every item
    int rows_ = 255;
    int columns_ = 1;
    int cur_ = 0;
    int top_ = 0;
    int last_ = 0;
    int visible_ = 1;
    int dir_ = DIR_DOWN;
    KeyCode lastMove_ = FDOWN;
    KeyCode queued_ = 0;
    MouseCell mouseCell_;
    uint8_t hot_[256] = {};
    uint8_t shown_[256] = {}; // cells each place covered so far
    int drawnSlots_ = 0;      // places drawn by the last turn
};

const char* MenuRun::text_of(int index, ScreenPos pos) const {
    const char* t = m_.itemText(m_.context, item_number(index), pos, m_.count);
    return t ? t : "";
}

void MenuRun::measure() {
    bool extraPlace = m_.extra == 1 || (sel_ && sel_[0] != 0);
    last_ = m_.count - 1 + (extraPlace ? 1 : 0);
    visible_ = m_.visible;
    if (visible_ == 0 || visible_ > last_ + 1) visible_ = last_ + 1;
}

void MenuRun::keep_visible() {
    int maxTop = last_ - visible_ + 1;
    if (top_ > maxTop) top_ = maxTop;
    if (top_ < 0) top_ = 0;
    if (cur_ >= top_ && cur_ <= top_ + visible_ - 1) return;
    if (cur_ < visible_)
        top_ = 0;
    else
        top_ = dir_ == DIR_DOWN ? cur_ : cur_ - visible_ + 1;
    if (top_ > maxTop) top_ = maxTop;
    if (top_ < 0) top_ = 0;
}

// Places without a selectable item are skipped by repeating the last
// movement; a menu where no movement finds one gives up.
bool MenuRun::settle() {
    int limit = 4 * (last_ + 2) + 8;
    for (int tries = 0; tries <= limit; ++tries) {
        measure();
        keep_visible();
        if (cur_ >= 0 && cur_ <= last_ && place(cur_ - top_) > 0) return true;
        KeyCode again = lastMove_;
        if (again != FLEFT && again != FRIGHT) again = dir_ == DIR_UP ? FUP : FDOWN;
        move(again);
    }
    return false;
}

void MenuRun::build_hot_keys() {
    for (int i = 0; i < m_.count; ++i) {
        ScreenPos pos = i < visible_ ? static_cast<ScreenPos>(std::abs(place(i))) : 0;
        hot_[i] = ' ';
        for (const uint8_t* t = reinterpret_cast<const uint8_t*>(text_of(i, pos)); *t; ++t) {
            uint8_t c = *t;
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
                hot_[i] = c;
                break;
            }
        }
    }
}

bool MenuRun::selected(int item) const {
    return sel_ && item > 0 && std::strchr(reinterpret_cast<const char*>(sel_), item) != nullptr;
}

void MenuRun::select_add(int item) {
    if (selected(item)) return;
    size_t n = std::strlen(reinterpret_cast<const char*>(sel_));
    sel_[n] = static_cast<uint8_t>(item);
    sel_[n + 1] = 0;
}

void MenuRun::select_remove(int item) {
    uint8_t* p = reinterpret_cast<uint8_t*>(std::strchr(reinterpret_cast<char*>(sel_), item));
    if (p) std::memmove(p, p + 1, std::strlen(reinterpret_cast<char*>(p + 1)) + 1);
}

void MenuRun::draw_place(int slot) {
    int index = top_ + slot;
    int pos = place(slot);
    if (pos == 0) return;
    scr_set_attr(attr_);
    scr_set_attr(pos > 0 ? ATTR_INTENSE : 0);
    if (index == cur_) scr_reverse();
    ScreenPos at = static_cast<ScreenPos>(std::abs(pos));
    scr_goto_pos(at);
    int col = scr_pos_col(at);
    int room = SCR_COLS - col + 1;
    if (scr_pos_row(at) == SCR_ROWS) --room; // never the last cell: no scroll
    int written = 0;
    if (written < room) {
        scr_put_char(selected(item_number(index)) ? '*' : ' ');
        ++written;
    }
    for (const uint8_t* t = reinterpret_cast<const uint8_t*>(text_of(index, at)); *t && written < room; ++t) {
        scr_put_char(*t == '\n' ? ' ' : *t);
        ++written;
    }
    int cover = shown_[slot] < room ? shown_[slot] : room;
    for (; written < cover; ++written) scr_put_char(' ');
    if (written > shown_[slot]) shown_[slot] = static_cast<uint8_t>(written);
    scr_set_attr(attr_);
}

void MenuRun::blank_place(int slot) {
    int pos = place(slot);
    if (pos == 0) return;
    scr_set_attr(attr_);
    scr_goto_pos(static_cast<ScreenPos>(std::abs(pos)));
    for (int i = 0; i < shown_[slot]; ++i) scr_put_char(' ');
}

// Places past the last item that an earlier turn drew (the extra place,
// once the selection is empty again) are blanked.
void MenuRun::draw() {
    int slot = 0;
    for (; slot < visible_ && top_ + slot <= last_; ++slot) draw_place(slot);
    for (int gone = slot; gone < drawnSlots_; ++gone) blank_place(gone);
    drawnSlots_ = slot;
}

// The movement keys; FSUP and FSDOWN move the top too.
void MenuRun::move(KeyCode k) {
    int page = rows_ * columns_;
    lastMove_ = k;
    switch (k) {
    case FUP:
    case FPRIOR:
        cur_ = cur_ <= 0 ? last_ : cur_ - 1;
        dir_ = DIR_UP;
        break;
    case FDOWN:
    case FNEXT:
    case ' ':
        cur_ = cur_ >= last_ ? 0 : cur_ + 1;
        dir_ = DIR_DOWN;
        break;
    case FLEFT:
        // From the first column to the last column of the row above; an
        // index past the last item comes back column by column.
        if (cur_ == 0)
            cur_ = last_;
        else if (cur_ <= last_ && (cur_ % page) / rows_ == 0)
            cur_ += page - rows_ - 1;
        else
            cur_ -= rows_;
        dir_ = DIR_UP;
        break;
    case FRIGHT:
        if (cur_ >= last_)
            cur_ = 0;
        else if (cur_ % page == page - 1)
            cur_ += 1;
        else if ((cur_ % page) / rows_ == columns_ - 1)
            cur_ += rows_ - (page - 1);
        else
            cur_ += rows_;
        dir_ = DIR_DOWN;
        break;
    case FSUP:
        top_ -= visible_;
        cur_ -= visible_;
        if (cur_ < 0) cur_ = 0;
        dir_ = DIR_UP;
        break;
    case FSDOWN:
        top_ += visible_;
        cur_ += visible_;
        if (cur_ > last_) cur_ = last_;
        dir_ = DIR_DOWN;
        break;
    case FSTART:
        cur_ = 0;
        dir_ = DIR_DOWN;
        break;
    case FEND:
        cur_ = last_;
        dir_ = DIR_UP;
        break;
    default: break;
    }
}

// The place under the mouse: the nearest used row at or above the mouse
// (or the top row), in it the last place not right of the mouse (or the
// row's first place).  Above the first or below the last place it scrolls
// by one item when items are hidden there.
void MenuRun::mouse() {
    MouseEvent ev = kbd_mouse_event();
    mouseCell_.capture();
    int topRow = 0, bottomRow = 0, row = 0;
    for (int s = 0; s < visible_ && top_ + s <= last_; ++s) {
        if (place(s) <= 0) continue;
        int r = scr_pos_row(static_cast<ScreenPos>(place(s)));
        if (topRow == 0 || r < topRow) topRow = r;
        if (r > bottomRow) bottomRow = r;
        if (r <= ev.row && r > row) row = r;
    }
    if (topRow == 0) return;
    int old = cur_;
    if (ev.row < topRow && top_ > 0) {
        --top_;
        if (cur_ > top_ + visible_ - 1) cur_ = top_ + visible_ - 1;
        dir_ = DIR_UP;
        return;
    }
    if (ev.row > bottomRow && top_ + visible_ - 1 < last_) {
        ++top_;
        if (cur_ < top_) cur_ = top_;
        dir_ = DIR_DOWN;
        return;
    }
    if (row == 0) row = topRow;
    int best = -1, first = -1;
    for (int s = 0; s < visible_ && top_ + s <= last_; ++s) {
        if (place(s) <= 0) continue;
        ScreenPos p = static_cast<ScreenPos>(place(s));
        if (scr_pos_row(p) != row) continue;
        if (first < 0) first = s;
        if (scr_pos_col(p) <= ev.column &&
            (best < 0 || scr_pos_col(p) >= scr_pos_col(static_cast<ScreenPos>(place(best)))))
            best = s;
    }
    cur_ = top_ + (best >= 0 ? best : first);
    dir_ = cur_ < old ? DIR_UP : DIR_DOWN;
    if (ev.condition & KBD_MOUSE_LEFT_RELEASED) queued_ = FENTER;
}

// Whether item `index` answers to the hot key k.  An item shown on a place
// that cannot be selected (position 0 or less) answers to none, as it can
// be neither moved to nor clicked.
bool MenuRun::hot_key_of(int index, int k) const {
    if (on_screen(index) && place(index - top_) <= 0) return false;
    return same_hot_key(hot_[index], k);
}

// Hot key k: the next item after the current one with that first letter
// or digit, either case.  Returns a choose() result, or CONTINUE.
int MenuRun::hot_key(KeyCode k) {
    if (k <= 0 || k > 255 || m_.count == 0) {
        scr_beep();
        return CONTINUE;
    }
    int found = -1;
    for (int step = 1; step <= m_.count && found < 0; ++step) {
        int i = (cur_ + step) % m_.count;
        if (hot_key_of(i, k)) found = i;
    }
    if (found < 0) {
        scr_beep();
        return CONTINUE;
    }
    bool shared = false;
    for (int i = 0; i < m_.count; ++i)
        if (i != found && hot_key_of(i, hot_[found])) shared = true;
    bool onScreen = on_screen(found);
    dir_ = found < cur_ ? DIR_UP : DIR_DOWN;
    lastMove_ = dir_ == DIR_UP ? FUP : FDOWN;
    cur_ = found;
    if (!shared && onScreen) return choose();
    return CONTINUE;
}

int MenuRun::choose() {
    if (!sel_) return cur_ + 1;
    if (cur_ >= m_.count) return sel_[0];
    int item = cur_ + 1;
    if (item == m_.allItem) {
        if (!selected(item) && (!m_.accept || m_.accept(m_.context) != 0)) return item;
    } else if (item == m_.resetItem) {
        sel_[0] = 0;
        for (int i = 1; i <= m_.count; ++i)
            if (i != m_.allItem) select_add(i);
    } else if (selected(item)) {
        select_remove(item);
    } else {
        select_add(item);
    }
    return CONTINUE;
}

int MenuRun::run() {
    rows_ = m_.rows ? m_.rows : 255;
    columns_ = m_.columns ? m_.columns : 1;
    cur_ = m_.initial ? m_.initial - 1 : 0;
    measure();
    build_hot_keys();
    // What the caller placed before the call is covered as if drawn here.
    for (int s = 0; s < visible_ && s < m_.count; ++s) {
        size_t len = 1 + std::strlen(text_of(s, static_cast<ScreenPos>(std::abs(place(s)))));
        shown_[s] = static_cast<uint8_t>(len < size_t{SCR_COLS} ? len : size_t{SCR_COLS});
    }

    for (;;) {
        if (!settle()) return MENU_ABORT;
        draw();
        if (!mouseCell_.show()) scr_goto_pos(static_cast<ScreenPos>(place(cur_ - top_)));
        kbd_mouse_on(MENU_MOUSE_MASK);

        KeyCode k = queued_;
        queued_ = 0;
        if (k == 0) k = key_read_echo();
        if (key_in_list(m_.keys, k)) {
            if (m_.keyRoutine) m_.keyRoutine(m_.context, k, cur_ + 1);
            continue;
        }
        switch (k) {
        case FUP:
        case FPRIOR:
        case FDOWN:
        case FNEXT:
        case ' ':
        case FLEFT:
        case FRIGHT:
        case FSUP:
        case FSDOWN:
        case FSTART:
        case FEND: move(k); break;
        case FRESTART:
            if (sel_) sel_[0] = 0;
            move(FSTART);
            break;
        case FABORT: return MENU_ABORT;
        case FMOUSE: mouse(); break;
        case FENTER: {
            int r = choose();
            if (r != CONTINUE) return r;
            break;
        }
        default: {
            int r = hot_key(k);
            if (r != CONTINUE) return r;
            break;
        }
        }
    }
}

} // namespace

int menu_select(const MenuDesc* menu, char* selection) {
    if (selection) selection[0] = 0;
    if (!menu || !menu->itemText || !menu->positions) return MENU_ABORT;
    if (menu->count == 0 && menu->extra != 1) return MENU_ABORT;

    ModalState modal(MENU_SHAPE, MENU_MOUSE_MASK);
    MenuRun run(*menu, reinterpret_cast<uint8_t*>(selection), modal.caller_attr());
    return run.run();
}
