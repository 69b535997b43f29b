// copy_file and move_file under every fault of the system calls at every
// call they make, and ended at each call: the data is never lost, a failure
// is reported, and a copy that fails leaves the destination as it was.
#include "fault_sweep.h"
#include "file_bytes.h"

#include "util/file_ops.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Some transfer blocks long, so a copy makes several writes.
Bytes pattern(size_t size, uint8_t seed) {
    Bytes b(size);
    for (size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>(seed + i * 7);
    return b;
}

const Bytes kSource = pattern(5000, 1);
const Bytes kOld = pattern(3000, 99);

void write_source_and_old() {
    write_file_bytes("src.dat", kSource);
    write_file_bytes("dst.dat", kOld);
}

TEST(ReplacementFaults, CopyFileReportsEveryFaultAndLeavesTheDestinationWholeOrUntouched) {
    ReplaceCase c;
    c.setup = write_source_and_old;
    c.body = [] { return copy_file("src.dat", "dst.dat") == 0 ? 0 : 1; };
    c.check = [](const FaultRun& run, const Fault& fault) -> std::string {
        if (!file_holds("src.dat", kSource)) return "the source changed";
        if (fault.action == FaultAction::Crash)
            return file_holds("dst.dat", kOld) || file_holds("dst.dat", kSource)
                       ? ""
                       : "the destination is neither old nor new";
        if (run.status == 0) return file_holds("dst.dat", kSource) ? "" : "reported done, but the copy is not whole";
        return file_holds("dst.dat", kOld) ? "" : "a failed copy changed the destination";
    };
    int runs = 0;
    EXPECT_EQ(sweep_faults(c, &runs), std::vector<std::string>{});
    EXPECT_GT(runs, 10);
    EXPECT_EQ(sweep_crashes(c), std::vector<std::string>{});
}

// A rename within the folder, and the copy that stands in for it between
// two file systems.
TEST(ReplacementFaults, MoveFileNeverLosesTheData) {
    for (bool acrossDevices : {false, true}) {
        SCOPED_TRACE(acrossDevices ? "across file systems" : "within one folder");
        ReplaceCase c;
        c.renameCrossesDevices = acrossDevices;
        c.setup = write_source_and_old;
        c.body = [] { return move_file("src.dat", "dst.dat") == 0 ? 0 : 1; };
        c.check = [](const FaultRun& run, const Fault& fault) -> std::string {
            const bool atSource = file_holds("src.dat", kSource);
            const bool atDestination = file_holds("dst.dat", kSource);
            if (!atSource && !atDestination) return "the data is under neither name";
            if (fault.action == FaultAction::Crash) return "";
            if (run.status == 0)
                return atDestination ? "" : "reported done, but the destination does not hold the data";
            return atSource ? "" : "a failed move took the data from its name";
        };
        int runs = 0;
        EXPECT_EQ(sweep_faults(c, &runs), std::vector<std::string>{});
        EXPECT_GT(runs, acrossDevices ? 10 : 1);
        EXPECT_EQ(sweep_crashes(c), std::vector<std::string>{});
    }
}

} // namespace

// The in-place rewrite of a file with a second hard link, under every
// fault and ended at every call: both names stay one file; it holds the
// old or the new data, or, where the rewrite stopped halfway, the synced
// backup holds the old data; a failure that is reported leaves the old data.
TEST(ReplacementFaults, TheInPlaceRewriteOfAHardLinkedFileNeverLosesTheData) {
    ReplaceCase c;
    c.setup = [] {
        write_file_bytes("t.itb", kOld);
        ASSERT_EQ(::link("t.itb", "other.itb"), 0);
        write_file_bytes("new.$$$", kSource);
    };
    c.body = [] {
        ReplaceResult r;
        if (replace_file("t.itb", "new.$$$", "t.bak", &r) == 0) return 0;
        return r.step == REPLACE_IN_PLACE ? 2 : 1;
    };
    c.check = [](const FaultRun& run, const Fault& fault) -> std::string {
        struct stat a {
        }, b{};
        if (::stat("t.itb", &a) != 0 || ::stat("other.itb", &b) != 0 || a.st_ino != b.st_ino)
            return "the links are no longer one file";
        const bool old = file_holds("t.itb", kOld), now = file_holds("t.itb", kSource);
        const bool backedUp = file_holds("t.bak", kOld);
        if (fault.action == FaultAction::Crash) return old || now || backedUp ? "" : "the old data is lost";
        if (run.status == 0) return now && backedUp ? "" : "reported done, but the file or the backup is not right";
        if (run.status == 2) return backedUp ? "" : "the rewrite stopped and no backup holds the old data";
        if (!old) return "a failed rewrite changed the file";
        return file_holds("new.$$$", kSource) ? "" : "the new data is lost";
    };
    int runs = 0;
    EXPECT_EQ(sweep_faults(c, &runs), std::vector<std::string>{});
    EXPECT_GT(runs, 10);
    EXPECT_EQ(sweep_crashes(c), std::vector<std::string>{});
}
