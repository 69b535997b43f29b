// Demo for the terminal test: draws boxes in colours, then reads keys and
// shows the code of each one on the screen and in a log file, until q.
// Mouse movements and left-button releases are logged with their cell.
// With DEMO_BUSY_MS set, every key keeps the demo busy that many
// milliseconds after it is logged, as a long repaint would.
//
//   kova_e2e_demo LOGFILE
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "screen/keys.h"
#include "screen/screen.h"

namespace {

FILE* g_log = nullptr;

void log_line(const char* text) {
    std::fprintf(g_log, "%s\n", text);
    std::fflush(g_log);
}

void on_break(int) { log_line("break"); }

void put_at(int row, int col, int attr, const char* text) {
    scr_set_attr(attr);
    scr_goto(row, col);
    scr_put_text(text);
}

void draw_colours() {
    scr_box(scr_pos(2, 2), scr_pos(9, 40), ATTR_BOX_DOUBLE | 0x1107, 0x1107, 0, "Colours");
    put_at(3, 4, 0x1117, " white on blue ");
    put_at(4, 4, 0x111E, " yellow on blue ");
    put_at(5, 4, 0x1174, " red on grey ");
    put_at(6, 4, 0x110A, " bright green ");
    put_at(7, 4, 0x1170, " reverse ");
    put_at(8, 4, 0x1107, "Glyphs: \x82 \xe1 \x18 \x19 \xdb \xb0");
}

void show_key(int count, int code) {
    char text[32];
    std::snprintf(text, sizeof text, "key %d   ", code);
    int row = 12 + count % 9;
    put_at(row, 44, 0x1107, text);
    put_at(22, 44, 0x110F, text);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kova_e2e_demo LOGFILE\n");
        return 2;
    }
    g_log = std::fopen(argv[1], "w");
    if (g_log == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    int opened = scr_open();
    if (opened != 0) {
        if (opened != SCR_TOO_SMALL) std::printf("Screen Error\n");
        return 1;
    }
    kbd_set_break_handler(on_break);
    key_set_echo(0);
    draw_colours();
    scr_box(scr_pos(11, 42), scr_pos(23, 78), 0x1107, 0x1107, ATTR_TITLE_CENTRE, "Keys");
    put_at(24, 2, 0x1107, "Press keys; q quits");
    kbd_mouse_on(KBD_MOUSE_MOVED | KBD_MOUSE_LEFT_RELEASED);
    const char* busy = std::getenv("DEMO_BUSY_MS");
    const int busyMs = busy != nullptr ? std::atoi(busy) : 0;
    log_line("ready");
    for (int count = 0;; ++count) {
        int code = key_read_echo();
        char text[48];
        if (code == FMOUSE) {
            MouseEvent ev = kbd_mouse_event();
            std::snprintf(text, sizeof text, "mouse %d %d %d", ev.condition, ev.column, ev.row);
        } else {
            std::snprintf(text, sizeof text, "%d", code);
        }
        log_line(text);
        if (code == 'q') break;
        show_key(count, code);
        if (busyMs > 0) usleep(static_cast<useconds_t>(busyMs) * 1000);
    }
    scr_close();
    std::fclose(g_log);
    return 0;
}
