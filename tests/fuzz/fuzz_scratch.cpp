/*
 * Gives the fuzz targets file helpers over one folder object, a function-local static shared by
 * the calls. Writes and reads open the name as given, relative to the current directory, so
 * fuzz_scratch_enter() has to come first; listing and clearing go by the folder's own path.
 */
#include "fuzz_scratch.h"
#include "scratch_folder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// Made at the first use; removed, and the directory before entered again,
// at the end of the process.
ScratchFolder& scratch() {
    static ScratchFolder folder;
    return folder;
}

} // namespace

void fuzz_scratch_enter() { scratch().enter(); }

void fuzz_scratch_write(const std::string& name, const uint8_t* data, size_t size) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // A failed open leaves the stream failed too, so this one test covers both it and the write.
    if (!out) {
        std::perror(name.c_str());
        std::abort();
    }
}

bool fuzz_scratch_read(const std::string& name, std::vector<uint8_t>* bytes) {
    std::ifstream in(name, std::ios::binary);
    if (!in) return false;
    // Replaces what the vector held; a missing file has returned before this and leaves it
    // untouched.
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

std::vector<std::string> fuzz_scratch_names() {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(scratch().path()))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void fuzz_scratch_clear() {
    for (const fs::directory_entry& e : fs::directory_iterator(scratch().path())) fs::remove_all(e.path());
}
