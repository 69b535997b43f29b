// stkfix run on EXE headers in a scratch directory.
#include "exe_fixture.h"
#include "file_bytes.h"
#include "program_run.h"
#include "scratch_folder.h"
#include "util/bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Both streams are joined, so the cases fix the text of a message but not the stream that carries
// it.
struct RunResult {
    int status = -1;
    std::string out; // standard output, then anything on standard error
};

// The program runs with dir as its working directory, which lets the cases pass bare names such as
// "prog".
RunResult runStkfix(const fs::path& dir, const std::vector<std::string>& args) {
    ProgramRun run = run_program(STKFIX_PROGRAM, args, dir.string());
    return RunResult{run.status, run.out + run.err};
}

// An EXE header (and a little of the image) with the given minimum
// allocation; the other bytes are distinct so a change to them shows.
Bytes exeWithMinimum(uint16_t minimum, size_t size = 64, const char* signature = "MZ") {
    // The size must be at least 12, because bytes 10 and 11 are always written. They hold the
    // minimum low byte first: 0x0108 is stored as 08 01. The filler runs from 0x30 to 0x6F for 64
    // bytes, so it does not repeat.
    Bytes b(size);
    for (size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>(0x30 + i);
    b[0] = static_cast<uint8_t>(signature[0]);
    b[1] = static_cast<uint8_t>(signature[1]);
    b[10] = static_cast<uint8_t>(minimum);
    b[11] = static_cast<uint8_t>(minimum >> 8);
    return b;
}

// before and after count paragraphs of 16 bytes, and the program prints them in hexadecimal
// without leading zeros.
struct PatchCase {
    const char* what;
    std::vector<std::string> args;
    uint16_t before;
    const char* out;
    uint16_t after;
    const char* signature = "MZ";
};

TEST(Stkfix, PatchesTheMinimumAllocation) {
    // The option's size is hexadecimal bytes, added as whole paragraphs. -m1000 is 4096 bytes or
    // 0x100 paragraphs, so 8 becomes 0x108; the default of 2048 bytes adds 0x80. As a signed
    // 16-bit number 8000 is -32768 bytes, or -0x800 paragraphs: 0x900 drops to 0x100, and 8 wraps
    // round to 0xF808. The digit g counts as 16, just one paragraph, while f is 15 bytes and adds
    // none.
    const PatchCase cases[] = {
        {"default 2048 bytes, extension added",
         {"prog"},
         8,
         "old size in paragraphs 8\nnew size in paragraphs 88\n",
         0x88},
        {"-m1000 adds 4096 bytes",
         {"-m1000", "prog.exe"},
         8,
         "old size in paragraphs 8\nnew size in paragraphs 108\n",
         0x108},
        {"-M1000 likewise", {"-M1000", "PROG"}, 8, "old size in paragraphs 8\nnew size in paragraphs 108\n", 0x108},
        {"-m alone keeps 2048", {"-m", "prog"}, 0, "old size in paragraphs 0\nnew size in paragraphs 80\n", 0x80},
        {"-m8000 is -32768: lowered by 2048 paragraphs",
         {"-m8000", "prog"},
         0x900,
         "old size in paragraphs 900\nnew size in paragraphs 100\n",
         0x100},
        {"16-bit words wrap and print as 16 bits",
         {"-m8000", "prog"},
         8,
         "old size in paragraphs 8\nnew size in paragraphs f808\n",
         0xF808},
        {"negative option with blanks before it",
         {"-m -100", "prog"},
         0x20,
         "old size in paragraphs 20\nnew size in paragraphs 10\n",
         0x10},
        {"letters count as digits beyond f",
         {"-mg", "prog"},
         0,
         "old size in paragraphs 0\nnew size in paragraphs 1\n",
         0x1},
        {"the last of several names counts",
         {"other", "prog"},
         8,
         "old size in paragraphs 8\nnew size in paragraphs 88\n",
         0x88},
        {"a size below one paragraph adds nothing",
         {"-mf", "prog"},
         8,
         "old size in paragraphs 8\nnew size in paragraphs 8\n",
         0x8},
        {"the signature ZM, which DOS also loads",
         {"prog"},
         8,
         "old size in paragraphs 8\nnew size in paragraphs 88\n",
         0x88,
         "ZM"},
    };
    for (const PatchCase& c : cases) {
        // A new folder for each case keeps one case's patched file from being the next one's
        // input.
        ScratchFolder dir;
        Bytes original = exeWithMinimum(c.before, 64, c.signature);
        write_file_bytes(dir.file("prog.exe"), original);
        // A second file with the same contents shows that only the last name is patched when
        // several are given.
        write_file_bytes(dir.file("other.exe"), original);
        RunResult r = runStkfix(dir.path(), c.args);
        EXPECT_EQ(r.status, 0) << c.what;
        EXPECT_EQ(r.out, c.out) << c.what;
        // The expected file is the original with bytes 10 and 11 replaced, so a change to another
        // byte or to the length fails the comparison.
        Bytes expected = original;
        expected[10] = static_cast<uint8_t>(c.after);
        expected[11] = static_cast<uint8_t>(c.after >> 8);
        EXPECT_EQ(read_file_bytes(dir.file("prog.exe")), expected) << c.what;
        EXPECT_EQ(read_file_bytes(dir.file("other.exe")), original) << c.what;
    }
}

// There is no status field, because each of these cases must end with status 1.
struct FailureCase {
    const char* what;
    std::vector<std::string> args;
    const char* out;
};

TEST(Stkfix, RefusesWithItsMessagesAndStatusOne) {
    // The messages show the name after the default extension was added, so "none" is reported as
    // none.exe. The last argument is taken as the file name even when it starts with a dash, which
    // turns -m100 into -m100.exe.
    const FailureCase cases[] = {
        {"no arguments", {}, "### usage: stkfix [-msize] file\n"},
        {"unknown option", {"-x", "prog"}, "### Don't understand -x \n"},
        {"missing file", {"none"}, "### Trouble reading or writing file none.exe\n"},
        {"header shorter than 28 bytes", {"short"}, "### Trouble reading or writing file short.exe\n"},
        {"option as the last argument is the file name",
         {"prog", "-m100"},
         "### Trouble reading or writing file -m100.exe\n"},
        {"read-only file", {"locked.exe"}, "### Trouble reading or writing file locked.exe\n"},
        // Files of 28 bytes or more that are no DOS executable.
        {"text file", {"notes.txt"}, "### Trouble reading or writing file notes.txt\n"},
        {"ELF executable", {"tool"}, "### Trouble reading or writing file tool.exe\n"},
        {"signature in lower case", {"lower"}, "### Trouble reading or writing file lower.exe\n"},
        // Cut to 8.3 these would name prog.exe, which must stay as it is.
        {"extension longer than 3", {"prog.exe1"}, "### Trouble reading or writing file prog.exe1\n"},
        {"second extension", {"prog.exe.old"}, "### Trouble reading or writing file prog.exe.old\n"},
    };
    const std::string text = "A plain text file, long enough to hold an EXE header.\n";
    // Only the first four bytes differ from a header that would be patched, so the refusal must
    // come from the signature and not from the length.
    Bytes elf = exeWithMinimum(8);
    const uint8_t elfMagic[] = {0x7F, 'E', 'L', 'F'};
    std::copy(std::begin(elfMagic), std::end(elfMagic), elf.begin());
    // short.exe has 27 bytes, one fewer than a header needs. prog.exe1 and prog.exe.old are left
    // out on purpose: prog.exe is the file that a shortened name would hit.
    const std::pair<const char*, Bytes> files[] = {
        {"prog.exe", exeWithMinimum(8)},
        {"short.exe", exeWithMinimum(8, 27)},
        {"locked.exe", exeWithMinimum(8)},
        {"notes.txt", Bytes(text.begin(), text.end())},
        {"tool.exe", elf},
        {"lower.exe", exeWithMinimum(8, 64, "mz")},
    };
    for (const FailureCase& c : cases) {
        // The superuser may write any file.
        if (std::string(c.what) == "read-only file" && geteuid() == 0) continue;
        ScratchFolder dir;
        for (const auto& [name, bytes] : files) write_file_bytes(dir.file(name), bytes);
        // The write permission goes only after the contents are written; reading stays allowed for
        // the comparison at the end.
        fs::permissions(dir.file("locked.exe"), fs::perms::owner_read);
        RunResult r = runStkfix(dir.path(), c.args);
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.out, c.out) << c.what;
        // Each file is compared, not just the one named, so a refused run may not touch a
        // neighbour either.
        for (const auto& [name, bytes] : files)
            EXPECT_EQ(read_file_bytes(dir.file(name)), bytes) << c.what << ": " << name;
    }
}

