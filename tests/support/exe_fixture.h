// A small but complete DOS executable, laid out as the EXE format has it,
// for the tests of the stack-size patcher: every header field set, a
// relocation table, and a program image that prints a line and ends.
#ifndef KOVA_TESTS_EXE_FIXTURE_H
#define KOVA_TESTS_EXE_FIXTURE_H

#include <cstdint>
#include <vector>

// EXE header fields (16-bit words, low byte first).
enum : unsigned {
    EXE_LAST_PAGE_BYTES = 2, // bytes used in the last 512-byte page, 0: all
    EXE_PAGES = 4,           // 512-byte pages of the file, header included
    EXE_RELOCATIONS = 6,
    EXE_HEADER_PARAGRAPHS = 8,
    EXE_MINIMUM_ALLOCATION = 10, // paragraphs needed beyond the image
    EXE_MAXIMUM_ALLOCATION = 12,
    EXE_INITIAL_SS = 14,
    EXE_INITIAL_SP = 16,
    EXE_CHECKSUM = 18,
    EXE_INITIAL_IP = 20,
    EXE_INITIAL_CS = 22,
    EXE_RELOCATION_TABLE = 24,
    EXE_OVERLAY = 26,
};

// The file's bytes, with `minimum` paragraphs of minimum allocation.
std::vector<uint8_t> small_exe(uint16_t minimum);

#endif
