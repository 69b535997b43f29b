// Context files the conversion refuses: inconsistent records and check
// sums (still swapped in, the source kept as the backup), and sources that
// end early or cannot be read or written (the source left as it was).
#include "icf_harness.h"

#include "convicf.h"
#include "platform/dos_file.h"

#include <cerrno>
#include <fcntl.h>

namespace {

// One refused input with the output expected for it. Both bodies are bare records; the test adds
// the leading kind byte, the closing 0 and the check sum to each.
struct Inconsistent {
    const char* what;
    IcfBytes oldBody;       // the body of the older file
    IcfBytes convertedBody; // what was converted before the fault
    // Number of "Error in LOAD" lines expected on standard error, not the number of wrong records.
    int messages;
};

// Tag 13 and sheet number 1, the part of a sheet that has already been written when its first
// sub-record turns out to be wrong.
IcfBytes sheet_start() {
    IcfBytes b;
    return b.byte(13).byte(1);
}

// Each case is sound up to one wrong byte or operand. Its converted body holds what the converter
// had written by then, so a change in when output is written, not only in what is accepted, shows
// up here.
std::vector<Inconsistent> inconsistent_files() {
    std::vector<Inconsistent> cases;
    {
        IcfBytes old = icf_old_variable("A", 0, 2);
        // A sound value of type 2 comes first, and 7 then stands where a record tag is due. The
        // two-byte value 1 has already been widened to four bytes, hence word(1).word(0) below,
        // and the 7 itself is not copied.
        old.word(1).no_text().byte(7);
        IcfBytes done = expect_variable("A", 0, 2);
        done.word(1).word(0).no_text();
        cases.push_back({"unknown record tag", old, done, 1});
    }
    {
        // Kind 5 is none of the kinds used elsewhere in these tests (0, 16, 32, 48). The variable
        // record goes out before the kind is acted on, so it stays in the output while the value
        // after it is dropped.
        IcfBytes old = icf_old_variable("K", 5, 2);
        old.word(1).no_text();
        cases.push_back({"unknown variable kind", old, expect_variable("K", 5, 2), 1});
    }
    {
        IcfBytes old = icf_old_variable("F", 16, 0);
        // After an item the list goes on with 4 or ends with 0, and here a 3 follows. The finished
        // item is kept, but neither the 3 nor a 0 for the list is written.
        old.then(icf_old_form_item(1, 2, 3, "x", {})).byte(3);
        IcfBytes done = expect_variable("F", 16, 0);
        done.then(expect_form_item(1, 2, 3, "x", {}));
        cases.push_back({"form item not opened by 4", old, done, 1});
    }
    {
        IcfBytes old = icf_old_variable("E", 32, 0);
        // 0xF8 announces a number inside the code, but only two of the four counted bytes are left
        // for it. The code is not written even in part, so the output ends with the variable
        // record.
        old.counted_raw({0x01, 0xF8, 0xC1, 0x10}).no_text();
        cases.push_back({"number operand past the code", old, expect_variable("E", 32, 0), 1});
    }
    {
        IcfBytes old = icf_old_variable("E", 32, 0);
        // The same limit for a one-byte operand: 0xF5 is the last of the two counted bytes, so its
        // operand would have to come from beyond the code.
        old.counted_raw({0x01, 0xF5}).no_text();
        cases.push_back({"byte operand past the code", old, expect_variable("E", 32, 0), 1});
    }
    {
        IcfBytes old;
        old.byte(13).byte(1).byte(4);
        cases.push_back({"unknown sheet sub-record", old, sheet_start(), 1});
    }
    {
        IcfBytes old;
        // The 9 stands where the list of short windows needs another window or its closing 0. The
        // window before it is complete and is kept.
        old.byte(13).byte(1).then(icf_old_window_short(std::vector<uint8_t>(29, 1))).byte(9);
        IcfBytes done = sheet_start();
        done.then(expect_window_short(std::vector<uint8_t>(29, 1)));
        cases.push_back({"window list not ended by 0", old, done, 1});
    }
    {
        IcfOldCell cell;
        // A type 2 value has two bytes in the older cell and four in the current one, so {1, 2} is
        // expected as {1, 2, 0, 0}.
        cell.typeByte = 2;
        cell.value = {1, 2};
        IcfBytes old;
        old.byte(13).byte(1).then(icf_old_cell_a(cell)).byte(5);
        IcfBytes done = sheet_start();
        // Form A cells carry their own row, while the current form puts 15 and the row in front of
        // the cells of that row. The group header for row 0 is therefore expected although the old
        // bytes hold none.
        done.byte(15).word(0).then(expect_cell(2, 0, 0, 0, 0, 0, "", "", {1, 2, 0, 0}));
        // The only case that expects the message twice.
        cases.push_back({"form A cells not ended by 0", old, done, 2});
    }
    {
        IcfBytes old;
        // The header for row 3 is followed at once by 0 where its first cell should be. The header
        // has been copied by then and stays in the output without a cell.
        old.byte(13).byte(1).byte(15).word(3).byte(0);
        IcfBytes done = sheet_start();
        done.byte(15).word(3);
        cases.push_back({"form B group without a cell", old, done, 1});
    }
    return cases;
}

// A result of -1 does not mean that nothing was changed. For these files the converted part is
// closed with 0 and a check sum that fits it, takes the source's name, and the older bytes go to
// the .bak file.
TEST_F(IcfTest, InconsistentFilesAreEndedAndStillReplaceTheSource) {
    for (const Inconsistent& c : inconsistent_files()) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> old = icf_old_context(c.oldBody).data;
        // All cases use the same name, so from the second case on a BAD.bak from the case before
        // is already there and has to be replaced.
        Outcome out = convert("BAD.ICF", old);
        EXPECT_EQ(out.result, -1);
        EXPECT_EQ(load_errors(out.messages), c.messages) << out.messages;
        EXPECT_TRUE(same_bytes(file("BAD.ICF"), expect_context(c.convertedBody)));
        EXPECT_TRUE(same_bytes(file("BAD.bak"), old));
        EXPECT_FALSE(exists("ztmp_tmp.$$$"));
    }
}

