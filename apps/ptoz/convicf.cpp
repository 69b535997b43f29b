// Conversion of older context files (kind 4) into current ones (kind 20);
// report templates (kind 6) branch off to convtpl after their first byte.
//
// Framing of both generations: the file kind byte, records each opened by a
// tag byte, the tag 0 and a check sum word: the 16-bit sum of every byte
// before it.
//
//   older tag  older payload                   current record
//   1          variable                        16, variable record, contents
//   2          settings: 350 bytes             10, the word 796, 796 bytes
//   10         settings: word n, n bytes       10, the word 796, 796 bytes
//   3, 13      worksheet                       13, sheet block
//   0          end                             0, check sum
//
// The conversion streams: each record is read, converted and written before
// the next one is read.  An inconsistent record or check sum ends it with
// message 76, the output is closed and still replaces the source, which
// survives as its backup.  A source that ends inside a record, or a source
// or output that cannot be read or written, leaves the source as it was and
// the output is deleted.
#include "convicf.h"
#include "convicf_internal.h"
#include "older/file_kinds.h"
#include "ptoz.h"
#include "settings_table.h"

#include "platform/dos_file.h"
#include "util/file_name.h"

#include <algorithm>
#include <memory>
#include <new>

namespace {

enum : uint8_t {
    TAG_END = 0,
    TAG_VARIABLE = 1,
    TAG_SETTINGS_SHORT = 2,
    TAG_SHEET_OLD = 3,
    TAG_SETTINGS = 10,
    TAG_SHEET = 13,
};

enum { OLD_SETTINGS_SIZE = 350 };

// The older block's bytes over the defaults of the settings table.
bool convert_settings(IcfConversion& conv, uint8_t tag) {
    uint16_t length = OLD_SETTINGS_SIZE;
    if (tag == TAG_SETTINGS && !icf_read_word(conv, length)) return false;
    uint8_t block[SETTINGS_BLOCK_SIZE];
    settings_default_block(block);
    const size_t kept = std::min<size_t>(length, sizeof block);
    if (!icf_read(conv, block, kept) || !icf_skip(conv, length - kept)) return false;
    icf_write_byte(conv, TAG_SETTINGS);
    icf_write_word(conv, SETTINGS_BLOCK_SIZE);
    icf_write(conv, block, sizeof block);
    return icf_ok(conv);
}

// The stored check sum against the sum of every byte read before it.
bool check_sum_matches(IcfConversion& conv) {
    const uint16_t noted = conv.in.sum;
    uint16_t stored;
    if (!icf_read_word(conv, stored)) return false;
    if (stored != noted) {
        icf_fail_load(conv, true);
        return false;
    }
    return true;
}

bool convert_record(IcfConversion& conv, uint8_t tag) {
    switch (tag) {
    case TAG_VARIABLE: return icf_convert_variable(conv, false);
    case TAG_SETTINGS_SHORT:
    case TAG_SETTINGS: return convert_settings(conv, tag);
    case TAG_SHEET_OLD:
    case TAG_SHEET: return icf_convert_sheet(conv, tag);
    default: icf_fail_load(conv); return false;
    }
}

// Records up to the tag 0 and the check sum.
void convert_context(IcfConversion& conv) {
    icf_write_byte(conv, KIND_CONTEXT);
    uint8_t tag;
    while (icf_read_byte(conv, tag) && tag != TAG_END) {
        if (!convert_record(conv, tag)) return;
    }
    if (icf_ok(conv)) check_sum_matches(conv);
}

void convert_file(IcfConversion& conv) {
    uint8_t kind;
    if (!icf_read_byte(conv, kind)) return;
    if (kind == OLD_KIND_TEMPLATE) {
        conv.report = true;
        if (convtpl(conv)) check_sum_matches(conv);
        return;
    }
    convert_context(conv);
}

void close_file(int& handle) {
    if (handle >= 0) {
        ptoz_untrack_file(handle);
        dos_close(handle);
        handle = -1;
    }
}

// Writes what is left in the buffer and closes the output: false when any
// of it did not reach the file.
bool close_output(IcfConversion& conv) {
    bool written = icf_flush(conv) && dos_commit(conv.out.handle) == 0;
    ptoz_untrack_file(conv.out.handle);
    if (dos_close(conv.out.handle) != 0) written = false;
    conv.out.handle = -1;
    if (!written) conv.failure = ICF_WRITE;
    return written;
}

// Nothing is replaced: the source stays as it was and the output goes.
int abandon(IcfConversion& conv, const char* source, const char* temporary) {
    close_file(conv.in.handle);
    close_file(conv.out.handle);
    dos_delete(temporary);
    switch (conv.failure) {
    case ICF_READ: print_message(TE_READ, source); break;
    case ICF_WRITE: print_message(TE_WRITE, temporary); break;
    default: print_message(TE_ERROR_IN_LOAD); break;
    }
    return -1;
}

int finish(IcfConversion& conv, const char* source, const char* temporary) {
    if (conv.failure != ICF_NONE && conv.failure != ICF_LOAD) return abandon(conv, source, temporary);
    const bool failed = conv.failure == ICF_LOAD;
    if (failed) print_message(TE_ERROR_IN_LOAD);
    // A context file gets its end in every case; a template only when it
    // was converted whole.
    if (!(failed && conv.report)) {
        if (!conv.report) icf_write_byte(conv, TAG_END);
        icf_write_word(conv, conv.out.sum);
    }
    if (!close_output(conv)) return abandon(conv, source, temporary);
    close_file(conv.in.handle);
    int replaced = replace_source(source);
    return failed || replaced != 0 ? -1 : 0;
}

void run_conversion(IcfConversion& conv, const char* temporary) {
    try {
        convert_file(conv);
    } catch (const std::bad_alloc&) {
        close_file(conv.in.handle);
        close_file(conv.out.handle);
        dos_delete(temporary);
        ptoz_fatal(TE_NO_MEMORY);
    }
}

// The first byte, read again right before the conversion starts, still
// gives the kind the driver found: a file the run has already converted
// (or that changed meanwhile) is not converted again, which would replace
// the backup of its older form.  A byte that cannot be read is left to the
// conversion to report.  The handle is left at the start of the file.
bool kindStill(int handle, int kind) {
    uint8_t first = 0;
    const bool other = dos_read(handle, &first, 1) == 1 && (first & FILE_KIND_MASK) != kind;
    return dos_seek(handle, 0, DOS_SEEK_SET) == 0 && !other;
}

} // namespace

int convicf(const char* name, int kind) {
    char source[FILE_NAME_MAX + 1];
    build_file_name(source, FILE_NAME_DEFAULT_EXTENSION, name, "icf");
    std::unique_ptr<IcfConversion> conv(new (std::nothrow) IcfConversion);
    if (!conv) ptoz_fatal(TE_NO_MEMORY);
    conv->in.handle = dos_open(source, DOS_READ);
    if (conv->in.handle < 0) ptoz_fatal(TE_CANNOT_OPEN);
    ptoz_track_file(conv->in.handle);
    if (!kindStill(conv->in.handle, kind)) {
        close_file(conv->in.handle);
        print_message(TE_CANNOT_OPEN, source);
        return -1;
    }
    conv->out.handle = ptoz_create_temporary(source);
    const char* temporary = ptoz_temporary();
    if (conv->out.handle < 0) {
        close_file(conv->in.handle);
        ptoz_fatal(TE_CANNOT_OPEN);
    }
    ptoz_track_file(conv->out.handle);
    // The converted file takes the source's place with its permissions.
    dos_copy_permissions(conv->in.handle, conv->out.handle);

    run_conversion(*conv, temporary);
    return finish(*conv, source, temporary);
}
