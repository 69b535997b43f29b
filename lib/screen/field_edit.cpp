// Field editor: fld_edit, the key loop over the working copy, and its
// options.
#include "screen/field_edit.h"

#include "screen/field_edit_internal.h"
#include "screen/keys.h"
#include "screen/modal.h"
#include "screen/screen.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace {

FieldOptions gOptions;

enum : int { STACK_TEXT = 255, SHAPE_INSERT = 6, SHAPE_REPLACE = 2, MOUSE_MASK = KBD_MOUSE_MOVED };

// One call of fld_edit.
class FieldEditor {
public:
    FieldEditor(FieldText text, const void* value, int type, FieldHelp help, void* context, int row, int col, int width)
        : f_(text), value_(value), type_(type), help_(help), context_(context), row_(row), col_(col), width_(width) {}

    KeyCode run();

private:
    // ---- positions of the working copy
    bool placeholder(int i) const { return i >= 0 && i < f_.n && pic_is_placeholder(f_.pic[i]); }
    int next_placeholder(int i) const { return field_next_placeholder(f_, i); }
    int previous_placeholder(int i) const { return field_previous_placeholder(f_, i); }
    int first_placeholder() const { return next_placeholder(-1); }
    // The position after the last filled placeholder: the first empty
    // placeholder after the entered text, or the end of the picture.
    int text_end() const {
        for (int i = f_.n - 1; i >= 0; --i)
            if (placeholder(i) && f_.text[i] != 0) return next_placeholder(i);
        return first_placeholder();
    }
    bool word_at(int i) const { return placeholder(i) && f_.text[i] != 0 && fld_is_word_char(f_.text[i]); }
    int screen_col(int i) const { return col_ + (i - start_); }

    // ---- steps
    void restart();
    void empty_all();
    void choose_window();
    void follow_cursor();
    void draw(bool final);
    void show_position(int i);
    void place_cursor();
    KeyCode finish(KeyCode key);
    KeyCode handle(KeyCode k);
    KeyCode right_or_delete(KeyCode k);
    void left();
    void zap();
    KeyCode character(KeyCode k);
    KeyCode word_right();
    void word_left();
    void mouse_move();
    bool shift_right(int from);
    bool shift_left(int at);
    void beep() { scr_error_beep(); }

    FieldText f_;
    const void* value_;
    int type_;
    FieldHelp help_;
    void* context_;
    int row_;
    int col_;
    int width_;

    int cursor_ = 0;
    int start_ = 0; // window start
    int point_ = 0; // decimal point position, or n
    bool insert_ = true;
    bool modified_ = false;
    bool firstKey_ = true;
    bool final_ = false; // the final drawing: empty positions blank
    MouseCell mouseCell_;
};

void FieldEditor::restart() {
    modified_ = false;
    firstKey_ = true;
    field_lay_value(f_, value_, type_);
    point_ = field_point_position(f_);
    cursor_ = first_placeholder();
    choose_window();
    draw(false);
}

void FieldEditor::empty_all() {
    for (int i = 0; i < f_.n; ++i)
        if (placeholder(i)) f_.text[i] = 0;
}

void FieldEditor::choose_window() {
    if (f_.n - cursor_ < width_) {
        start_ = f_.n + 1 - width_;
        if (start_ < 0) start_ = 0;
    } else {
        start_ = cursor_;
    }
}

void FieldEditor::follow_cursor() {
    if (cursor_ < start_)
        start_ = cursor_;
    else if (cursor_ >= start_ + width_)
        start_ = cursor_ - width_ + 1;
}

// While editing, drawing stops as soon as a key is waiting; the next
// drawing after that key starts again from the left, and cells that
// already show the right glyph cost nothing at the flush.
void FieldEditor::draw(bool final) {
    for (int i = 0; i < width_; ++i) {
        if (!final && key_poll() != 0) return;
        show_position(start_ + i);
    }
}

void FieldEditor::show_position(int i) {
    if (i < start_ || i >= start_ + width_) return;
    uint8_t c = ' ';
    if (i < f_.n) {
        c = f_.text[i];
        if (c == 0) c = final_ ? ' ' : gOptions.fill;
        if (c == 10) c = ' ';
    }
    scr_goto(row_, screen_col(i));
    scr_put_char_keep(c);
}

void FieldEditor::place_cursor() {
    if (mouseCell_.show()) return;
    scr_goto(row_, screen_col(cursor_));
    kbd_mouse_on(MOUSE_MASK);
}

KeyCode FieldEditor::finish(KeyCode key) {
    field_finish_text(f_, type_, point_);
    start_ = 0;
    final_ = true;
    draw(true);
    scr_flush();
    return key;
}