// The body is complete and converts in full; only the stored check sum, altered through the third
// argument of icf_old_context, disagrees. The new file must get a correct sum of its own instead
// of inheriting the wrong one.
TEST_F(IcfTest, WrongCheckSumIsConvertedAndSwappedIn) {
    IcfBytes body = icf_old_variable("N", 0, 1);
    body.bytes(icf_old_number("1", 1)).counted_text("n");
    IcfBytes expected = expect_variable("N", 0, 1);
    expected.bytes(expect_real(1.0)).counted_text("n");
    const std::vector<uint8_t> old = icf_old_context(body, 4, 0x0100).data;
    Outcome out = convert("SUM.ICF", old);
    EXPECT_EQ(out.result, -1);
    // The whole text is compared, not just counted, so any further message would fail the test.
    EXPECT_EQ(out.messages, "Error in LOAD\nError in LOAD\n");
    EXPECT_TRUE(same_bytes(file("SUM.ICF"), expect_context(expected)));
    EXPECT_TRUE(same_bytes(file("SUM.bak"), old));
}

TEST_F(IcfTest, CheckSumsWrapAtSixteenBits) {
    // 300 bytes of 0xFF in a settings record push both sums past 65535.
    IcfBytes body = icf_old_settings(std::vector<uint8_t>(300, 0xFF));
    // The wrapped sum must not happen to be 0, or a sum that was never added up could pass as
    // correct. The 300 bytes alone give 300 * 255 = 76500, which wraps to 10964.
    ASSERT_GT(icf_sum(icf_old_context(body).data), 0);
    Outcome out = convert("WRAP.ICF", icf_old_context(body).data);
    EXPECT_EQ(out.result, 0) << out.messages;
    EXPECT_TRUE(same_bytes(file("WRAP.ICF"), expect_context(expect_settings(std::vector<uint8_t>(300, 0xFF)))));
}

