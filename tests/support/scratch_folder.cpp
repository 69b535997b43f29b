/*
 * Makes a uniquely named folder and deletes it with the object, first leaving it if enter() was
 * called and restoring the owner's rights.
 */
#include "scratch_folder.h"

#include <cstdlib>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// The longest temporary folder name the tests' deepest names still fit
// below within the 79 characters of a DOS name.
constexpr size_t kLongestTemporaryFolder = 40;

std::string temporaryFolder() {
    const std::string folder = fs::temp_directory_path().string();
    return folder.size() <= kLongestTemporaryFolder ? folder : "/tmp";
}

} // namespace

ScratchFolder::ScratchFolder() : ScratchFolder(temporaryFolder()) {}

ScratchFolder::ScratchFolder(const std::string& parent) {
    std::string templ = parent + "/kvXXXXXX";
    // mkdtemp replaces the six X in place, so `templ` then holds the real name.
    if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("cannot make a scratch folder in " + parent);
    path_ = templ;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ec;
    if (!previous_.empty()) fs::current_path(previous_, ec);
    // The top folder needs its rights before it can be listed. Below it, each folder gets them
    // before the iterator steps into it, because the descent happens on the increment.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(path_, ec); it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_directory(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

std::string ScratchFolder::file(const std::string& rel) const {
    return rel.empty() ? path_.string() : path_.string() + "/" + rel;
}

void ScratchFolder::enter() {
    // Kept from the first call only, so entering twice still returns to the original folder.
    if (previous_.empty()) previous_ = fs::current_path();
    fs::current_path(path_);
}
