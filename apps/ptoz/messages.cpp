// The numbered message catalogue, the error count and the fatal stop.
#include "ptoz.h"
#include "ptoz_state.h"

#include "table/table.h"
#include "util/visible_text.h"

#include <cstdio>
#include <cstdlib>

// Reports numbered messages on standard error and holds the one state object whose error count
// decides the exit status of a normal run.
const char* const PTOZ_TEMPORARY = "ztmp_tmp.$$$";

// Built on the first call; the interrupt handler reaches the same object through it.
PtozState& ptoz_state() {
    static PtozState state;
    return state;
}

// Prints without counting: a failure that must show in the exit status also needs
// ptoz_count_error.
void print_message(int number, const char* name) {
    if (name != nullptr)
        std::fprintf(stderr, "%s: %s\n", table_error_text(number), shown_name(name).c_str());
    else
        std::fprintf(stderr, "%s\n", table_error_text(number));
}

std::string shown_name(const std::string& name) { return text_for_output(2, name); }

void ptoz_count_error() { ++ptoz_state().errorCount; }

int ptoz_error_count() { return ptoz_state().errorCount; }

// Ends with status 1 whatever the error count.
void ptoz_fatal(int message) {
    print_message(message);
    ptoz_close_tracked_files();
    std::exit(1);
}