class IcfCutTest : public IcfTest {
protected:
    // Every cut of `whole` before its end fails and leaves the source as it
    // was, with no backup and no temporary file.
    void expect_every_cut_fails(const std::vector<uint8_t>& whole) {
        // Starts at 0, the empty file, for which convert passes kind 0. The last cut lacks only
        // the final byte of the check sum: half a check sum leaves the source alone, unlike a
        // whole but wrong one, which is still swapped in.
        for (size_t cut = 0; cut < whole.size(); ++cut) {
            const std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<long>(cut));
            Outcome out = convert("CUT.ICF", part);
            // ASSERT leaves the helper at the first bad cut. That names the shortest failing
            // length and keeps a backup made by one cut from failing all the later ones too.
            ASSERT_EQ(out.result, -1) << "cut at " << cut;
            ASSERT_EQ(out.messages, "Error in LOAD\n") << "cut at " << cut;
            ASSERT_EQ(file("CUT.ICF"), part) << "cut at " << cut;
            ASSERT_FALSE(exists("CUT.bak")) << "cut at " << cut;
            ASSERT_FALSE(exists("ztmp_tmp.$$$")) << "cut at " << cut;
        }
    }
};

// A sound body that passes through the variable kinds, both settings forms and the sheet
// sub-records, so that cutting it at each byte ends the input inside each of them. A record type
// added to the converter should be added here as well.
IcfBytes every_record() {
    IcfBytes body;
    body.then(icf_old_variable("S", 0, 1)).bytes(icf_old_number("25", 2)).counted_text("s");
    body.then(icf_old_variable("T", 0, 4)).counted_text("text").no_text();
    body.then(icf_old_variable("F", 16, 0))
        .then(icf_old_form_item(1, 2, 3, "item", {0xF5, 0x01, 0x00}))
        .byte(0)
        .no_text();
    body.then(icf_old_variable("E", 32, 0)).counted_raw({0x03, 0x00}).no_text();
    // The dimensions 1 and 2 promise 1 * 2 = 2 elements, so exactly two have to follow before the
    // array's own text.
    body.then(icf_old_variable("A", 48, 2)).word(1).word(2).byte(0);
    body.then(icf_old_element(2, "a", {1, 2})).then(icf_old_element(4, "b", icf_counted_text_bytes("c")));
    body.counted_text("array");
    body.then(icf_old_settings_short({}));
    body.then(icf_old_settings({1, 2, 3, 4}));
    IcfOldCell cell;
    cell.typeByte = 1;
    cell.text1 = "c";
    cell.value = icf_old_number("5", 1);
    // Windows and cells appear in both their older and newer forms. Each list ends with a 0 of its
    // own, and the last 0 closes the sheet; leaving one out would shift the meaning of everything
    // behind it.
    body.mark()
        .byte(3)
        .byte(1)
        .then(icf_old_sheet_settings(1, 2, 3, 4, 5, 6))
        .then(icf_old_sheet_size(10, 3))
        .then(icf_old_widths({8, 9, 10}, true))
        .then(icf_old_window_long(0, 0, 0, 1, 79, 20))
        .then(icf_old_window_long(1, 1, 0, 1, 40, 10))
        .byte(0)
        .then(icf_old_window_short(std::vector<uint8_t>(29, 3)))
        .byte(0)
        .then(icf_old_cell_a(cell))
        .then(icf_old_cell_a(cell))
        .byte(0)
        .byte(12)
        .word(1)
        .then(icf_old_cell_b(cell))
        .byte(15)
        .word(2)
        .then(icf_old_cell_b(cell))
        .byte(0)
        .byte(0);
    // Sheet number 0 after tag 13 carries no sub-records.
    body.mark().byte(13).byte(0);
    return body;
}

TEST_F(IcfCutTest, ContextFileCutAnywhereLeavesTheSource) {
    const std::vector<uint8_t> whole = icf_old_context(every_record()).data;
    // The uncut file has to convert first; otherwise the cuts could fail for some other reason and
    // prove nothing. It has its own name so that its backup is not taken for one of CUT.ICF.
    ASSERT_EQ(convert("WHOLE.ICF", whole).result, 0);
    expect_every_cut_fails(whole);
}

