// Framed boxes with titles, saving and restoring screen rectangles, and
// scrolling the screen up one line.
#include "screen/screen_internal.h"

#include "platform/video.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Frame characters: horizontal, vertical, upper-left, upper-right,
// lower-left, lower-right.
struct Frame {
    char horizontal, vertical, upperLeft, upperRight, lowerLeft, lowerRight;
};
const Frame kSingle = {'\xC4', '\xB3', '\xDA', '\xBF', '\xC0', '\xD9'};
const Frame kDouble = {'\xCD', '\xBA', '\xC9', '\xBB', '\xC8', '\xBC'};

enum : int { AREA_HEADER = 4 };

void draw_edge(int row, int left, char first, const std::string& line, char lastChar) {
    scr_goto(row, left);
    // The casts matter where char is signed: the frame characters lie above 127 and would reach
    // scr_put_char as negative numbers.
    scr_put_char(static_cast<unsigned char>(first));
    scr_put_text(line.c_str());
    scr_put_char(static_cast<unsigned char>(lastChar));
}

// Leaves the first horizontal character after the corner and stops before the right corner, so at
// most w - 1 characters fit and a longer title is cut. With left 10 and right 21, w is 10: a title
// of 4 characters starts at column 12, or centred at 12 + (10 - 1 - 4) / 2 = 14.
void draw_title(int top, int left, int w, int border, int titleAttr, const char* title) {
    if (title == nullptr || w <= 1) return;
    int n = std::min<int>(w - 1, static_cast<int>(std::strlen(title)));
    int col = left + 2;
    if (titleAttr & ATTR_TITLE_CENTRE) col += (w - 1 - n) / 2;
    // Once the centring bit is removed, 0 means the title has no attribute of its own, so
    // ATTR_TITLE_CENTRE alone centres it in the border attribute.
    int plainTitleAttr = titleAttr & ~ATTR_TITLE_CENTRE & 0xFFFF;
    if (plainTitleAttr != 0) scr_set_attr(plainTitleAttr);
    scr_goto(top, col);
    for (int i = 0; i < n; ++i) scr_put_char(static_cast<unsigned char>(title[i]));
    scr_set_attr(border);
}

} // namespace

int scr_box(ScreenPos corner1, ScreenPos corner2, int border, int fill, int titleAttr, const char* title) {
    ScreenState& st = screen_state();
    if (!st.shadow) return -1;
    int top = std::min(scr_pos_row(corner1), scr_pos_row(corner2));
    int bottom = std::max(scr_pos_row(corner1), scr_pos_row(corner2));
    int left = std::min(scr_pos_col(corner1), scr_pos_col(corner2));
    int right = std::max(scr_pos_col(corner1), scr_pos_col(corner2));
    if (top == 0 || bottom == top || bottom > SCR_ROWS || left == 0 || right == left || right > SCR_COLS) return -1;

    int w = right - left - 1;
    const Frame& frame = (border & ATTR_BOX_DOUBLE) ? kDouble : kSingle;
    // The 16-bit mask keeps the value from being negative, so scr_set_attr cannot take it for the
    // -1 that only queries.
    border &= ~ATTR_BOX_DOUBLE & 0xFFFF;
    Attr remembered = st.attr;
    scr_set_attr(border);

    std::string line(static_cast<size_t>(w), frame.horizontal);
    draw_edge(top, left, frame.upperLeft, line, frame.upperRight);
    draw_title(top, left, w, border, titleAttr, title);
    for (int row = top + 1; row < bottom; ++row) {
        scr_goto(row, left);
        scr_put_char(static_cast<unsigned char>(frame.vertical));
        scr_goto(row, right);
        scr_put_char(static_cast<unsigned char>(frame.vertical));
    }
    draw_edge(bottom, left, frame.lowerLeft, line, frame.lowerRight);

    // Besides choosing the final position, this cancels the scroll left pending when the bottom
    // edge ends on row 25, column 80.
    scr_goto(top + 1, left + 1);
    if (fill != -1) {
        scr_set_attr(fill == 0 ? remembered : fill);
        // A box with no inside, such as one from row 5 to row 6, gives an area whose start lies
        // after its end; scr_clear_area refuses it and nothing is cleared.
        scr_clear_area(scr_pos(top + 1, left + 1), scr_pos(bottom - 1, right - 1));
    }
    // Stored directly, so the caller's attribute returns exactly, without the masking, colour
    // takeover and monochrome mapping of scr_set_attr.
    st.attr = remembered;
    return 0;
}

