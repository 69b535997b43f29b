// Pieces shared by the context-file and report-template conversions: the
// two byte streams with their check sums, the failure state and the record
// converters.  All integers are little-endian.
//
// Older variable header (19 bytes, after the tag 1):
//
//   offset  size  value
//   0       9     name, zero-terminated
//   9       1     variable kind: 0 simple, 16 form, 32 expression, 48 array
//   10      8     not used
//   18      1     value type in bits 0-3
//
// Current variable record (32 bytes, after the tag 16):
//
//   offset  size  value
//   0       16    zero (places of the environment's references)
//   16      2     0
//   18      1     100
//   19      1     value type
//   20      1     0
//   21      1     1
//   22      1     variable kind
//   23      9     name, zero-terminated, zero-filled
//
// Older form item (14 bytes after its opening byte 4) -> current (22 bytes):
// bytes 0-1 -> 0-1, 8-9 -> 14-15, 12-13 -> 20-21, every other byte zero.
// A counted text and a counted code follow in both.
//
// Older array element: type byte (bits 0-3 the value type), counted text,
// value.  Current: value type, 100, 1, counted text, converted value.
//
// Values by value type: 1 an 8-byte older number -> an 8-byte double;
// 4 a counted text (word n, n bytes of a zero-terminated text; n = 0 no
// text); any other 2 bytes -> the same 2 bytes and two zero bytes.
#ifndef KOVA_PTOZ_CONVICF_INTERNAL_H
#define KOVA_PTOZ_CONVICF_INTERNAL_H

#include "table/table.h"

#include <cstddef>
#include <cstdint>
#include <vector>

enum { ICF_BUFFER_SIZE = 4096 };

// "Error in LOAD": the message of every inconsistent file.

// Why a conversion stopped.
enum IcfFailure : int {
    ICF_NONE = 0,
    ICF_LOAD,  // inconsistent contents or check sum: message 76, replaced
    ICF_SHORT, // the source ends inside a record: source left untouched
    ICF_READ,  // the source cannot be read: source left untouched
    ICF_WRITE, // the output cannot be written: source left untouched
};

struct IcfInput {
    int handle = -1;
    uint8_t buffer[ICF_BUFFER_SIZE];
    size_t position = 0;
    size_t length = 0;
    uint16_t sum = 0; // of every byte taken, wrapping at 16 bits
};

struct IcfOutput {
    int handle = -1;
    uint8_t buffer[ICF_BUFFER_SIZE];
    size_t length = 0;
    uint16_t sum = 0; // of every byte written, wrapping at 16 bits
};

struct IcfConversion {
    IcfInput in;
    IcfOutput out;
    int failure = ICF_NONE;
    bool report = false;          // a report template: every failure is
                                  // reported where it is found
    bool wrongKind = false;       // a template variable that is not a form
    bool byteWidths = true;       // sheet of tag 13 (widths as bytes), not 3
    std::vector<uint8_t> scratch; // a counted text or code, at most 65535 bytes
};

inline bool icf_ok(const IcfConversion& conv) { return conv.failure == ICF_NONE; }

// Marks the conversion failed with message 76.  The message is printed
// here when `printNow` is set or the file is a report template; the
// failure path prints it once more.
void icf_fail_load(IcfConversion& conv, bool printNow = false);

// Reading: false (and the failure set) when the source ends or a failure
// has already stopped the conversion.  Nothing is read after a failure.
bool icf_read(IcfConversion& conv, uint8_t* data, size_t count);
bool icf_read_byte(IcfConversion& conv, uint8_t& value);
bool icf_read_word(IcfConversion& conv, uint16_t& value);
bool icf_skip(IcfConversion& conv, size_t count);

// Writing is buffered; a failed write sets ICF_WRITE and later writes do
// nothing.
void icf_write(IcfConversion& conv, const uint8_t* data, size_t count);
void icf_write_byte(IcfConversion& conv, uint8_t value);
void icf_write_word(IcfConversion& conv, uint16_t value);
bool icf_flush(IcfConversion& conv);

// Record pieces: each reads its older form and writes its current form;
// false when the conversion has failed.
bool icf_copy_counted_text(IcfConversion& conv);
bool icf_copy_counted_code(IcfConversion& conv);
bool icf_convert_value(IcfConversion& conv, int valueType);
// A variable after its tag 1: writes the tag 16 and the converted record.
// `formOnly` refuses every kind but 16 (report templates).
bool icf_convert_variable(IcfConversion& conv, bool formOnly);
// A worksheet after its tag 3 or 13.
bool icf_convert_sheet(IcfConversion& conv, int tag);

// The body of a report template after its first byte 6.
bool convtpl(IcfConversion& conv);

#endif
