// Running the built kovadump in a scratch folder on fixture files, and
// reading its CSV and JSON back with Python's csv and json modules.
#ifndef KOVA_TESTS_KOVADUMP_HARNESS_H
#define KOVA_TESTS_KOVADUMP_HARNESS_H

#include "file_bytes.h"
#include "program_run.h"
#include "scratch_folder.h"
#include "table_fixture.h"

#include <cstdint>
#include <string>
#include <vector>

ProgramRun run_kovadump(const ScratchFolder& scratch, const std::vector<std::string>& args,
                        const std::string& input = "");

// True when python3 was found at configure time.
bool python_available();

// Reads `output` (a file in the scratch folder) with Python's csv module
// ("csv") or json module ("json", one object per line) and compares it
// with `expected`, a JSON array of records (objects, keys in column order).
// CSV cells are compared as the JSON value they stand for: strings as they
// are, numbers by value, true/false, null for "nan"/"inf".  Returns "" when
// they agree, else what differs.
std::string python_compare(const ScratchFolder& scratch, const std::string& format, const std::string& output,
                           const std::string& expected);

// Runs kovadump with `args`, keeps its standard output in the scratch
// folder and compares what Python reads from it with `expected`, as
// python_compare does.  `run` gets the run.
std::string export_read_back(const ScratchFolder& scratch, const std::vector<std::string>& args,
                             const std::string& format, const std::string& expected, ProgramRun& run);

// Access codes from letters ("AB" -> A and B).
uint16_t codes(const std::string& letters);

// A password file of the converter's layout ("#MARK", "U" 17, "P" 13, "READ"
// and "WRITE" of 2 bytes) holding one user, scrambled; with `security` not
// 0 it is under customized security with that value.
FixtureTable password_file(const std::string& user, const std::string& password, uint16_t read, uint16_t write,
                           uint16_t security = 0);

#endif
