// Variables of a context file or report template: counted texts and codes,
// values of every value type, form items and array elements.
#include "convicf_internal.h"
#include "older/number.h"

#include <cstring>

namespace {

enum : uint8_t {
    VALUE_NUMBER = 1,
    VALUE_TEXT = 4,
};

enum : uint8_t {
    KIND_SIMPLE = 0,
    KIND_FORM = 16,
    KIND_EXPRESSION = 32,
    KIND_ARRAY = 48,
};

enum : uint8_t {
    TAG_VARIABLE_CURRENT = 16,
    FORM_ITEM = 4,
    FORM_END = 0,
};

enum { OLD_HEADER_SIZE = 19, RECORD_SIZE = 32, OLD_ITEM_SIZE = 14, ITEM_SIZE = 22 };

// Reads the length word of a counted text or code and its bytes into the
// scratch buffer, followed by two spare zero bytes.  A length of 0 (nothing
// counted) is written out as it is.
bool read_counted(IcfConversion& conv, uint16_t& length) {
    if (!icf_read_word(conv, length)) return false;
    if (length == 0) {
        icf_write_word(conv, 0);
        return icf_ok(conv);
    }
    conv.scratch.assign(static_cast<size_t>(length) + 2, 0);
    return icf_read(conv, conv.scratch.data(), length);
}

bool convert_form_item(IcfConversion& conv) {
    uint8_t old[OLD_ITEM_SIZE];
    if (!icf_read(conv, old, sizeof old)) return false;
    uint8_t item[ITEM_SIZE] = {};
    std::memcpy(item + 0, old + 0, 2);
    std::memcpy(item + 14, old + 8, 2);
    std::memcpy(item + 20, old + 12, 2);
    icf_write_byte(conv, FORM_ITEM);
    icf_write(conv, item, sizeof item);
    return icf_copy_counted_text(conv) && icf_copy_counted_code(conv);
}

bool convert_form(IcfConversion& conv) {
    uint8_t tag;
    while (icf_read_byte(conv, tag)) {
        if (tag == FORM_END) {
            icf_write_byte(conv, FORM_END);
            return icf_ok(conv);
        }
        if (tag != FORM_ITEM) {
            icf_fail_load(conv);
            return false;
        }
        if (!convert_form_item(conv)) return false;
    }
    return false;
}

bool convert_array_element(IcfConversion& conv) {
    uint8_t type;
    if (!icf_read_byte(conv, type)) return false;
    uint8_t head[3] = {static_cast<uint8_t>(type & 0x0F), 100, 1};
    icf_write(conv, head, sizeof head);
    return icf_copy_counted_text(conv) && icf_convert_value(conv, type & 0x0F);
}

bool convert_array(IcfConversion& conv) {
    uint16_t a, b;
    if (!icf_read_word(conv, a) || !icf_read_word(conv, b) || !icf_skip(conv, 1)) return false;
    icf_write_word(conv, a);
    icf_write_word(conv, b);
    // b groups of a elements; every element takes bytes of the source, so
    // a short source ends the loop.
    uint64_t count = static_cast<uint64_t>(a) * b;
    for (uint64_t i = 0; i < count; ++i) {
        if (!convert_array_element(conv)) return false;
    }
    return icf_ok(conv);
}

bool convert_contents(IcfConversion& conv, uint8_t kind, int valueType) {
    switch (kind) {
    case KIND_SIMPLE: return icf_convert_value(conv, valueType);
    case KIND_FORM: return convert_form(conv);
    case KIND_EXPRESSION: return icf_copy_counted_code(conv);
    case KIND_ARRAY: return convert_array(conv);
    default: icf_fail_load(conv); return false;
    }
}

void write_variable_record(IcfConversion& conv, const uint8_t old[OLD_HEADER_SIZE]) {
    uint8_t record[RECORD_SIZE] = {};
    record[18] = 100;
    record[19] = old[18] & 0x0F;
    record[21] = 1;
    record[22] = old[9];
    // The name keeps at most 8 characters so that it stays terminated.
    size_t nameLength = strnlen(reinterpret_cast<const char*>(old), 8);
    std::memcpy(record + 23, old, nameLength);
    icf_write(conv, record, sizeof record);
}

} // namespace

bool icf_copy_counted_text(IcfConversion& conv) {
    uint16_t length;
    if (!read_counted(conv, length)) return false;
    if (length == 0) return true;
    // The text ends at its zero byte; one without a zero byte in its bytes
    // keeps them all, but for the last one when the count would overflow.
    size_t textLength = strnlen(reinterpret_cast<const char*>(conv.scratch.data()), length);
    if (textLength == 0xFFFF) textLength = 0xFFFE;
    conv.scratch[textLength] = 0;
    icf_write_word(conv, static_cast<uint16_t>(textLength + 1));
    icf_write(conv, conv.scratch.data(), textLength + 1);
    return icf_ok(conv);
}

bool icf_copy_counted_code(IcfConversion& conv) {
    uint16_t length;
    if (!read_counted(conv, length)) return false;
    if (length == 0) return true;
    // The walk converts the number constants in place and measures the code
    // to its final zero byte.  The first spare byte stands in for a final
    // zero the code's own bytes lack; a walk that needs the second one has
    // an operand running past the code.
    long walked = convert_expression(conv.scratch.data(), static_cast<size_t>(length) + 2);
    if (walked <= 0 || walked > static_cast<long>(length) + 1 || walked > 0xFFFF) {
        icf_fail_load(conv);
        return false;
    }
    icf_write_word(conv, static_cast<uint16_t>(walked));
    icf_write(conv, conv.scratch.data(), static_cast<size_t>(walked));
    return icf_ok(conv);
}

bool icf_convert_value(IcfConversion& conv, int valueType) {
    if (valueType == VALUE_TEXT) return icf_copy_counted_text(conv);
    if (valueType == VALUE_NUMBER) {
        uint8_t number[8];
        if (!icf_read(conv, number, sizeof number)) return false;
        convert_number(number, number);
        icf_write(conv, number, sizeof number);
        return icf_ok(conv);
    }
    uint8_t value[4] = {};
    if (!icf_read(conv, value, 2)) return false;
    icf_write(conv, value, sizeof value);
    return icf_ok(conv);
}

bool icf_convert_variable(IcfConversion& conv, bool formOnly) {
    uint8_t old[OLD_HEADER_SIZE];
    icf_write_byte(conv, TAG_VARIABLE_CURRENT);
    if (!icf_read(conv, old, sizeof old)) return false;
    write_variable_record(conv, old);
    uint8_t kind = old[9];
    if (formOnly && kind != KIND_FORM) {
        conv.wrongKind = true;
        icf_fail_load(conv, true);
        return false;
    }
    return convert_contents(conv, kind, old[18] & 0x0F) && icf_copy_counted_text(conv);
}