// A template has the layout and one last byte between the closing 0 of its body and the check sum,
// so these cuts also end the file in parts that a context file does not have.
TEST_F(IcfCutTest, TemplateCutAnywhereLeavesTheSource) {
    IcfBytes body = icf_old_variable("F", 16, 0);
    body.then(icf_old_form_item(1, 2, 3, "item", {0x01, 0x00})).byte(0).counted_text("f");
    const std::vector<uint8_t> whole = icf_old_template(body, icf_layout_pattern(), 9).data;
    ASSERT_EQ(convert("WHOLE.TPL", whole).result, 0);
    expect_every_cut_fails(whole);
}

TEST_F(IcfTest, HugeCountsInAShortFileEndTheConversion) {
    // Counts that promise far more than the file holds: the conversion
    // stops where the file ends, without reading or allocating beyond.
    struct Hostile {
        const char* what;
        IcfBytes body;
    };
    std::vector<Hostile> cases;
    // The count says 65535 bytes and two are there.
    cases.push_back({"counted text", IcfBytes().then(icf_old_variable("T", 0, 4)).word(0xFFFF).bytes({'a', 'b'})});
    cases.push_back({"counted code", IcfBytes().then(icf_old_variable("E", 32, 0)).word(0xFFFF).byte(1)});
    // The product 65535 * 65535 = 4294836225 is beyond a signed 32-bit integer, and only one
    // element follows.
    cases.push_back({"array of 65535 x 65535", IcfBytes()
                                                   .then(icf_old_variable("A", 48, 1))
                                                   .word(0xFFFF)
                                                   .word(0xFFFF)
                                                   .byte(0)
                                                   .then(icf_old_element(1, "", icf_old_zero()))});
    // Both the stated length and the 900 bytes present are larger than the 796-byte block of the
    // current format.
    cases.push_back({"settings length", IcfBytes().byte(10).word(0xFFFF).fill(900, 1)});
    cases.push_back(
        {"column widths",
         IcfBytes().byte(13).byte(1).then(icf_old_sheet_size(0xFFFF, 0xFFFF)).byte(6).word(0xFFFF).fill(20, 9)});
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.what);
        // The file has no end: the bytes above are all there is.
        IcfBytes file4;
        // convert takes the kind from the first byte, so the 4 makes this run as a context file.
        file4.byte(4).then(c.body);
        Outcome out = convert("HUGE.ICF", file4.data);
        EXPECT_EQ(out.result, -1);
        EXPECT_EQ(file("HUGE.ICF"), file4.data);
        EXPECT_FALSE(exists("HUGE.bak"));
        EXPECT_FALSE(exists("ztmp_tmp.$$$"));
    }
}

// A file under the fixed temporary name is converted through a new
// temporary file of its own.
TEST_F(IcfTest, TheTemporaryFileItselfIsConvertedThroughAnother) {
    // The smallest sound context file: kind 4, the closing 0, and the check sum 4 + 0 = 4 stored
    // as 04 00.
    const std::vector<uint8_t> old = {4, 0, 4, 0};
    Outcome out = convert("ztmp_tmp.$$$", old);
    EXPECT_EQ(out.result, 0) << out.messages;
    // Kind 4 becomes 20, which shows that the file under the temporary name is now the converted
    // one and not a leftover.
    EXPECT_EQ(file("ztmp_tmp.$$$").at(0), 20);
    EXPECT_EQ(file("ztmp_tmp.bak"), old);
    EXPECT_FALSE(exists("ztmp_001.$$$"));
}

// Takes the place of the write call in the DosOps table and fails as a full disk does, with -1 and
// errno set.
long failing_write(int, const void*, size_t) {
    errno = ENOSPC;
    return -1;
}

long failing_read(int, void*, size_t) {
    errno = EIO;
    return -1;
}

