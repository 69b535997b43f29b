// A fresh folder for one test, removed with everything in it at the end.
// Rights a test took away from the folders in it are given back first.
#ifndef KOVA_TESTS_SCRATCH_FOLDER_H
#define KOVA_TESTS_SCRATCH_FOLDER_H

#include <filesystem>
#include <string>

class ScratchFolder {
public:
    // Made in the temporary folder (TMPDIR, else /tmp), or in `parent`
    // (another file system, say), under a short name: DOS-style names are
    // cut at 79 characters, so a TMPDIR too long to leave the tests' names
    // room gives way to /tmp.  Throws std::runtime_error when the folder
    // cannot be made.
    ScratchFolder();
    explicit ScratchFolder(const std::string& parent);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Name of `rel` inside the folder; the folder itself when `rel` is empty.
    std::string file(const std::string& rel = "") const;

    // Makes the folder the working directory; the previous one comes back
    // when the folder is removed.
    void enter();

private:
    std::filesystem::path path_;
    std::filesystem::path previous_; // empty when never entered
};

#endif
