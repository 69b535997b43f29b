// Conversion of older report templates (kind 6) into current ones (kind 22).
//
//   part          older                         current
//   first byte    6                             22
//   body          variables of the form kind,   variables, each opened by 16
//                 each opened by 1
//   end of body   0                             0
//   layout block  1449 bytes                    the same bytes
//   last byte     one byte                      the same byte
//   check sum     word                          word
//
// Every failure prints message 76 where it is found; a variable of another
// kind prints it once more as the template is given up.
#include "convicf_internal.h"
#include "older/file_kinds.h"
#include "ptoz.h"

namespace {

enum : uint8_t { TAG_END = 0, TAG_VARIABLE = 1 };

bool copy_layout(IcfConversion& conv) {
    uint8_t layout[TEMPLATE_LAYOUT_SIZE + 1]; // the block and the last byte
    if (!icf_read(conv, layout, sizeof layout)) return false;
    icf_write(conv, layout, sizeof layout);
    return icf_ok(conv);
}

} // namespace

bool convtpl(IcfConversion& conv) {
    icf_write_byte(conv, KIND_TEMPLATE);
    uint8_t tag;
    while (icf_read_byte(conv, tag) && tag != TAG_END) {
        if (tag != TAG_VARIABLE) {
            icf_fail_load(conv);
            return false;
        }
        if (!icf_convert_variable(conv, true)) {
            if (conv.wrongKind) print_message(TE_ERROR_IN_LOAD);
            return false;
        }
    }
    if (!icf_ok(conv)) return false;
    icf_write_byte(conv, TAG_END);
    return copy_layout(conv);
}