// Moves the characters from `from` to the end of the text one placeholder
// right (the last one of a full field falls off).  False, and nothing
// changed, when a character is not taken by its new position.
bool FieldEditor::shift_right(int from) {
    int end = text_end();
    int last = end < f_.n ? end : previous_placeholder(f_.n);
    if (from >= f_.n || from > last) return true;
    for (int to = last; to > from;) {
        int src = previous_placeholder(to);
        uint8_t c = f_.text[src];
        if (c != 0 && !pic_accepts(f_.pic[to], c)) return false;
        to = src;
    }
    for (int to = last; to > from;) {
        int src = previous_placeholder(to);
        f_.text[to] = f_.text[src];
        to = src;
    }
    return true;
}

// Deletes the character at `at`: the following ones up to the end of the
// text move one placeholder left, the last one becomes empty.  False, and
// nothing changed, when a character is not taken by its new position.
bool FieldEditor::shift_left(int at) {
    int end = text_end();
    for (int to = at, src = next_placeholder(at); src < end; to = src, src = next_placeholder(src)) {
        uint8_t c = f_.text[src];
        if (c != 0 && !pic_accepts(f_.pic[to], c)) return false;
    }
    int to = at;
    for (int src = next_placeholder(at); src < end; src = next_placeholder(src)) {
        f_.text[to] = f_.text[src];
        to = src;
    }
    f_.text[to] = 0;
    return true;
}

// Over the rest of the word and the separators to the start of the next
// word, never past the end of the text.
KeyCode FieldEditor::word_right() {
    if (cursor_ >= f_.n) {
        if (gOptions.autoExit) return FNEXT;
        beep();
        return 0;
    }
    int end = text_end();
    int p = cursor_;
    while (p < end && word_at(p)) ++p;
    while (p < end && !word_at(p)) ++p;
    if (p == cursor_)
        beep();
    else
        cursor_ = p;
    return 0;
}

// Back over separators and the word before them to its start.
void FieldEditor::word_left() {
    if (previous_placeholder(cursor_) < 0) {
        beep();
        return;
    }
    int p = cursor_ - 1;
    while (p > 0 && !word_at(p)) --p;
    while (p > 0 && word_at(p - 1)) --p;
    if (!placeholder(p)) p = next_placeholder(p);
    cursor_ = p;
}

void FieldEditor::mouse_move() {
    MouseEvent ev = kbd_mouse_event();
    int mc = ev.column;
    if (mc < screen_col(cursor_)) {
        while (screen_col(cursor_) > mc) {
            int p = previous_placeholder(cursor_);
            if (p < 0) break;
            cursor_ = p;
        }
    } else {
        while (cursor_ < f_.n && f_.text[cursor_] != 0) {
            int p = next_placeholder(cursor_);
            if (screen_col(p) > mc) break;
            cursor_ = p;
        }
    }
    mouseCell_.capture();
}

KeyCode FieldEditor::character(KeyCode k) {
    if (k == FLD_POINT && fld_is_numeric_type(type_) && point_ < f_.n) {
        field_align_point(f_, point_);
        modified_ = true;
        cursor_ = next_placeholder(point_);
        return 0;
    }
    if (k < 1 || k > 255 || cursor_ >= f_.n || !pic_accepts(f_.pic[cursor_], static_cast<uint8_t>(k))) {
        beep();
        return 0;
    }
    if (insert_ && !shift_right(cursor_)) {
        beep();
        return 0;
    }
    f_.text[cursor_] = pic_transform(f_.pic[cursor_], static_cast<uint8_t>(k));
    modified_ = true;
    show_position(cursor_);
    cursor_ = next_placeholder(cursor_);
    if (cursor_ >= f_.n && gOptions.autoExit) return FENTER;
    return 0;
}

// FRIGHT moves over the character under the cursor, FDELETE removes it;
// past the last position both end the edit when auto-exit is on.
KeyCode FieldEditor::right_or_delete(KeyCode k) {
    if (cursor_ >= f_.n) {
        if (gOptions.autoExit) return k;
        beep();
        return 0;
    }
    if (f_.text[cursor_] == 0) {
        beep();
        return 0;
    }
    if (k == FRIGHT)
        cursor_ = next_placeholder(cursor_);
    else if (shift_left(cursor_))
        modified_ = true;
    else
        beep();
    return 0;
}

void FieldEditor::left() {
    int p = previous_placeholder(cursor_);
    if (p < 0)
        beep();
    else
        cursor_ = p;
}

// FZAP removes the character before the cursor.
void FieldEditor::zap() {
    int p = previous_placeholder(cursor_);
    if (p < 0 || !shift_left(p)) {
        beep();
        return;
    }
    cursor_ = p;
    modified_ = true;
}

