// A converted record that cannot be written fails the conversion: the
// temporary file is removed and the source is left as it was.
#include "convitb.h"
#include "ptoz_harness.h"

#include "platform/dos_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

long (*realWrite)(int, const void*, size_t) = nullptr;

// Writes of whole record windows fail, as on a full disk; the header and
// descriptor writes of the new table get through.
long failLargeWrites(int fd, const void* buf, size_t count) {
    if (count > 4096) {
        errno = ENOSPC;
        return -1;
    }
    return realWrite(fd, buf, count);
}

TEST(WriteFailure, RecordsThatCannotBeWrittenFailTheConversion) {
    ScratchFolder dir;
    fs::path previous = fs::current_path();
    fs::current_path(dir.path());
    OldFixtureTable t = sample_table();
    t.records.assign(2000, t.records[0]);
    std::vector<uint8_t> older = old_fixture_bytes(t);
    write_file_bytes("T.ITB", older);

    realWrite = dos_ops()->write;
    dos_ops()->write = failLargeWrites;
    testing::internal::CaptureStderr();
    int result = convitb("T.ITB", 1);
    std::string err = testing::internal::GetCapturedStderr();
    dos_reset_ops();

    EXPECT_EQ(result, -1);
    EXPECT_EQ(err, "Disk write error: ztmp_tmp.$$$\n");
    EXPECT_EQ(read_file_bytes("T.ITB"), older);
    EXPECT_EQ(directory_names("."), std::vector<std::string>{"T.ITB"});
    fs::current_path(previous);
}

} // namespace
