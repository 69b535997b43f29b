// The conversion run by the converter program: what it prints and its exit
// status.
#include "icf_harness.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

#ifdef PTOZ_PROGRAM

namespace {

struct ProgramRun {
    int status;
    std::string errors;
};

// Runs the program through the shell in the scratch folder, where errors.txt is written too. The
// arguments are not quoted, so one string can hold several file names. A status of -1 means that
// the program did not exit by itself.
ProgramRun run_ptoz(const std::string& arguments) {
    const std::string command = std::string("'") + PTOZ_PROGRAM + "' " + arguments + " 2>errors.txt";
    int raw = std::system(command.c_str());
    std::ifstream in("errors.txt");
    std::stringstream text;
    text << in.rdbuf();
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text.str()};
}

// One bad file makes the exit status 1 without stopping the run, so GOOD.ICF is still converted.
// Both files end up with the same bytes because only the check sum of BAD.ICF was wrong.
TEST_F(IcfTest, ProgramReportsAWrongCheckSumAndGoesOn) {
    IcfBytes body = icf_old_variable("V", 0, 2);
    body.word(3).no_text();
    const std::vector<uint8_t> bad = icf_old_context(body, 4, 1).data;
    write_file_bytes("BAD.ICF", bad);
    write_file_bytes("GOOD.ICF", icf_old_context(body).data);
    ProgramRun run = run_ptoz("BAD.ICF GOOD.ICF");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, "ptoz: converting file BAD.ICF - Error in LOAD\nError in LOAD\n"
                          "ptoz: unable to convert file - BAD.ICF\n"
                          "ptoz: converting file GOOD.ICF - conversion complete\n");
    IcfBytes expected = expect_variable("V", 0, 2);
    expected.bytes({3, 0, 0, 0}).no_text();
    EXPECT_TRUE(same_bytes(file("BAD.ICF"), expect_context(expected)));
    EXPECT_TRUE(same_bytes(file("BAD.bak"), bad));
    EXPECT_TRUE(same_bytes(file("GOOD.ICF"), expect_context(expected)));
}

TEST_F(IcfTest, ProgramLeavesACutFileAndFails) {
    // The input ends after four bytes, within its first record.
    const std::vector<uint8_t> cut = {4, 1, 'V', 0};
    write_file_bytes("CUT.ICF", cut);
    ProgramRun run = run_ptoz("CUT.ICF");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, "ptoz: converting file CUT.ICF - Error in LOAD\n"
                          "ptoz: unable to convert file - CUT.ICF\n");
    EXPECT_EQ(file("CUT.ICF"), cut);
    EXPECT_FALSE(exists("CUT.bak"));
    EXPECT_FALSE(exists("ztmp_tmp.$$$"));
}

TEST_F(IcfTest, ProgramStopsWhenTheSourceCannotBeOpened) {
    // The driver finds CTX; the conversion looks for CTX.icf, which is not
    // there, and the run ends.
    write_file_bytes("CTX", {4, 0, 4, 0});
    write_file_bytes("LATER.ICF", {4, 0, 4, 0});
    ProgramRun run = run_ptoz("CTX LATER.ICF");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, "ptoz: converting file CTX - Cannot open file\n");
    // Had the run gone on, this file would now begin with 20.
    EXPECT_TRUE(same_bytes(file("LATER.ICF"), {4, 0, 4, 0}));
}

} // namespace

#endif
