// The numbered message catalogue, the error count and the fatal stop.
#include "ptoz.h"
#include "ptoz_state.h"

#include "table/table.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The texts of the catalogue the converter prints: the engine error codes
// and its own message 76; every other slot is empty.
const char* messageText(int number) { return number == 76 ? "Error in LOAD" : table_error_text(number); }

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
