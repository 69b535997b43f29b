// Decoding stored values by type and writing them as CSV fields and JSON
// values, straight into the output buffer.
#include "values.h"

#include "output.h"
#include "text.h"

#include "util/visible_text.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Turns one stored field of a record into output text, as CSV or as JSON. write_csv_value and
// write_json_value both lead to write_value, which picks a writer by the field's type and width.
// The writers return nothing and send their pieces out in order, so separators must be written
// between the calls. csv_field and json_string return strings instead, for text that is UTF-8
// already; json_escape serves both JSON paths.
enum : size_t { NUMBER_WIDTH = 8, INTEGER_MAX_WIDTH = 8 };

// Puts the bits together from little-endian bytes by shifts, so the host's byte order does not
// matter. The copy into the double avoids a pointer cast, which would break the aliasing rules and
// could be misaligned.
void write_double(const uint8_t* bytes, bool json) {
    uint64_t bits = 0;
    for (size_t i = 0; i < NUMBER_WIDTH; ++i) bits |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    if (json && !std::isfinite(value)) {
        out_text("null");
        return;
    }
    // The shortest form of a double takes at most 24 characters, as in -2.2250738585072014e-308.
    // to_chars adds no NUL, so the length comes from result.ptr.
    char digits[32];
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    out_bytes(digits, static_cast<size_t>(result.ptr - digits));
}

// The width must be at most 8, as a shift by 64 or more is undefined; write_value checks it. The
// bytes 01 02 give 1 + 2 * 256 = 513, and a width of 0 gives 0.
void write_unsigned(const uint8_t* bytes, size_t width) {
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i) value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    char digits[24];
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    out_bytes(digits, static_cast<size_t>(result.ptr - digits));
}

// The little-endian number in hexadecimal, highest byte first.
void write_hex(const uint8_t* bytes, size_t width, bool json) {
    static const char HEX[] = "0123456789abcdef";
    if (json) out_char('"');
    out_text("0x");
    // Testing before the decrement lets the unsigned index reach 0 and stop there. The bytes 01 02
    // come out as 0x0201.
    for (size_t i = width; i-- > 0;) {
        out_char(HEX[bytes[i] >> 4]);
        out_char(HEX[bytes[i] & 15]);
    }
    if (json) out_char('"');
}

} // namespace

// Writes the bytes of a text as UTF-8, with CSV's doubled quotes.
void write_csv_text(const uint8_t* bytes, size_t length) {
    bool quoted = false, plain = true;
    for (size_t i = 0; i < length; ++i) {
        uint8_t b = bytes[i];
        if (b == ',' || b == '"' || b == '\r' || b == '\n') quoted = true;
        if (b >= 128) plain = false;
    }
    // An empty text is written "" so that a record of one empty column is
    // no blank line, which readers skip.
    if (length == 0) {
        out_text("\"\"");
        return;
    }
    if (output.terminal && holds_control_character({reinterpret_cast<const char*>(bytes), length})) {
        out_text(csv_field(visible_text(text_utf8(bytes, length))));
        return;
    }
    if (!quoted && plain) {
        out_bytes(reinterpret_cast<const char*>(bytes), length);
        return;
    }
    const Utf8Char* table = cp437_table();
    if (quoted) out_char('"');
    for (size_t i = 0; i < length; ++i) {
        if (bytes[i] == '"') out_char('"');
        out_bytes(table[bytes[i]].bytes, table[bytes[i]].length);
    }
    if (quoted) out_char('"');
}

namespace {

// A byte below 128 as it goes into a JSON string; 0 when it needs no escape.
const char* json_escape(uint8_t b) {
    static char unicode[8];
    switch (b) {
    case '"': return "\\\"";
    case '\\': return "\\\\";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    case '\b': return "\\b";
    case '\f': return "\\f";
    default: break;
    }
    if (b >= 0x20) return nullptr;
    static const char HEX[] = "0123456789abcdef";
    std::memcpy(unicode, "\\u00", 4);
    unicode[4] = HEX[b >> 4];
    unicode[5] = HEX[b & 15];
    unicode[6] = '\0';
    return unicode;
}

} // namespace

// Gathers bytes that need no change into a run and writes it before the next escaped or converted
// byte, which keeps the order. For ab"c, the quote at i = 2 finds run = 2 and writes ab from index
// 0, then the escape; c follows after the loop.
void write_json_text(const uint8_t* bytes, size_t length) {
    const Utf8Char* table = cp437_table();
    out_char('"');
    size_t run = 0; // bytes that go out as they are, not yet written
    for (size_t i = 0; i < length; ++i) {
        uint8_t b = bytes[i];
        const char* escape = b < 128 ? json_escape(b) : nullptr;
        if (b < 128 && escape == nullptr) {
            ++run;
            continue;
        }
        out_bytes(reinterpret_cast<const char*>(bytes + i - run), run);
        run = 0;
        if (escape)
            out_text(escape);
        else
            out_bytes(table[b].bytes, table[b].length);
    }
    out_bytes(reinterpret_cast<const char*>(bytes + length - run), run);
    out_char('"');
}

namespace {

bool is_control_byte(uint8_t b) { return (b > 0 && b < 0x20) || b == 0x7F; }

void write_value(const TableField& field, const uint8_t* record, bool json) {
    const uint8_t* bytes = record + field.offset;
    const size_t width = field.width;
    switch (field.typeByte & FIELD_TYPE_MASK) {
    case FIELD_NUMBER:
        if (width == NUMBER_WIDTH)
            write_double(bytes, json);
        else
            write_hex(bytes, width, json);
        return;
    case FIELD_LOGICAL: out_text(width > 0 && bytes[0] != 0 ? "true" : "false"); return;
    case FIELD_NUMBER2:
        if (width <= INTEGER_MAX_WIDTH)
            write_unsigned(bytes, width);
        else
            write_hex(bytes, width, json);
        return;
    default: break;
    }
    if (width == 1 && is_control_byte(bytes[0])) {
        write_unsigned(bytes, 1);
        return;
    }
    const size_t length = text_length(bytes, width);
    if (json)
        write_json_text(bytes, length);
    else
        write_csv_text(bytes, length);
}

} // namespace

void write_csv_value(const TableField& field, const uint8_t* record) { write_value(field, record, false); }
void write_json_value(const TableField& field, const uint8_t* record) { write_value(field, record, true); }

std::string csv_field(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string json_string(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        // Bytes from 128 up belong to UTF-8 sequences and pass unchanged. The cast matters where
        // char is signed: they would be negative and look like ASCII.
        const char* escape = static_cast<unsigned char>(c) < 128 ? json_escape(static_cast<uint8_t>(c)) : nullptr;
        if (escape)
            quoted += escape;
        else
            quoted += c;
    }
    return quoted + "\"";
}
