// The two byte streams of a conversion: buffered reading of the source and
// writing of the output, each keeping its 16-bit check sum.
#include "convicf_internal.h"
#include "ptoz.h"

#include "platform/dos_file.h"
#include "util/bytes.h"

#include <algorithm>
#include <cstring>

namespace {

// Refills the input buffer: false at the end of the file or on an error.
bool refill(IcfConversion& conv) {
    IcfInput& in = conv.in;
    long got = dos_read(in.handle, in.buffer, sizeof in.buffer);
    if (got <= 0) {
        // icf_read refills only while it still needs bytes, so a read of 0 bytes means the source
        // stopped too early, while a negative result is a read error.
        conv.failure = got < 0 ? ICF_READ : ICF_SHORT;
        return false;
    }
    in.position = 0;
    in.length = static_cast<size_t>(got);
    return true;
}

// The cast drops the carry at every step: 0xFFF0 plus a byte of 0x20 gives 0x0010.
uint16_t add_sum(uint16_t sum, const uint8_t* data, size_t count) {
    for (size_t i = 0; i < count; ++i) sum = static_cast<uint16_t>(sum + data[i]);
    return sum;
}

} // namespace

void icf_fail_load(IcfConversion& conv, bool printNow) {
    if (printNow || conv.report) print_message(TE_ERROR_IN_LOAD);
    // The first failure stays. Turning ICF_SHORT, ICF_READ or ICF_WRITE into ICF_LOAD would make
    // finish replace a source that must stay untouched.
    if (conv.failure == ICF_NONE) conv.failure = ICF_LOAD;
}

bool icf_read(IcfConversion& conv, uint8_t* data, size_t count) {
    IcfInput& in = conv.in;
    while (count > 0) {
        if (!icf_ok(conv)) return false;
        if (in.position == in.length && !refill(conv)) return false;
        // A request may span refills: with 4 bytes left, a read of 10 takes 4, refills and takes
        // 6. A failure in between leaves the data partly filled.
        size_t part = std::min(count, in.length - in.position);
        const uint8_t* from = in.buffer + in.position;
        // Skipped bytes, which come with null data, count in the sum as well.
        in.sum = add_sum(in.sum, from, part);
        if (data) {
            std::memcpy(data, from, part);
            data += part;
        }
        in.position += part;
        count -= part;
    }
    return icf_ok(conv);
}

bool icf_read_byte(IcfConversion& conv, uint8_t& value) { return icf_read(conv, &value, 1); }

bool icf_read_word(IcfConversion& conv, uint16_t& value) {
    uint8_t bytes[2];
    if (!icf_read(conv, bytes, 2)) return false;
    value = static_cast<uint16_t>(get2(bytes));
    return true;
}

bool icf_skip(IcfConversion& conv, size_t count) { return icf_read(conv, nullptr, count); }

bool icf_flush(IcfConversion& conv) {
    IcfOutput& out = conv.out;
    // Only ICF_WRITE stops the output. After ICF_LOAD the buffer must still go out, because finish
    // keeps what was converted so far.
    if (out.length > 0 && conv.failure != ICF_WRITE) {
        long put = dos_write(out.handle, out.buffer, out.length);
        if (put != static_cast<long>(out.length)) conv.failure = ICF_WRITE;
    }
    out.length = 0;
    return conv.failure != ICF_WRITE;
}

void icf_write(IcfConversion& conv, const uint8_t* data, size_t count) {
    IcfOutput& out = conv.out;
    while (count > 0 && conv.failure != ICF_WRITE) {
        // A full buffer waits for the next byte before it is written, so the last block reaches
        // the file only through the icf_flush in close_output.
        if (out.length == sizeof out.buffer && !icf_flush(conv)) return;
        size_t part = std::min(count, sizeof out.buffer - out.length);
        std::memcpy(out.buffer + out.length, data, part);
        out.sum = add_sum(out.sum, data, part);
        data += part;
        out.length += part;
        count -= part;
    }
}

void icf_write_byte(IcfConversion& conv, uint8_t value) { icf_write(conv, &value, 1); }

void icf_write_word(IcfConversion& conv, uint16_t value) {
    // Low byte first: 796 (0x031C) goes out as 0x1C, 0x03.
    uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    icf_write(conv, bytes, 2);
}
