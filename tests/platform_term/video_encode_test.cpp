// The cell diff: what is sent for a change, and what is not.
#include "platform/video_encode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/cp437.h"

namespace {

struct Screen {
    uint8_t cells[VID_CELLS * 2];
    Screen() {
        for (int i = 0; i < VID_CELLS; ++i) {
            cells[2 * i] = 0x20;
            cells[2 * i + 1] = 0x07;
        }
    }
    void put(int row, int col, const std::string& text, uint8_t attr) {
        for (size_t i = 0; i < text.size(); ++i) {
            int cell = row * VID_COLS + col + static_cast<int>(i);
            cells[2 * cell] = static_cast<uint8_t>(text[i]);
            cells[2 * cell + 1] = attr;
        }
    }
};

VidEncoder cleared_encoder(bool mono = false, bool utf8 = true) {
    VidEncoder e;
    e.mono = mono;
    e.utf8 = utf8;
    vid_encoder_cleared(&e);
    return e;
}

std::string encode(VidEncoder* e, const Screen& s) {
    std::string out;
    vid_encode_cells(e, s.cells, &out);
    return out;
}

// A small terminal that understands what the encoder sends: cursor moves
// (CSI row ; col H), SGR 0 1 4 7 8 30-37 40-47 90-97, erasing characters
// (CSI n X), UTF-8 glyphs, and the pending wrap after the last column.
// Anything else is an error.
class TerminalModel {
public:
    enum : int { BOLD = 1, UNDERLINE = 2, REVERSE = 4, HIDDEN = 8 };
    struct Cell {
        uint8_t code = 0x20;
        int fg = 7, bg = 0, style = 0;
    };
    Cell cells[VID_CELLS];

    TerminalModel() {
        for (int code = 255; code > 0; --code)
            glyphs_[cp437_unicode(static_cast<uint8_t>(code))] = static_cast<uint8_t>(code);
    }

    // Returns an empty string, or what went wrong.
    std::string feed(const std::string& bytes) {
        size_t i = 0;
        while (i < bytes.size()) {
            std::string why = bytes[i] == '\x1b' ? control(bytes, &i) : glyph(bytes, &i);
            if (!why.empty()) return why + " at byte " + std::to_string(i);
        }
        return "";
    }

private:
    std::map<uint32_t, uint8_t> glyphs_;
    int row_ = 0, col_ = 0;
    bool pendingWrap_ = false;
    int fg_ = 7, bg_ = 0, style_ = 0; // -1: unknown after a reset

    std::string control(const std::string& b, size_t* i) {
        if (*i + 1 >= b.size() || b[*i + 1] != '[') return "escape without CSI";
        size_t end = *i + 2;
        while (end < b.size() && (isdigit(static_cast<unsigned char>(b[end])) || b[end] == ';')) ++end;
        if (end == b.size()) return "cut sequence";
        std::vector<int> params;
        int current = 0;
        bool any = false;
        for (size_t k = *i + 2; k < end; ++k) {
            if (b[k] == ';') {
                params.push_back(any ? current : 0);
                current = 0;
                any = false;
            } else {
                current = current * 10 + (b[k] - '0');
                any = true;
            }
        }
        if (end > *i + 2) params.push_back(any ? current : 0);
        char final = b[end];
        *i = end + 1;
        if (final == 'H') return move(params);
        if (final == 'm') return sgr(params);
        if (final == 'X') return erase(params);
        return std::string("unknown sequence ending in ") + final;
    }

    std::string move(const std::vector<int>& p) {
        int row = p.size() > 0 && p[0] > 0 ? p[0] : 1;
        int col = p.size() > 1 && p[1] > 0 ? p[1] : 1;
        if (row > VID_ROWS || col > VID_COLS || p.size() > 2) return "move outside the screen";
        row_ = row - 1;
        col_ = col - 1;
        pendingWrap_ = false;
        return "";
    }