// A complete executable (header, relocation table and image), patched:
// only the word at offset 10 changes.
TEST(Stkfix, PatchesACompleteExecutable) {
    ScratchFolder dir;
    Bytes original = small_exe(0x0010);
    write_file_bytes(dir.file("whole.exe"), original);
    // The upper-case name without extension must find whole.exe, and 0x1000 bytes add 0x100
    // paragraphs: 0x10 becomes 0x110.
    RunResult r = runStkfix(dir.path(), {"-m1000", "WHOLE"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "old size in paragraphs 10\nnew size in paragraphs 110\n");
    Bytes patched = read_file_bytes(dir.file("whole.exe"));
    ASSERT_EQ(patched.size(), original.size());
    // The original is turned into the expected file here, so the comparison covers the relocation
    // table and the image as well as the header.
    put2(&original[EXE_MINIMUM_ALLOCATION], 0x0110);
    EXPECT_EQ(patched, original);
}

} // namespace

namespace {

// A name holding terminal commands is shown visibly on a terminal and
// given as it is to a pipe.
TEST(Stkfix, NamesNeverDriveTheTerminal) {
    ScratchFolder dir;
    // Sent raw, these bytes would set a terminal's title: ESC ] 2 ; starts the command and BEL
    // ends it. The option in the second case below holds ESC [ 2 J, which clears the screen.
    const std::string name = "X\x1b]2;t\x07";
    RunResult piped = runStkfix(dir.path(), {name});
    EXPECT_EQ(piped.out, "### Trouble reading or writing file " + name + ".exe\n");
    struct Case {
        std::vector<std::string> args;
        const char* shown;
    };
    // Control bytes appear in caret form, ESC as ^[ and BEL as ^G. The second bracket in -q^[[2J
    // is the plain one that followed ESC.
    const Case cases[] = {{{name}, "file X^[]2;t^G.exe\n"}, {{"-q\x1b[2J", "a.exe"}, "Don't understand -q^[[2J \n"}};
    for (const Case& c : cases) {
        ProgramRun run = run_program_on_terminal(STKFIX_PROGRAM, c.args, dir.file());
        EXPECT_EQ(run.status, 1);
        // Not a single ESC byte may reach the terminal, whatever text surrounds the name.
        EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(c.shown), std::string::npos) << run.out;
    }
}

} // namespace
