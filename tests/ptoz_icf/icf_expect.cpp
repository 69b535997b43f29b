/*
 * Builds by hand the bytes that a correct conversion has to produce, so that tests can compare
 * whole files. The record functions fill a zeroed array of fixed size at fixed offsets, put the
 * tag in front and return an IcfBytes, which tests chain into a body. expect_context and
 * expect_template then close that body and add the check sum, so they must come last. The default
 * settings are not stored as bytes but parsed from a readable list, whose entry count and total
 * size are checked each time.
 */
#include "icf_expect.h"

#include "util/bytes.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

// The settings entries in order: name, kind ("L", "N" or "T" with the
// value's length) and default.
const char* const settingsList =
    "STEP L off; BELL L on; AUTO L off; CCCS T1 \"]\"; CCNS T1 \"^\"; SPAC N1 2; \"M1  \" T1 \"$\"; "
    "\"MS  \" T1 \"*\"; CCOS T1 \"[\"; PDEP N1 60; PMAR N1 0; PEJE T1 character 12; PWID N1 120; "
    "PAUS L on; POCS T4 four zero bytes; PCCS T4 four zero bytes; PROM T1 \"_\"; OCON L on; "
    "ODSK L off; OPRN L off; LMOD L off; STAT L on; DCNT L on; DMIN L on; DMAX L on; DSUM L on; "
    "DAVE L on; DVAR L on; DSDV L on; \"PNT \" T1 \".\"; ICAS L on; IMAC L off; LNUM N1 14; "
    "LSTR N1 15; LLOG N1 5; \"CF  \" N1 0; SUPD L off; SUPH L off; SKIP L off; INUP L on; "
    "FORG T5 \"WWWWC\"; BACG T5 \"UUUUA\"; ECOL N1 30; EROW N1 24; COMP L on; SIGD N1 14; "
    "SERR L off; DELI T1 zero byte; ICOM L off; SCMD T1 \"'\"; DECI N1 2; AROW N2 20; ACOL N2 2; "
    "LEGN L off; LROW N1 0; LCOL N1 0; GRID L on; KEEP L on; \"DDT \" L off; XPOW N1 0; "
    "YPOW N1 0; \"PST \" L off; PTYP N1 1; SECB L off; \"WFU \" L on; SPGN L off; LEGH L off; "
    "DTYP T1 \"M\"; HOLD N2 60; BAUD N2 300; PARI T1 \"E\"; STOP N1 1; RTOC N2 10; TTOC N2 10; "
    "PRTO T1 \"M\"; RBUF N2 256; TBUF N2 256; UTHD N2 240; LTHD N2 16; HELP L off; TICK N2 18; "
    "XOFF L on; MNTR T1 \"V\"; LECO L off; REOL N1 0; TEOL N1 0; RTRY N2 10; LLEN N2 256; "
    "TEXT L on; IMRK L off; \"TDD \" L off; LOGD T1 \"!\"; CECO L off; GUID L off; ATTN N1 27; "
    "SWIN L off; CBUF N2 8192; EOLP N2 9; ECHO L off; TURN L off; CRLF L off; HOST L off; "
    "BITS N1 7; CMAX N2 100; PREV L off; SMAX N2 500; ULCL L off; UCMP N1 0; "
    "SORD T8 \"F\" and seven zero bytes; RIGR T1 \"M\"; \"WHN \" T1 \"L\"; TRYP T1 \"S\"; "
    "CFJO T1 \"M\"; CFCO T1 \"M\"; UNKN N1 20; NUMV N1 4; BEST N1 4; TRAC T1 \"N\"; "
    "CFVA T2 \"PC\"; \"OCF \" L off; \"ICF \" L off; OFUZ N1 1; IFUZ N1 1; HRES N1 4; WRES N1 4";