    std::string sgr(std::vector<int> p) {
        if (p.empty()) p.push_back(0);
        for (int n : p) {
            if (n == 0) {
                fg_ = bg_ = -1;
                style_ = 0;
            } else if (n == 1)
                style_ |= BOLD;
            else if (n == 4)
                style_ |= UNDERLINE;
            else if (n == 7)
                style_ |= REVERSE;
            else if (n == 8)
                style_ |= HIDDEN;
            else if (n >= 30 && n <= 37)
                fg_ = pc_colour(n - 30);
            else if (n >= 90 && n <= 97)
                fg_ = 8 | pc_colour(n - 90);
            else if (n >= 40 && n <= 47)
                bg_ = pc_colour(n - 40);
            else
                return "unknown SGR " + std::to_string(n);
        }
        return "";
    }

    // ECH: blanks from the cursor on, at most to the end of the line; the
    // cursor stays.  Erased cells take the colours in force, as the Linux
    // console keeps them (xterm and tmux keep the background, and the
    // foreground of a blank does not show), and, like all three, lose reverse
    // video and underline, which would show on a blank.
    std::string erase(const std::vector<int>& p) {
        if (p.size() > 1) return "erase with more than one parameter";
        if (pendingWrap_) return "erase while the wrap is pending";
        int n = p.empty() || p[0] == 0 ? 1 : p[0];
        for (int col = col_; col < VID_COLS && col < col_ + n; ++col) {
            Cell& cell = cells[row_ * VID_COLS + col];
            cell.code = 0x20;
            cell.fg = fg_;
            cell.bg = bg_;
            cell.style = style_ & (BOLD | HIDDEN);
        }
        return "";
    }

    static int pc_colour(int ansi) { return ((ansi & 1) << 2) | (ansi & 2) | ((ansi & 4) >> 2); }