SavedArea* scr_save_area(ScreenPos upperLeft, ScreenPos lowerRight) {
    const ScreenState& st = screen_state();
    int top = scr_pos_row(upperLeft), left = scr_pos_col(upperLeft);
    int bottom = scr_pos_row(lowerRight), right = scr_pos_col(lowerRight);
    if (!st.shadow || top < 1 || top > bottom || bottom > SCR_ROWS || left < 1 || left > right || right > SCR_COLS)
        return scr_area_invalid();
    int height = bottom - top + 1, width = right - left + 1;
    auto* area = static_cast<SavedArea*>(std::malloc(AREA_HEADER + 2 * height * width));
    if (area == nullptr) return nullptr;
    area[0] = static_cast<uint8_t>(top);
    area[1] = static_cast<uint8_t>(left);
    area[2] = static_cast<uint8_t>(height);
    area[3] = static_cast<uint8_t>(width);
    for (int r = 0; r < height; ++r)
        std::memcpy(area + AREA_HEADER + r * width * 2, st.shadow.get() + ((top - 1 + r) * SCR_COLS + left - 1) * 2,
                    size_t(width) * 2);
    return area;
}

int scr_restore_area(const SavedArea* area, ScreenPos at) {
    ScreenState& st = screen_state();
    if (area == nullptr) return 0;
    if (area == scr_area_invalid() || !st.shadow) return -1;
    int top = scr_pos_row(at) != 0 ? scr_pos_row(at) : area[0];
    int left = scr_pos_col(at) != 0 ? scr_pos_col(at) : area[1];
    int height = area[2], width = area[3];
    if (top < 1 || top > SCR_ROWS || left < 1 || left > SCR_COLS) return -1;
    // A block 5 rows high placed at row 23 keeps 25 - 23 + 1 = 3 rows, and the cut makes the
    // result -1.
    int rows = std::min(height, SCR_ROWS - top + 1);
    int cols = std::min(width, SCR_COLS - left + 1);
    // A scroll still pending would later move the restored cells up a line.
    st.scrollPending = false;
    for (int r = 0; r < rows; ++r) {
        int first = (top - 1 + r) * SCR_COLS + left - 1;
        // The source advances by the full saved width even when fewer columns are copied, so cut
        // cells are skipped and the rows stay aligned.
        std::memcpy(st.shadow.get() + first * 2, area + AREA_HEADER + r * width * 2, size_t(cols) * 2);
        if (cols > 0) screen_mark_changed(first, first + cols - 1);
    }
    return rows < height || cols < width ? -1 : 0;
}

void scr_free_area(SavedArea* area) {
    if (area != nullptr && area != scr_area_invalid()) std::free(area);
}

void scr_scroll_up() {
    ScreenState& st = screen_state();
    if (!st.shadow) return;
    // Flushing first makes both screens equal and empties the changed range; the same shift is
    // then applied to each, so no cell needs marking.
    scr_flush();
    st.pos = (SCR_ROWS - 1) * SCR_COLS;
    st.scrollPending = false;
    vid_set_cursor_pos(SCR_ROWS - 1, 0);
    uint8_t fill = static_cast<uint8_t>(st.attr);
    vid_scroll_up(1, 0, 0, SCR_ROWS - 1, SCR_COLS - 1, fill);
    uint8_t* s = st.shadow.get();
    std::memmove(s, s + SCR_COLS * 2, size_t(SCR_CELLS - SCR_COLS) * 2);
    for (int i = SCR_CELLS - SCR_COLS; i < SCR_CELLS; ++i) {
        s[i * 2] = 0;
        s[i * 2 + 1] = fill;
    }
    vid_present();
}
