// tools/configure.sh, which make runs before every build: a configure that
// failed is run again next time (no `make clean` needed), a folder
// configured for ninja is configured afresh when ninja is gone, and make
// test stops, naming the package, when the tests are left out.
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

struct Configured {
    int status;
    std::string output;
};

class Configure : public testing::Test {
protected:
    ScratchFolder scratch;
    std::string build = scratch.file("build");

    // tools/configure.sh BUILD [mode] in the source tree, with `env` before
    // it (CMAKE_FLAGS, PATH).
    Configured configure(const std::string& env, const std::string& mode = "") {
        const std::string log = scratch.file("log");
        std::string command = "cd '" KOVA_SOURCE_DIR "' && env " + env + " sh tools/configure.sh '" + build + "' " +
                              mode + " >'" + log + "' 2>&1";
        int status = std::system(command.c_str());
        std::ifstream in(log);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())};
    }
    bool has_build_system() const { return fs::exists(build + "/build.ninja") || fs::exists(build + "/Makefile"); }
    std::string cached(const std::string& key) const {
        std::ifstream in(build + "/CMakeCache.txt");
        for (std::string line; std::getline(in, line);)
            if (line.rfind(key + ":", 0) == 0) return line.substr(line.find('=') + 1);
        return "";
    }
};

const char* const QUICK = "CMAKE_FLAGS='-DKOVA_BUILD_BENCH=OFF'";

TEST_F(Configure, AFailedConfigureIsRunAgainNextTime) {
    Configured failed = configure("CMAKE_FLAGS='-DKOVA_BUILD_BENCH=OFF -DCMAKE_CXX_COMPILER=/nonexistent/c++'");
    EXPECT_NE(failed.status, 0);
    EXPECT_NE(failed.output.find("the next make configures it afresh"), std::string::npos) << failed.output;
    EXPECT_FALSE(fs::exists(build + "/CMakeCache.txt")); // nothing of it is kept

    Configured again = configure(QUICK);
    EXPECT_EQ(again.status, 0) << again.output;
    EXPECT_TRUE(has_build_system());
}

TEST_F(Configure, AFolderForNinjaIsConfiguredForMakeOnceNinjaIsGone) {
    if (std::system("command -v ninja >/dev/null 2>&1") != 0) GTEST_SKIP() << "ninja is not installed";
    ASSERT_EQ(configure(QUICK).status, 0);
    ASSERT_EQ(cached("CMAKE_GENERATOR"), "Ninja");

    // A PATH of every program of the machine but ninja.
    const std::string bin = scratch.file("bin");
    fs::create_directory(bin);
    for (const char* dir : {"/usr/local/bin", "/usr/bin", "/bin"}) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(dir, ec)) {
            std::string name = entry.path().filename().string();
            if (name.rfind("ninja", 0) == 0 || fs::exists(bin + "/" + name)) continue;
            fs::create_symlink(entry.path(), bin + "/" + name, ec);
        }
    }
    Configured again = configure("PATH='" + bin + "' " + QUICK);
    EXPECT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(cached("CMAKE_GENERATOR"), "Unix Makefiles");
    EXPECT_TRUE(fs::exists(build + "/Makefile"));
}

TEST_F(Configure, TestsLeftOutStopMakeTestNamingThePackage) {
    Configured r = configure("CMAKE_FLAGS='-DKOVA_BUILD_BENCH=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON'", "tests");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("GoogleTest not found: the tests are left out (Debian: apt-get install libgtest-dev)"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("The tests are left out: GoogleTest was not found."), std::string::npos) << r.output;
    // The programs still configure.
    EXPECT_TRUE(has_build_system());
}

} // namespace