    std::string glyph(const std::string& b, size_t* i) {
        uint8_t lead = static_cast<uint8_t>(b[*i]);
        size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
        if (*i + n > b.size()) return "cut UTF-8";
        uint32_t u = n == 1 ? lead : n == 2 ? lead & 0x1F : lead & 0x0F;
        for (size_t k = 1; k < n; ++k) u = (u << 6) | (static_cast<uint8_t>(b[*i + k]) & 0x3F);
        *i += n;
        if (u < 0x20) return "control byte written";
        if (pendingWrap_) return "glyph after the last column without a move";
        auto found = glyphs_.find(u);
        if (found == glyphs_.end()) return "glyph outside code page 437";
        Cell& cell = cells[row_ * VID_COLS + col_];
        cell.code = found->second;
        cell.fg = fg_;
        cell.bg = bg_;
        cell.style = style_;
        if (col_ == VID_COLS - 1)
            pendingWrap_ = true;
        else
            ++col_;
        return "";
    }
};

size_t count_of(const std::string& haystack, const std::string& needle) {
    size_t n = 0;
    for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
    return n;
}

TEST(VideoEncode, UnchangedScreenSendsNothing) {
    VidEncoder e = cleared_encoder();
    Screen s;
    s.put(3, 5, "hello", 0x1E);
    encode(&e, s);
    EXPECT_EQ(encode(&e, s), "");
    // A blank stored as character 0 looks the same as a space.
    s.cells[0] = 0;
    EXPECT_EQ(encode(&e, s), "");
}

TEST(VideoEncode, AdjacentCellsNeedOneMoveAndRepeatedAttributesOneSgr) {
    VidEncoder e = cleared_encoder();
    Screen s;
    s.put(2, 10, "abc", 0x1F);
    s.put(2, 20, "de", 0x1F);
    EXPECT_EQ(encode(&e, s), "\x1b[3;11H\x1b[97;44mabc\x1b[3;21Hde");
}

TEST(VideoEncode, ChangedCellAfterOthersOnTheLineMovesOnce) {
    VidEncoder e = cleared_encoder();
    Screen s;
    encode(&e, s);
    s.put(0, 0, "x", 0x07);
    EXPECT_EQ(encode(&e, s), "\x1b[Hx");
    s.put(0, 1, "y", 0x70);
    EXPECT_EQ(encode(&e, s), "\x1b[30;47my"); // the cursor is already there
}

TEST(VideoEncode, ShortUnchangedGapInTheSameAttributeIsSentAgainInsteadOfAMove) {
    VidEncoder e = cleared_encoder();
    Screen s;
    s.put(2, 0, "ab    cd", 0x07); // gap of 4 blanks: cheaper than ESC [ 3 ; 7 H
    s.put(2, 40, "ef", 0x07);      // gap of 32 blanks: a move
    EXPECT_EQ(encode(&e, s), "\x1b[3Hab    cd\x1b[3;41Hef");
    s.put(4, 0, "x", 0x1F);
    s.put(4, 2, "y", 0x1F); // the blank between has another attribute
    EXPECT_EQ(encode(&e, s), "\x1b[5H\x1b[97;44mx\x1b[5;3Hy");
}

TEST(VideoEncode, LastColumnIsFollowedByAnExplicitMove) {
    VidEncoder e = cleared_encoder();
    Screen s;
    s.put(0, 79, "a", 0x07);
    s.put(1, 0, "b", 0x07);
    EXPECT_EQ(encode(&e, s), "\x1b[1;80Ha\x1b[2Hb");
}

TEST(VideoEncode, UnknownFrontSendsEveryCellWithAFullAttribute) {
    VidEncoder e;
    vid_encoder_reset(&e);
    Screen s;
    std::string out = encode(&e, s);
    EXPECT_EQ(out.substr(0, 13), "\x1b[H\x1b[0;37;40m");
    EXPECT_EQ(count_of(out, " "), static_cast<size_t>(VID_CELLS));
    EXPECT_EQ(count_of(out, "H"), static_cast<size_t>(VID_ROWS)); // one move per line
    EXPECT_EQ(encode(&e, s), "");
}

struct AttrCase {
    uint8_t attr;
    const char* colour; // after attribute 07h
    const char* mono;
};

TEST(VideoEncode, AttributeMappingTable) {
    const std::vector<AttrCase> cases = {
        {0x07, "", ""},                     // in force already
        {0x01, "\x1b[34m", "\x1b[0;4m"},    // PC blue is ANSI 4; MDA underline
        {0x04, "\x1b[31m", ""},             // PC red is ANSI 1
        {0x06, "\x1b[33m", ""},             // brown
        {0x03, "\x1b[36m", ""},             // cyan
        {0x0F, "\x1b[97m", "\x1b[0;1m"},    // intensity: bright foreground; bold
        {0x09, "\x1b[94m", "\x1b[0;1;4m"},  // bright blue: bold underline
        {0x17, "\x1b[44m", ""},             // blue background; MDA normal
        {0x47, "\x1b[41m", ""},             // red background
        {0x70, "\x1b[30;47m", "\x1b[0;7m"}, // reverse
        {0x78, "\x1b[90;47m", "\x1b[0;1;7m"},
        {0x87, "", ""},                  // blink ignored
        {0x00, "\x1b[30m", "\x1b[0;8m"}, // MDA: invisible
        {0x1E, "\x1b[93;44m", "\x1b[0;1m"},
    };
    for (const AttrCase& c : cases) {
        for (bool mono : {false, true}) {
            SCOPED_TRACE(testing::Message() << "attr " << std::hex << int(c.attr) << (mono ? " mono" : " colour"));
            VidEncoder e = cleared_encoder(mono);
            Screen s;
            s.put(0, 0, "A", c.attr);
            EXPECT_EQ(encode(&e, s), std::string("\x1b[H") + (mono ? c.mono : c.colour) + "A");
        }
    }
}

TEST(VideoEncode, GlyphsOfAllCodesAsUtf8OrAscii) {
    struct Glyph {
        uint8_t code;
        const char* utf8;
        char ascii;
    };
    const std::vector<Glyph> glyphs = {
        {0x00, " ", ' '},      {0x01, "\u263A", '@'}, {0x07, "\u2022", 'o'}, {0x0D, "\u266A", '!'},
        {0x18, "\u2191", '^'}, {0x1A, "\u2192", '>'}, {0x7F, "\u2302", '^'}, {0x82, "\u00E9", 'e'},
        {0xB3, "\u2502", '|'}, {0xC4, "\u2500", '-'}, {0xC9, "\u2554", '+'}, {0xCD, "\u2550", '='},
        {0xDB, "\u2588", '#'}, {0xE1, "\u00DF", 'B'}, {0xFF, "\u00A0", ' '},
    };
    for (const Glyph& g : glyphs) {
        SCOPED_TRACE(int(g.code));
        EXPECT_STREQ(cp437_utf8(g.code), g.utf8);
        EXPECT_EQ(cp437_ascii(g.code), g.ascii);
        VidEncoder utf8 = cleared_encoder(false, true), ascii = cleared_encoder(false, false);
        Screen s;
        s.put(5, 5, std::string(1, static_cast<char>(g.code)), 0x70);
        if (g.code != 0x00) {
            EXPECT_NE(encode(&utf8, s).find(g.utf8), std::string::npos);
            EXPECT_EQ(encode(&ascii, s).back(), g.ascii);
        }
    }
    // Every code has a glyph that round-trips, and an ASCII stand-in that prints.
    for (int code = 0; code < 256; ++code) {
        EXPECT_GE(cp437_ascii(static_cast<uint8_t>(code)), 0x20) << code;
        EXPECT_LE(cp437_ascii(static_cast<uint8_t>(code)), 0x7E) << code;
        if (code >= 128) {
            EXPECT_EQ(cp437_from_unicode(cp437_unicode(static_cast<uint8_t>(code))), code);
        }
    }
}

// Random changes, frame after frame, in colour and monochrome: what the
// terminal shows after each frame is the video memory.  With `blankRunOdds`
// n > 0, one change in n is a run of blanks, which the encoder may erase;
// returns the number of erase sequences sent.
size_t expect_random_frames_decode(int blankRunOdds) {
    struct Look {
        uint8_t attr;
        int mono; // TerminalModel style of the monochrome adapter
    };
    const Look looks[] = {
        {0x07, 0},
        {0x17, 0},
        {0x1F, TerminalModel::BOLD},
        {0x70, TerminalModel::REVERSE},
        {0x1E, TerminalModel::BOLD},
        {0x87, 0},
        {0x00, TerminalModel::HIDDEN},
        {0x01, TerminalModel::UNDERLINE},
        {0x09, TerminalModel::BOLD | TerminalModel::UNDERLINE},
        {0x78, TerminalModel::REVERSE | TerminalModel::BOLD},
        {0x4F, TerminalModel::BOLD},
    };
    std::map<uint8_t, int> monoStyle;
    for (const Look& l : looks) monoStyle[l.attr] = l.mono;
    size_t erases = 0;
    for (bool mono : {false, true}) {
        SCOPED_TRACE(mono ? "monochrome" : "colour");
        std::mt19937 rng(20261220);
        auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        VidEncoder e = cleared_encoder(mono);
        Screen s;
        TerminalModel t;
        for (int frame = 0; frame < 300; ++frame) {
            for (int change = pick(8); change > 0; --change) {
                int row = pick(VID_ROWS), col = pick(VID_COLS);
                int length = pick(3) == 0 ? 1 : 1 + pick(VID_COLS - col);
                uint8_t attr = looks[pick(static_cast<int>(std::size(looks)))].attr;
                bool blanks = blankRunOdds > 0 && pick(blankRunOdds) == 0;
                std::string text;
                for (int k = 0; k < length; ++k)
                    text += static_cast<char>(blanks ? (pick(2) ? ' ' : '\0') : pick(4) == 0 ? ' ' : pick(256));
                s.put(row, col, text, attr);
            }
            std::string bytes = encode(&e, s);
            erases += count_of(bytes, "X");
            std::string why = t.feed(bytes);
            EXPECT_EQ(why, "") << "frame " << frame;
            if (!why.empty()) return erases;
            for (int cell = 0; cell < VID_CELLS; ++cell) {
                uint8_t code = s.cells[2 * cell], attr = s.cells[2 * cell + 1];
                const TerminalModel::Cell& shown = t.cells[cell];
                bool same = shown.code == (code == 0 ? 0x20 : code) &&
                            (mono ? shown.style == monoStyle[attr]
                                  : shown.fg == (attr & 0x0F) && shown.bg == ((attr >> 4) & 7));
                EXPECT_TRUE(same) << "frame " << frame << " cell " << cell << ": code " << int(shown.code) << " fg "
                                  << shown.fg << " bg " << shown.bg << " style " << shown.style << " for code "
                                  << int(code) << " attribute " << int(attr);
                if (!same) return erases;
            }
        }
    }
    return erases;
}

TEST(VideoEncode, RandomFramesDecodeToTheVideoMemory) { expect_random_frames_decode(0); }

// Runs of blanks (spaces and zeros) in every look: erased where that is
// cheaper and shows alike, written where it is not (reverse, underline).
TEST(VideoEncode, RandomFramesWithRunsOfBlanksDecodeToTheVideoMemory) { EXPECT_GT(expect_random_frames_decode(3), 0u); }

// A run of blanks to change is erased (ECH) when that and the move after it
// cost less than the blanks; the cursor stays at the start of the run.
TEST(VideoEncode, LongRunsOfBlanksAreErasedShortOnesWritten) {
    struct Case {
        const char* what;
        bool mono;
        uint8_t attr;
        std::string text; // written at row 3, column 1, over a line of dots in 07h
        const char* sent;
    };
    const std::vector<Case> cases = {
        {"long run", false, 0x17, "ab" + std::string(40, ' ') + "cd", "\x1b[3H\x1b[44mab\x1b[40X\x1b[3;43Hcd"},
        {"zeros show as blanks", false, 0x17, "ab" + std::string(40, '\0') + "cd",
         "\x1b[3H\x1b[44mab\x1b[40X\x1b[3;43Hcd"},
        {"short run", false, 0x17, "ab" + std::string(8, ' ') + "cd", "\x1b[3H\x1b[44mab        cd"},
        {"run to the end of the line", false, 0x17, "ab" + std::string(78, ' '), "\x1b[3H\x1b[44mab\x1b[78X"},
        {"monochrome bold", true, 0x0F, std::string(30, ' '), "\x1b[3H\x1b[0;1m\x1b[30X"},
        {"monochrome reverse is written", true, 0x70, std::string(30, ' '),
         "\x1b[3H\x1b[0;7m                              "},
        {"monochrome underline is written", true, 0x01, std::string(12, ' '), "\x1b[3H\x1b[0;4m            "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VidEncoder e = cleared_encoder(c.mono);
        Screen s;
        s.put(2, 0, std::string(80, '.'), 0x07);
        TerminalModel t;
        ASSERT_EQ(t.feed(encode(&e, s)), "");
        s.put(2, 0, c.text, c.attr);
        std::string out = encode(&e, s);
        EXPECT_EQ(out, c.sent);
        ASSERT_EQ(t.feed(out), "");
        for (int col = 0; col < VID_COLS; ++col) {
            uint8_t code = s.cells[2 * (2 * VID_COLS + col)];
            EXPECT_EQ(t.cells[2 * VID_COLS + col].code, code == 0 ? 0x20 : code) << "column " << col;
        }
    }
}

// A list page: twelve lines of 59 columns of text, in two attributes (one
// line highlighted).  The bytes per changed cell stay low.
TEST(VideoEncode, ListPageChangeCostsLittleMoreThanItsText) {
    VidEncoder e = cleared_encoder();
    Screen s;
    for (int row = 0; row < 25; ++row) s.put(row, 0, std::string(80, '.'), 0x17);
    encode(&e, s);
    int changed = 0;
    for (int line = 0; line < 12; ++line) {
        std::string text = "term " + std::to_string(line) + " definition text ";
        text.resize(59, 'x');
        s.put(6 + line, 11, text, line == 4 ? 0x70 : 0x1F);
        changed += 59;
    }
    std::string out = encode(&e, s);
    EXPECT_LE(static_cast<double>(out.size()) / changed, 1.5) << out.size() << " bytes";
}

} // namespace