// Appends one entry as a four-byte name, a byte with kind and length, and the value. For example,
// "PDEP N1 60" gives the name, 0x81 and 60, and "STEP L off" gives the name, 0x41 and 0.
void lay_out_entry(const std::string& entry, std::vector<uint8_t>& out) {
    std::string name, rest;
    // Names padded with blanks are quoted in the list so that the blanks survive. The + 2 below
    // skips the closing quote and the blank after it.
    if (entry[0] == '"') {
        size_t close = entry.find('"', 1);
        name = entry.substr(1, close - 1);
        rest = entry.substr(close + 2);
    } else {
        name = entry.substr(0, 4);
        rest = entry.substr(5);
    }
    if (name.size() != 4) throw std::runtime_error("bad settings name " + name);
    out.insert(out.end(), name.begin(), name.end());
    const char kind = rest[0];
    // Kind L has no length digit: its value is always one byte and its text starts right after "L
    // ". The other kinds have one digit, so a value can be at most 9 bytes long.
    size_t length = 1;
    size_t valueAt = 2;
    if (kind != 'L') {
        length = static_cast<size_t>(rest[1] - '0');
        valueAt = 3;
    }
    const std::string value = rest.substr(valueAt);
    const uint8_t kindBits = kind == 'L' ? 1 : kind == 'N' ? 2 : 3;
    // The kind fills the top two bits and the length the rest: T5 gives 3 << 6 | 5 = 0xC5.
    out.push_back(static_cast<uint8_t>(kindBits << 6 | length));
    // Values start as zeros, and the branches below fill in only what the list states. This pads
    // SORD, where just the quoted "F" is copied and the words after it are ignored.
    std::vector<uint8_t> bytes(length, 0);
    if (kind == 'L') {
        bytes[0] = value == "on" ? 1 : 0;
    } else if (kind == 'N') {
        unsigned long n = std::stoul(value);
        // Low byte first: 8192 with length 2 becomes 00 20.
        for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(n >> (8 * i));
    } else if (value == "character 12") {
        bytes[0] = 12;
    } else if (value[0] == '"') {
        size_t close = value.find('"', 1);
        std::string text = value.substr(1, close - 1);
        // The quoted text must not be longer than the length digit says, since the buffer has
        // exactly that many bytes.
        std::memcpy(bytes.data(), text.data(), text.size());
    } // "zero byte", "four zero bytes": all zero
    out.insert(out.end(), bytes.begin(), bytes.end());
}

} // namespace

std::vector<uint8_t> expect_default_settings() {
    std::vector<uint8_t> block;
    std::string list = settingsList;
    int entries = 0;
    // Entries are split at "; ", so no value in the list may contain that pair. After the last
    // entry, at lies past the end of the list, which ends the loop.
    for (size_t at = 0; at < list.size();) {
        size_t end = list.find("; ", at);
        if (end == std::string::npos) end = list.size();
        lay_out_entry(list.substr(at, end - at), block);
        ++entries;
        at = end + 2;
    }
    // Catches a slip in the list here, rather than as a puzzling byte difference in some test.
    if (entries != 125 || block.size() != 789)
        throw std::runtime_error("settings list does not lay out as 125 entries of 789 bytes");
    // These seven bytes have no name in the list and bring the block from 789 to 796 bytes.
    const uint8_t tail[] = {0, 0, 0, 0, 0x41, 0, 0};
    block.insert(block.end(), std::begin(tail), std::end(tail));
    return block;
}

// The given bytes overlay the start of the block and the defaults stay behind them: with 300
// bytes, offsets 300 to 795 keep their defaults.
IcfBytes expect_settings(const std::vector<uint8_t>& first) {
    std::vector<uint8_t> block = expect_default_settings();
    std::copy_n(first.begin(), std::min(first.size(), block.size()), block.begin());
    IcfBytes b;
    return b.byte(10).word(796).bytes(block);
}

IcfBytes expect_variable(const std::string& name, uint8_t kind, uint8_t valueType) {
    std::vector<uint8_t> r(32, 0);
    r[18] = 100;
    r[19] = valueType;
    r[21] = 1;
    r[22] = kind;
    // The name is cut to 8 bytes at offsets 23 to 30. Offset 31 is never written, so even a name
    // of full length is followed by a zero.
    std::memcpy(r.data() + 23, name.data(), std::min<size_t>(name.size(), 8));
    IcfBytes b;
    return b.byte(16).bytes(r);
}

