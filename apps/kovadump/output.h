// Standard output through one large buffer (a record costs no system call
// and no allocation), checked to the end, and the messages on standard
// error, each "kovadump: what".
#ifndef KOVA_KOVADUMP_OUTPUT_H
#define KOVA_KOVADUMP_OUTPUT_H

#include <cstddef>
#include <cstring>
#include <string>

enum : size_t { OUTPUT_BUFFER_SIZE = 1 << 16 };

struct OutputState {
    char buffer[OUTPUT_BUFFER_SIZE];
    size_t used = 0;
    bool failed = false;   // a write to standard output failed
    bool terminal = false; // standard output is a terminal: texts from files are shown visibly
};
extern OutputState output;

// Writes the buffer out; false once any write has failed.
bool out_flush();

inline void out_char(char c) {
    if (output.used == OUTPUT_BUFFER_SIZE) out_flush();
    output.buffer[output.used++] = c;
}

inline void out_bytes(const char* bytes, size_t count) {
    if (count > OUTPUT_BUFFER_SIZE - output.used) {
        out_flush();
        if (count > OUTPUT_BUFFER_SIZE) {
            for (size_t i = 0; i < count; ++i) out_char(bytes[i]);
            return;
        }
    }
    std::memcpy(output.buffer + output.used, bytes, count);
    output.used += count;
}

inline void out_text(const char* text) { out_bytes(text, std::strlen(text)); }
inline void out_text(const std::string& text) { out_bytes(text.data(), text.size()); }

// Text from a file or the command line as standard output gets it: on a
// terminal with its control characters shown visibly (visible_text), which
// would otherwise drive the terminal; to a file or a pipe exactly.
std::string shown(const std::string& text);

// Looks once whether standard output is a terminal.
void out_start();

// Flushes standard output; the status to end with: `status`, or 1 (after
// a message) when anything written to it was lost.
int out_finish(int status);

// "kovadump: what" on standard error, after what standard output holds.
void complain(const std::string& what);
// "kovadump: file: what".
void complain_about(const char* file, const std::string& what);

#endif
