// The fuzz targets: one per kind of outside input the programs read.  Each
// takes the bytes of one input, works on them in the private scratch
// folder and leaves it empty again.  A target that finds the code breaking
// a rule it checks (data lost, a converted file the engine refuses) aborts.
#ifndef KOVA_TESTS_FUZZ_TARGETS_H
#define KOVA_TESTS_FUZZ_TARGETS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using FuzzBytes = std::vector<uint8_t>;

struct FuzzTarget {
    const char* name;
    bool (*run)(const uint8_t* data, size_t size);
    std::vector<FuzzBytes> (*seeds)(); // small valid inputs, made by the fixture writers
};

// Every target, in a fixed order.
const std::vector<FuzzTarget>& fuzz_targets();
// The target of that name, or null.
const FuzzTarget* fuzz_target_named(const std::string& name);

// A data table of any kind: opened, read record by record and field by
// field, then changed, appended to and packed.
bool fuzz_table(const uint8_t* data, size_t size);
std::vector<FuzzBytes> fuzz_table_seeds();

// The converter on an older data table or password file, an older context
// file and an older report template.
bool fuzz_convert_table(const uint8_t* data, size_t size);
std::vector<FuzzBytes> fuzz_convert_table_seeds();
bool fuzz_convert_context(const uint8_t* data, size_t size);
std::vector<FuzzBytes> fuzz_convert_context_seeds();
bool fuzz_convert_template(const uint8_t* data, size_t size);
std::vector<FuzzBytes> fuzz_convert_template_seeds();

// The keyboard byte stream: terminal sequences, UTF-8 and mouse reports
// through the host parser, the console and the key matcher.
bool fuzz_keyboard(const uint8_t* data, size_t size);
std::vector<FuzzBytes> fuzz_keyboard_seeds();

// The dictionary program: a dictionary file loaded at start-up and saved at
// Quit, a definition file merged by Files, Read, and a help file read and
// shown by the help viewer.
bool fuzz_dictionary(const uint8_t* data, size_t size);
std::vector<FuzzBytes> fuzz_dictionary_seeds();
bool fuzz_definition_file(const uint8_t* data, size_t size);
std::vector<FuzzBytes> fuzz_definition_file_seeds();
bool fuzz_help_file(const uint8_t* data, size_t size);
std::vector<FuzzBytes> fuzz_help_file_seeds();

// Stops the process when a target finds a rule broken: the fuzzer keeps the
// input, a replay test fails.
[[noreturn]] void fuzz_rule_broken(const char* rule);

#endif
