// The help viewer: the help file, the formatter and the window.
#include "help.h"

#include "platform/dos_file.h"
#include "screen/keys.h"
#include "screen/modal.h"
#include "screen/screen.h"
#include "util/file_ops.h"

namespace {

// Shows one help topic in a window over the screen and puts the covered part back after a key.
// showHelp saves the area and draws the window, then showTopicText opens the file, and
// readHelpTopic feeds the topic's bytes to formatHelpByte. The formatter collects characters in
// the shared HelpLine and writes a row at each line end. The window must be drawn first, because
// the formatter takes its starting row from the output position.
constexpr Attr HELP_ATTR = 0x110b;       // current attribute while the window is up
constexpr Attr HELP_FRAME_ATTR = 0x110c; // single-line frame
constexpr Attr HELP_INSIDE_ATTR = 0x1109;
// A button release closes the window; a mere movement does not.
constexpr uint16_t HELP_MOUSE_MASK = KBD_MOUSE_LEFT_RELEASED | KBD_MOUSE_RIGHT_RELEASED;

// Exactly `count` bytes at `offset`.
bool readAt(int file, long offset, uint8_t* buffer, size_t count) {
    // A seek that lands elsewhere and a short read both count as failure, so callers never work on
    // a partly filled buffer.
    if (dos_seek(file, offset, DOS_SEEK_SET) != offset) return false;
    return dos_read(file, buffer, count) == static_cast<long>(count);
}

void appendHelpChar(HelpLine& line, char c) {
    if (line.fill < HELP_LINE_WIDTH) line.chars[line.fill++] = c;
}

void writeHelpLine(HelpLine& line) {
    // Returns before row and fill change, so once row has reached 21 all further lines of the
    // topic are discarded.
    if (line.row > HELP_LAST_ROW) return;
    scr_goto(line.row, HELP_TEXT_COLUMN);
    scr_put_char_keep(' ');
    // Writes the full width even for a short line: with 5 characters in place, 33 blanks follow
    // them.
    for (int i = 0; i < HELP_LINE_WIDTH; ++i)
        scr_put_char_keep(i < line.fill ? static_cast<uint8_t>(line.chars[i]) : ' ');
    scr_put_char_keep(' ');
    ++line.row;
    line.fill = 0;
}

void drawHelpWindow() {
    scr_box(scr_pos(HELP_WINDOW_TOP, HELP_WINDOW_LEFT), scr_pos(HELP_WINDOW_BOTTOM, HELP_WINDOW_RIGHT), HELP_FRAME_ATTR,
            HELP_INSIDE_ATTR, 0, nullptr);
    scr_goto(HELP_FIRST_ROW, HELP_TEXT_COLUMN);
}

void showNotAccessible() {
    scr_goto(13, 44);
    scr_put_text("Help text");
    scr_goto(14, 44);
    scr_put_text("is not accessible");
}

// Opens the help file and lays the topic out in the window; false when the
// file cannot be used.
bool showTopicText(int topic) {
    if (!openHelpFile(HELP_FILE_NAME)) return false;
    // Byte 0 makes the formatter pick up the row set by drawHelpWindow and drops what an earlier
    // topic left in the line.
    formatHelpByte(0, &helpState().line);
    int result = readHelpTopic(topic, formatHelpByte, &helpState().line);
    closeHelpFile();
    // HELP_NO_TOPIC passes as success, which leaves the window empty instead of showing the
    // notice.
    return result != HELP_DAMAGED;
}

} // namespace

void resetHelpState() {
    // Must come first: the assignment below overwrites the file handle, which could then no longer
    // be closed.
    closeHelpFile();
    helpState() = HelpState();
}

bool openHelpFile(const char* name) {
    closeHelpFile();
    const char* path = find_on_path(name, dos_getenv("PATH"));
    if (path == nullptr) return false;
    int file = dos_open(path, DOS_READ);
    if (file < 0) return false;
    long size = dos_seek(file, 0, DOS_SEEK_END);
    uint8_t entry[HELP_INDEX_ENTRY_SIZE];
    if (size < HELP_INDEX_ENTRY_SIZE || !readAt(file, 0, entry, sizeof entry)) {
        dos_close(file);
        return false;
    }
    // Index entry 0 describes no topic; its length field holds the number of topics. A file with
    // 21 topics therefore needs room for 22 index entries.
    int topicCount = decodeHelpIndexEntry(entry).length;
    if (size < static_cast<long>(HELP_INDEX_ENTRY_SIZE) * (topicCount + 1)) {
        dos_close(file);
        return false;
    }
    // The state is filled in only after every check has passed, so a failed open leaves it as
    // closeHelpFile set it, with no file.
    HelpState& help = helpState();
    help.file = file;
    help.topicCount = topicCount;
    return true;
}

void closeHelpFile() {
    HelpState& help = helpState();
    if (help.file >= 0) dos_close(help.file);
    help.file = -1;
    help.topicCount = 0;
}

int readHelpTopic(int topic, HelpByteRoutine routine, void* context) {
    const HelpState& help = helpState();
    if (help.file < 0 || topic <= 0 || topic > help.topicCount) return HELP_NO_TOPIC;
    uint8_t raw[HELP_INDEX_ENTRY_SIZE];
    if (!readAt(help.file, static_cast<long>(HELP_INDEX_ENTRY_SIZE) * topic, raw, sizeof raw)) return HELP_DAMAGED;
    HelpIndexEntry entry = decodeHelpIndexEntry(raw);
    uint8_t text[HELP_MAX_TEXT];
    if (!readAt(help.file, entry.offset, text, entry.length)) return HELP_DAMAGED;
    for (int i = 0; i < entry.length; ++i) routine(text[i], context);
    return HELP_TOPIC_READ;
}

void formatHelpByte(uint8_t byte, void* context) {
    HelpLine& line = *static_cast<HelpLine*>(context);
    if (byte == 0) {
        line.row = scr_row();
        line.fill = 0;
    } else if (byte == HELP_LINE_END) {
        // Only a line end puts text on the screen, so the last line of a topic needs one too.
        writeHelpLine(line);
    } else if (const char* token = helpTokenText(byte)) {
        for (const char* p = token; *p != '\0'; ++p) appendHelpChar(line, *p);
    } else {
        appendHelpChar(line, static_cast<char>(byte));
    }
}

void showHelp(int topic) {
    // Taken before anything is drawn, since both ways out return to this position.
    ScreenPos callerPos = scr_where();
    ModalState modal(0, HELP_MOUSE_MASK); // cursor hidden, echo off
    scr_set_attr(HELP_ATTR);
    SavedArea* covered =
        scr_save_area(scr_pos(HELP_WINDOW_TOP, HELP_WINDOW_LEFT), scr_pos(HELP_WINDOW_BOTTOM, HELP_WINDOW_RIGHT));
    if (covered == nullptr) {
        // Without a copy of what the window covers it cannot be given back.
        scr_error_beep();
        scr_goto_pos(callerPos);
        return;
    }
    drawHelpWindow();
    if (!showTopicText(topic)) showNotAccessible();
    key_read_echo();
    scr_restore_area(covered, 0);
    scr_free_area(covered);
    scr_goto_pos(callerPos);
}
