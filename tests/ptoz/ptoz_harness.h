// Running the built converter in a scratch directory, and small file
// helpers for its tests.
#ifndef KOVA_TESTS_PTOZ_HARNESS_H
#define KOVA_TESTS_PTOZ_HARNESS_H

#include "file_bytes.h"
#include "program_run.h"
#include "scratch_folder.h"
#include "util/bytes.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using RunResult = ProgramRun;

// Runs the converter with `args` in directory `dir`.
RunResult run_ptoz(const std::filesystem::path& dir, const std::vector<std::string>& args);

// Names of the files in `dir`, sorted.
std::vector<std::string> directory_names(const std::filesystem::path& dir);

// The descriptor area of a current-format table, unscrambled.
std::vector<uint8_t> plain_descriptor_area(const std::vector<uint8_t>& file);

#include "old_fixture.h"

// A small valid older table: a deletion mark, a text and a number field,
// two records.
OldFixtureTable sample_table(const std::string& tableName = "SAMPLE");

// Converted file of kind 17 or 19 at `path`: its kind byte, 0 when missing.
int kind_byte_of(const std::string& path);

#endif
