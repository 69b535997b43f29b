// stkfix: raises the minimum allocation of a DOS EXE header, giving the
// program a larger stack.
//
// EXE header words used (little-endian, 28 bytes read and written whole):
//   offset 0, 2 bytes: the signature "MZ" (or "ZM")
//   offset 10, 2 bytes: minimum extra paragraphs beyond the load image
#include "platform/dos_file.h"
#include "util/bytes.h"
#include "util/file_name.h"
#include "util/program_options.h"
#include "util/visible_text.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

enum {
    EXE_HEADER_SIZE = 28,
    MIN_ALLOC_OFFSET = 10,
    DEFAULT_SIZE = 2048,
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return -1;
}

// The size option's number: hexadecimal, every letter or digit taken as a
// digit without a check against the base, wrapping in 16 bits, then
// extended to 32 bits with its sign.
int32_t parseSize(const char* text) {
    while (isBlank(*text)) ++text;
    bool negative = false;
    if (*text == '-') {
        negative = true;
        ++text;
    }
    uint16_t value = 0;
    for (int d; (d = digitValue(*text)) >= 0; ++text) value = static_cast<uint16_t>(value * 16 + d);
    if (negative) value = static_cast<uint16_t>(-value);
    return static_cast<int16_t>(value);
}

const char* const USAGE = "Usage: stkfix [-msize] file\n"
                          "Raises the minimum allocation in the header of a DOS executable (MZ) file by\n"
                          "size bytes, giving the program a larger stack.  The file gets the extension\n"
                          ".exe when it has none.  Prints the old and the new size in paragraphs.\n"
                          "\n"
                          "  -msize     bytes to add, hexadecimal (default 800, that is 2048)\n"
                          "  --help     show this help and exit\n"
                          "  --version  show the version and exit\n";

// A name from the command line as the messages show it: on a terminal with
// its control characters shown visibly.
std::string shown(const char* name) { return text_for_output(1, name); }

int trouble(const char* name, int handle) {
    std::printf("### Trouble reading or writing file %s\n", shown(name).c_str());
    if (handle >= 0) dos_close(handle);
    return 1;
}

// A DOS executable begins with "MZ" (or "ZM", which DOS also loads); any
// other file has no header to patch and is left alone.
bool isExecutable(const uint8_t* header) {
    return (header[0] == 'M' && header[1] == 'Z') || (header[0] == 'Z' && header[1] == 'M');
}

int patchHeader(const char* name, int32_t size) {
    int handle = dos_open(name, DOS_READWRITE);
    if (handle < 0) return trouble(name, handle);
    uint8_t header[EXE_HEADER_SIZE];
    if (dos_seek(handle, 0, DOS_SEEK_SET) != 0 || dos_read(handle, header, sizeof header) != EXE_HEADER_SIZE)
        return trouble(name, handle);
    if (!isExecutable(header)) return trouble(name, handle);
    int16_t oldValue = static_cast<int16_t>(get2(header + MIN_ALLOC_OFFSET));
    std::printf("old size in paragraphs %x\n", static_cast<unsigned>(static_cast<uint16_t>(oldValue)));
    uint16_t newValue = static_cast<uint16_t>(oldValue + size / 16);
    std::printf("new size in paragraphs %x\n", static_cast<unsigned>(newValue));
    put2(header + MIN_ALLOC_OFFSET, newValue);
    if (dos_seek(handle, 0, DOS_SEEK_SET) != 0 || dos_write(handle, header, sizeof header) != EXE_HEADER_SIZE)
        return trouble(name, handle);
    if (dos_close(handle) != 0) return trouble(name, -1);
    return 0;
}

int run(int argc, char** argv) {
    int answered = answer_program_option(argc, argv, "stkfix", USAGE);
    if (answered >= 0) return answered;
    if (argc < 2) {
        std::printf("### usage: stkfix [-msize] file\n");
        return 1;
    }
    int32_t size = DEFAULT_SIZE;
    const char* file = nullptr;
    for (int i = 1; i < argc; ++i) {
        file = argv[i];
        if (argv[i][0] != '-') continue;
        char letter = argv[i][1];
        if (letter != 'm' && letter != 'M') {
            std::printf("### Don't understand %s \n", shown(argv[i]).c_str());
            return 1;
        }
        if (argv[i][2] != '\0') size = parseSize(argv[i] + 2);
    }
    // The name builder cuts names to 8.3: a longer host name, cut, would
    // stand for another file, which must not be patched in its place.
    char name[FILE_NAME_MAX + 1];
    int status = 1;
    if (!file_name_kept_whole(file)) {
        std::printf("### Trouble reading or writing file %s\n", shown(file).c_str());
    } else {
        build_file_name(name, FILE_NAME_DEFAULT_EXTENSION, file, "exe");
        status = patchHeader(name, size);
    }
    return status;
}

} // namespace

// The sizes and the troubles go to standard output; one that could not be
// written ends the run with status 1 (the file is patched all the same).
int main(int argc, char** argv) { return finish_output("stkfix", run(argc, argv)); }
