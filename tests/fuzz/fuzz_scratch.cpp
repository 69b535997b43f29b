#include "fuzz_scratch.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

namespace {

struct ScratchState {
    std::string folder;
    std::string previous; // the directory before, entered again at exit
};

ScratchState g_scratch;

void remove_scratch() {
    if (g_scratch.folder.empty()) return;
    std::error_code ec;
    fs::current_path(g_scratch.previous, ec);
    fs::remove_all(g_scratch.folder, ec);
    g_scratch.folder.clear();
}

} // namespace

void fuzz_scratch_enter() {
    if (g_scratch.folder.empty()) {
        std::error_code ec;
        std::string templ = (fs::temp_directory_path(ec) / "kova_fuzz_XXXXXX").string();
        if (ec || mkdtemp(templ.data()) == nullptr) {
            std::perror("fuzz scratch folder");
            std::abort();
        }
        g_scratch.folder = templ;
        g_scratch.previous = fs::current_path().string();
        std::atexit(remove_scratch);
    }
    fs::current_path(g_scratch.folder);
}

void fuzz_scratch_write(const std::string& name, const uint8_t* data, size_t size) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) {
        std::perror(name.c_str());
        std::abort();
    }
}

bool fuzz_scratch_read(const std::string& name, std::vector<uint8_t>* bytes) {
    std::ifstream in(name, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

std::vector<std::string> fuzz_scratch_names() {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(g_scratch.folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void fuzz_scratch_clear() {
    for (const fs::directory_entry& e : fs::directory_iterator(g_scratch.folder)) fs::remove_all(e.path());
}