// Handles one key; returns the key that ends the edit, or 0.
KeyCode FieldEditor::handle(KeyCode k) {
    switch (k) {
    case FNEXT: return word_right();
    case FPRIOR: word_left(); return 0;
    case FRIGHT:
    case FDELETE: return right_or_delete(k);
    case FLEFT: left(); return 0;
    case FZAP: zap(); return 0;
    case FINSERT:
        insert_ = !insert_;
        scr_cursor_shape(insert_ ? SHAPE_INSERT : SHAPE_REPLACE);
        return 0;
    case FRESTART: restart(); return 0;
    case FSTART: cursor_ = first_placeholder(); return 0;
    case FEND: cursor_ = text_end(); return 0;
    case FABORT:
    case KEY_NONE:
        if (modified_) field_lay_value(f_, value_, type_);
        return k;
    case FHELP:
        // Without a help routine the key changes nothing.  (Taken as a
        // mouse event it would move the cursor to wherever the mouse was
        // last seen, the top left corner when there is no mouse at all.)
        if (help_) help_(context_);
        return 0;
    case FMOUSE: mouse_move(); return 0;
    case FUP:
    case FDOWN:
    case FSUP:
    case FSDOWN:
    case FSLEFT:
    case FSRIGHT:
    case FJOIN:
    case FSPLIT:
    case FILINE:
    case FDLINE:
    case FCTRLY: beep(); return 0;
    default: return character(k);
    }
}

KeyCode FieldEditor::run() {
    restart();
    for (;;) {
        place_cursor();
        KeyCode k = key_read_echo_keep();
        if (k == FENTER || key_in_list(gOptions.accept, k)) return finish(k);
        if (key_in_list(gOptions.cancel, k)) {
            if (modified_) field_lay_value(f_, value_, type_);
            return finish(k);
        }
        if (firstKey_) {
            firstKey_ = false;
            if (k >= 32 && k <= 255) {
                empty_all();
                cursor_ = first_placeholder();
                follow_cursor();
                modified_ = true;
            }
        }
        KeyCode end = handle(k);
        if (end != 0) return finish(end);
        follow_cursor();
        draw(false);
    }
}

} // namespace

FieldOptions& field_options() { return gOptions; }
void field_options_reset() { gOptions = FieldOptions(); }

KeyCode fld_edit(char* result, int width, const void* value, int type, const char* picture, FieldHelp help,
                 void* context) {
    if (!result || width <= 0) return -1;
    if (type != FLD_TEXT && type != FLD_TEXT_ALT && !fld_is_numeric_type(type)) return -1;

    uint8_t defaultPicture[STACK_TEXT + 1];
    if (!picture) {
        int k = width < STACK_TEXT ? width : STACK_TEXT;
        std::memset(defaultPicture, PIC_ANY, static_cast<size_t>(k));
        defaultPicture[k] = 0;
        picture = reinterpret_cast<const char*>(defaultPicture);
    }
    size_t len = std::strlen(picture);
    if (len == 0 || len > 0x7FFF) return -1;
    int n = static_cast<int>(len);

    ScreenPos at = scr_where();
    int row = scr_pos_row(at);
    int col = scr_pos_col(at);
    int room = (row < SCR_ROWS ? SCR_COLS + 1 : SCR_COLS) - col;
    if (width > n + 1) width = n + 1;
    if (width > room) width = room;
    if (width <= 0) return -1;

    uint8_t stackText[STACK_TEXT + 1];
    std::unique_ptr<uint8_t[]> heapText;
    uint8_t* text = stackText;
    if (n > STACK_TEXT) {
        heapText.reset(new (std::nothrow) uint8_t[static_cast<size_t>(n) + 1]);
        if (!heapText) return -1;
        text = heapText.get();
    }

    ModalState modal(SHAPE_INSERT, MOUSE_MASK);
    FieldText f{text, reinterpret_cast<const uint8_t*>(picture), n};
    FieldEditor editor(f, value, type, help, context, row, col, width);
    KeyCode key = editor.run();
    std::memcpy(result, text, std::strlen(reinterpret_cast<const char*>(text)) + 1);
    return key;
}

int fld_set_fill(int ch) {
    int previous = gOptions.fill;
    if (ch >= 0) gOptions.fill = static_cast<uint8_t>(ch);
    return previous;
}

int fld_set_auto_exit(int flag) {
    int previous = gOptions.autoExit;
    if (flag >= 0) gOptions.autoExit = flag != 0;
    return previous;
}

const KeyCode* fld_set_accept_keys(const KeyCode* list) {
    const KeyCode* previous = gOptions.accept;
    if (list) gOptions.accept = list;
    return previous;
}

const KeyCode* fld_set_cancel_keys(const KeyCode* list) {
    const KeyCode* previous = gOptions.cancel;
    if (list) gOptions.cancel = list;
    return previous;
}
