/*
 * Ties each target's name to its run function and its seed maker in one table, which the replay
 * test and the seed writer walk from start to end. Look-up by name searches the same table, and a
 * broken rule ends the process, so its caller never gets control back.
 */
#include "fuzz_targets.h"

#include <cstdio>
#include <cstdlib>

const std::vector<FuzzTarget>& fuzz_targets() {
    // Built on the first call and kept until the process ends, so pointers from fuzz_target_named
    // stay valid.
    static const std::vector<FuzzTarget> targets = {
        {"table", fuzz_table, fuzz_table_seeds},
        {"convert_table", fuzz_convert_table, fuzz_convert_table_seeds},
        {"convert_context", fuzz_convert_context, fuzz_convert_context_seeds},
        {"convert_template", fuzz_convert_template, fuzz_convert_template_seeds},
        {"keyboard", fuzz_keyboard, fuzz_keyboard_seeds},
        {"dictionary", fuzz_dictionary, fuzz_dictionary_seeds},
        {"definition_file", fuzz_definition_file, fuzz_definition_file_seeds},
        {"help_file", fuzz_help_file, fuzz_help_file_seeds},
    };
    return targets;
}

const FuzzTarget* fuzz_target_named(const std::string& name) {
    for (const FuzzTarget& t : fuzz_targets())
        if (name == t.name) return &t;
    return nullptr;
}

void fuzz_rule_broken(const char* rule) {
    std::fprintf(stderr, "fuzz target: rule broken: %s\n", rule);
    std::abort();
}
