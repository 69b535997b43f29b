// table_commit: what a save needs before it renames its file into place.
#include "table_test_support.h"

#include <cerrno>
#include <unistd.h>

namespace {

// Checks table_commit on an open table that holds unsaved work: the file must already carry the
// records and the count, and a sync must have been made, while the handle stays usable. Each test
// writes a two-record file, edits it through the handle, then swaps an entry of dos_ops() for a
// counting or failing function, so that the commit is the first call to meet it. dos_reset_ops()
// takes the swap out again before the handle is closed or discarded.
int syncs = 0;
int counting_fsync(int fd) {
    ++syncs;
    return ::fsync(fd);
}
int failing_fsync(int) {
    errno = EIO;
    return -1;
}
long failing_write(int, const void*, size_t) {
    errno = ENOSPC;
    return -1;
}

FixtureTable two_records() {
    FixtureTable t = sample_table();
    t.records = {sample_record(t, 0, "ONE"), sample_record(t, 0, "TWO")};
    return t;
}

// A changed record, a new one still pending and the count.
void change_and_append(TableHandle h) {
    ASSERT_EQ(table_goto(h, 1, GOTO_RECORD), 0);
    ASSERT_EQ(table_put_field(h, "NAME", "FIRST"), 0);
    // The append moves the current position off record 1, so the next put fills the new record 3.
    ASSERT_EQ(table_append(h, nullptr), 0);
    ASSERT_EQ(table_put_field(h, "NAME", "THIRD"), 0);
}

} // namespace

TEST_F(TableTest, CommitPutsRecordsAndHeaderOnTheDiskAndKeepsTheTableOpen) {
    for (int exclusive : {1, 0}) {
        write_fixture_table(path("c.itb"), two_records());
        TableHandle h = table_open(17, path("c.itb").c_str(), TABLE_READWRITE, exclusive);
        ASSERT_NE(h, nullptr);
        change_and_append(h);
        // Zeroed after the open and the edits, and again in each round, so that only syncs made by
        // the commit are counted.
        syncs = 0;
        dos_ops()->fsync = counting_fsync;
        ASSERT_EQ(table_commit(h), 0) << exclusive;
        EXPECT_GE(syncs, 1) << exclusive;
        dos_reset_ops();

        FixtureTable back = read_fixture_table(path("c.itb")); // still open
        ASSERT_EQ(back.records.size(), 3u) << exclusive;
        EXPECT_EQ(stored_name(back, 0), "FIRST");
        EXPECT_EQ(stored_name(back, 2), "THIRD");
        EXPECT_EQ(table_current_record(h), 3) << "the record stays current";
        ASSERT_EQ(table_put_field(h, "NAME", "LATER"), 0);
        ASSERT_EQ(table_close(h), 0);
        EXPECT_EQ(stored_name(read_fixture_table(path("c.itb")), 2), "LATER");
    }
}

TEST_F(TableTest, CommitThatCannotWriteOrSyncFailsWithError10) {
    struct Case {
        const char* what;
        void (*fault)();
    };
    const Case cases[] = {
        {"sync fails", [] { dos_ops()->fsync = failing_fsync; }},
        {"write fails", [] { dos_ops()->write = failing_write; }},
    };
    for (const Case& c : cases) {
        write_fixture_table(path("c.itb"), two_records());
        TableHandle h = table_open(17, path("c.itb").c_str(), TABLE_READWRITE, 1);
        ASSERT_NE(h, nullptr);
        change_and_append(h);
        // Overwrites any code left by earlier calls, so the TE_WRITE expected below has to come
        // from the commit.
        table_error(1);
        c.fault();
        EXPECT_EQ(table_commit(h), -1) << c.what;
        EXPECT_EQ(table_error(0), TE_WRITE) << c.what;
        dos_reset_ops();
        table_discard(h);
    }
}
