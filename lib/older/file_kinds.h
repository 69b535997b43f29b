// The kinds of file of both generations, in bits 0-6 of a file's first
// byte (bit 7 of a table's is customized security, TABLE_CUSTOM_SECURITY).
// A current file's kind is its older form's plus KIND_OFFSET; the current
// tables' kinds are the TABLE_KIND_ values of table/table.h.
#ifndef KOVA_OLDER_FILE_KINDS_H
#define KOVA_OLDER_FILE_KINDS_H

enum : int {
    OLD_KIND_TABLE = 1,
    OLD_KIND_PASSWORD = 3,
    OLD_KIND_CONTEXT = 4,
    OLD_KIND_TEMPLATE = 6,
    KIND_CONTEXT = 20,
    KIND_TEMPLATE = 22,
    FILE_KIND_MASK = 0x7F,
    KIND_OFFSET = 16,
};

// A report template of either generation ends in its tag 0, this layout
// block, one more byte and the check sum.
enum : int { TEMPLATE_LAYOUT_SIZE = 1449 };

#endif
