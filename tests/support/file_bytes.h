// Whole files read and written in one call, for tests that make input
// files and look at what a program wrote.
#ifndef KOVA_TESTS_FILE_BYTES_H
#define KOVA_TESTS_FILE_BYTES_H

#include <cstdint>
#include <string>
#include <vector>

// The file's bytes; empty when it is missing or cannot be read.
std::vector<uint8_t> read_file_bytes(const std::string& path);
// Replaces the file with `bytes`; throws std::runtime_error when it cannot.
void write_file_bytes(const std::string& path, const std::vector<uint8_t>& bytes);
bool file_exists(const std::string& path);
// Whether the file is there and holds exactly `bytes`.
bool file_holds(const std::string& path, const std::vector<uint8_t>& bytes);

#endif
