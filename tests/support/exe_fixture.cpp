#include "exe_fixture.h"

#include "util/bytes.h"

#include <cstring>

namespace {

// The program, at the image's start: its data segment, two paragraphs on
// (a relocated word), set, a line printed through DOS, and the end with
// status 0.
//   B8 02 00      mov ax, 0002
//   8E D8         mov ds, ax
//   B4 09         mov ah, 9
//   BA 00 00      mov dx, 0
//   CD 21         int 21h
//   B8 00 4C      mov ax, 4C00h
//   CD 21         int 21h
const uint8_t kCode[] = {0xB8, 0x02, 0x00, 0x8E, 0xD8, 0xB4, 0x09, 0xBA, 0x00,
                         0x00, 0xCD, 0x21, 0xB8, 0x00, 0x4C, 0xCD, 0x21};
const char kLine[] = "stack test\r\n$";

enum : size_t { HEADER_BYTES = 32, RELOCATION_AT = 28 };

} // namespace

std::vector<uint8_t> small_exe(uint16_t minimum) {
    // Image: the code padded to two paragraphs, the line; the stack lies in
    // the minimum allocation after it.
    std::vector<uint8_t> image(32 + sizeof kLine - 1, 0x90);
    std::memcpy(image.data(), kCode, sizeof kCode);
    std::memcpy(image.data() + 32, kLine, sizeof kLine - 1);

    std::vector<uint8_t> file(HEADER_BYTES + image.size(), 0);
    file[0] = 'M';
    file[1] = 'Z';
    const size_t size = HEADER_BYTES + image.size();
    put2(&file[EXE_LAST_PAGE_BYTES], static_cast<uint16_t>(size % 512));
    put2(&file[EXE_PAGES], static_cast<uint16_t>((size + 511) / 512));
    put2(&file[EXE_RELOCATIONS], 1);
    put2(&file[EXE_HEADER_PARAGRAPHS], HEADER_BYTES / 16);
    put2(&file[EXE_MINIMUM_ALLOCATION], minimum);
    put2(&file[EXE_MAXIMUM_ALLOCATION], 0xFFFF);
    put2(&file[EXE_INITIAL_SS], static_cast<uint16_t>((image.size() + 15) / 16));
    put2(&file[EXE_INITIAL_SP], 0x0100);
    put2(&file[EXE_CHECKSUM], 0);
    put2(&file[EXE_INITIAL_IP], 0);
    put2(&file[EXE_INITIAL_CS], 0);
    put2(&file[EXE_RELOCATION_TABLE], RELOCATION_AT);
    put2(&file[EXE_OVERLAY], 0);
    put2(&file[RELOCATION_AT], 1); // the segment word of the first instruction
    put2(&file[RELOCATION_AT + 2], 0);
    std::memcpy(file.data() + HEADER_BYTES, image.data(), image.size());
    return file;
}
