// The private scratch folder of the fuzz targets: made once per process
// under the temporary folder, made the current directory (the converter
// writes its temporary file there), emptied after every input and removed
// at the end of the process.
#ifndef KOVA_TESTS_FUZZ_SCRATCH_H
#define KOVA_TESTS_FUZZ_SCRATCH_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Enters the folder (made at the first call).
void fuzz_scratch_enter();
// Writes a file of the folder.
void fuzz_scratch_write(const std::string& name, const uint8_t* data, size_t size);
// A file's bytes; false when it is missing.
bool fuzz_scratch_read(const std::string& name, std::vector<uint8_t>* bytes);
// Names of the files there, sorted.
std::vector<std::string> fuzz_scratch_names();
// Removes everything in it.
void fuzz_scratch_clear();

#endif