// The numbers in the parameter names are not offsets in this record: word8 goes to offset 14 and
// word12 to offset 20.
IcfBytes expect_form_item(uint16_t word0, uint16_t word8, uint16_t word12, const std::string& text,
                          const std::vector<uint8_t>& code) {
    std::vector<uint8_t> r(22, 0);
    put2(&r[0], word0);
    put2(&r[14], word8);
    put2(&r[20], word12);
    IcfBytes b;
    b.byte(4).bytes(r).counted_text(text);
    // Absent code is written with the mark for no text, not as a counted block.
    if (code.empty()) return b.no_text();
    return b.counted_raw(code);
}

IcfBytes expect_element(uint8_t valueType, const std::string& text, const std::vector<uint8_t>& value) {
    IcfBytes b;
    return b.byte(valueType).byte(100).byte(1).counted_text(text).bytes(value);
}

// Top and left are stored twice, at 4 and 5 and again at 12 and 13, and x fills both 16 and 17.
// The settings w1 and w2 keep only their low byte, so 0x0102 becomes 0x02. Offsets not set here
// are expected to be zero.
IcfBytes expect_window_long(const LongWindow& w, const SheetSettings& s) {
    std::vector<uint8_t> r(32, 0);
    r[4] = w.top;
    r[5] = w.left;
    r[6] = w.bottom;
    r[7] = w.right;
    r[8] = w.firstRow;
    r[9] = w.firstColumn;
    r[10] = w.lastRow;
    r[11] = w.lastColumn;
    r[12] = w.top;
    r[13] = w.left;
    r[14] = w.oldRow;
    r[15] = w.oldColumn;
    r[16] = r[17] = w.x;
    r[18] = s.s1;
    r[19] = s.s2;
    r[20] = static_cast<uint8_t>(s.w1);
    r[21] = static_cast<uint8_t>(s.w2);
    r[25] = 64;
    put2(&r[26], 251);
    r[28] = s.s3;
    r[29] = s.s4;
    IcfBytes b;
    return b.byte(14).bytes(r);
}

// Moves bytes 2 to 23 and 26 to 28 of the older record up by two places. Its bytes 0, 1, 24 and 25
// are not carried over, and the word 251 takes offsets 26 and 27. The argument must hold at least
// 29 bytes.
IcfBytes expect_window_short(const std::vector<uint8_t>& old) {
    std::vector<uint8_t> r(32, 0);
    for (int i = 2; i <= 23; ++i) r[i + 2] = old[i];
    put2(&r[26], 251);
    for (int i = 26; i <= 28; ++i) r[i + 2] = old[i];
    IcfBytes b;
    return b.byte(14).bytes(r);
}

// The first 16 bytes of the record are expected to be zero. The value is appended as given, so
// callers pass it already in its current form.
IcfBytes expect_cell(uint8_t valueType, uint8_t column, uint8_t attr18, uint8_t attr19, uint16_t word20,
                     uint16_t word22, const std::string& text1, const std::string& text2,
                     const std::vector<uint8_t>& value) {
    std::vector<uint8_t> r(24, 0);
    r[16] = valueType;
    r[17] = column;
    r[18] = attr18;
    r[19] = attr19;
    put2(&r[20], word20);
    put2(&r[22], word22);
    IcfBytes b;
    return b.byte(7).bytes(r).counted_text(text1).counted_text(text2).bytes(value);
}

std::vector<uint8_t> expect_real(double value) { return IcfBytes().real(value).data; }

std::vector<uint8_t> expect_context(const IcfBytes& body) {
    IcfBytes file;
    file.byte(20).then(body).byte(0);
    // The sum is taken before the word is appended, so it covers the kind byte, the body and the
    // closing 0 but not itself. An empty body gives 20, 0 and then 20 as a word.
    return file.word(icf_sum(file.data)).data;
}

std::vector<uint8_t> expect_template(const IcfBytes& body, const std::vector<uint8_t>& layout, uint8_t lastByte) {
    IcfBytes file;
    // The layout and the last byte come after the closing 0 but are still part of the sum.
    file.byte(22).then(body).byte(0).bytes(layout).byte(lastByte);
    return file.word(icf_sum(file.data)).data;
}