// Refuses only calls that would create a file and hands the others to the system. The source
// therefore still opens, and the failure falls on the output file alone.
int refusing_create(const char* path, int flags, int mode) {
    if (flags & O_CREAT) {
        errno = EACCES;
        return -1;
    }
    return ::open(path, flags, mode);
}

TEST_F(IcfTest, OutputThatCannotBeCreatedEndsTheProgram) {
    const std::vector<uint8_t> old = {4, 0, 4, 0};
    write_file_bytes("KEEP.ICF", old);
    // convicf does not return in this case but ends the process, so it has to run in the child
    // process of EXPECT_EXIT. The replaced open stays in that child as well. The pattern is
    // anchored at both ends, so no other message may appear.
    EXPECT_EXIT(
        {
            dos_ops()->open = refusing_create;
            convicf("KEEP.ICF", 4);
        },
        ::testing::ExitedWithCode(1), "^Cannot open file\n$");
    // The child works in the same scratch folder, so whatever it did to the files can be checked
    // from here.
    EXPECT_EQ(file("KEEP.ICF"), old);
    EXPECT_FALSE(exists("KEEP.bak"));
    EXPECT_FALSE(exists("ztmp_tmp.$$$"));
}

TEST_F(IcfTest, ReadAndWriteFailuresLeaveTheSourceAndAreReported) {
    struct DiskFault {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*inject)(DosOps*);
        const char* message;
    };
    // A failed write is reported with the name of the temporary file and a failed read with that
    // of the source, so the expected text also shows which side failed.
    const std::vector<DiskFault> cases = {
        {"output cannot be written", [](DosOps* ops) { ops->write = failing_write; },
         "Disk write error: ztmp_tmp.$$$\n"},
        {"source cannot be read", [](DosOps* ops) { ops->read = failing_read; }, "Disk read error: DISK.ICF\n"},
    };
    const std::vector<uint8_t> old = icf_old_context(every_record()).data;
    for (const DiskFault& c : cases) {
        SCOPED_TRACE(c.what);
        write_file_bytes("DISK.ICF", old);
        // Set only after the source has been written, so that the fault can only meet the
        // conversion.
        c.inject(dos_ops());
        Outcome out = convert_existing("DISK.ICF", 4);
        // TearDown would come too late: without this reset the write fault of the first case would
        // still be active in the second.
        dos_reset_ops();
        EXPECT_EQ(out.result, -1);
        EXPECT_EQ(out.messages, c.message);
        EXPECT_EQ(file("DISK.ICF"), old);
        EXPECT_FALSE(exists("DISK.bak"));
        EXPECT_FALSE(exists("ztmp_tmp.$$$"));
    }
}

} // namespace

// The kind byte is read again right before the conversion: a file that is
// no longer of the kind the driver listed (a converted context file or
// template) is left alone and its backup of the older form with it.
TEST_F(IcfTest, FileNoLongerOfItsKindIsNotConverted) {
    for (int listed : {4, 6}) {
        const std::vector<uint8_t> converted = {static_cast<uint8_t>(listed + 16), 0, 0x14, 0};
        const std::vector<uint8_t> backup = {static_cast<uint8_t>(listed), 1, 2, 3};
        write_file_bytes("R.ICF", converted);
        write_file_bytes("R.bak", backup);
        // convert would take the kind from the first byte and pass 20 or 22, which would agree
        // with the file. Only convert_existing can pass the older kind that the file no longer
        // has.
        Outcome out = convert_existing("R.ICF", listed);
        EXPECT_EQ(out.result, -1) << listed;
        EXPECT_EQ(out.messages, "Cannot open file: R.ICF\n") << listed;
        EXPECT_TRUE(same_bytes(file("R.ICF"), converted)) << listed;
        // Had the file been converted again, its present bytes would have replaced this backup and
        // the only older copy would be lost.
        EXPECT_TRUE(same_bytes(file("R.bak"), backup)) << listed;
        EXPECT_FALSE(exists("ztmp_tmp.$$$")) << listed;
    }
}
