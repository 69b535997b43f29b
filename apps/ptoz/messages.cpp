// The numbered message catalogue, the error count and the fatal stop.
#include "ptoz.h"
#include "ptoz_state.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The texts of the catalogue the converter prints (its own and the engine
// error codes); every other slot is empty.
const char* messageText(int number) {
    switch (number) {
    case 3: return "Undefined name";
    case 9: return "Disk read error";
    case 10: return "Disk write error";
    case 27: return "Table is full";
    case 38: return "Insufficient room in memory";
    case 46: return "Cannot open file";
    case 48: return "Incorrect file type";
    case 49: return "No current record";
    case 56: return "Unrecognized type";
    case 65: return "Access denied";
    case 76: return "Error in LOAD";
    case 77: return "Cannot write to a virtual field";
    default: return "";
    }
}

} // namespace

const char* const PTOZ_TEMPORARY = "ztmp_tmp.$$$";

PtozState& ptoz_state() {
    static PtozState state;
    return state;
}

void print_message(int number, const char* name) {
    if (name != nullptr)
        std::fprintf(stderr, "%s: %s\n", messageText(number), name);
    else
        std::fprintf(stderr, "%s\n", messageText(number));
}

void ptoz_count_error() { ++ptoz_state().errorCount; }

int ptoz_error_count() { return ptoz_state().errorCount; }

void ptoz_fatal(int message) {
    print_message(message);
    ptoz_close_tracked_files();
    std::exit(1);
}
