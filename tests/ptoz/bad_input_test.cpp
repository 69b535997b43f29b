// Older tables that are short, inconsistent or hostile are refused without
// touching the source and without leaving files behind.
#include "ptoz_harness.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Bytes = std::vector<uint8_t>;

// sample_table's area: 3 descriptors of 21 bytes, then the security bytes.
struct Corruption {
    const char* what;
    std::function<void(OldFixtureTable&)> table; // changes before writing
    std::function<void(Bytes&)> file;            // changes to the written bytes
    const char* message;                         // after the progress line
};

const char* const CANNOT_OPEN = "convitb: cannot open input file T.ITB\n";

TEST(BadInput, RefusesCorruptOlderTablesAndLeavesThemAlone) {
    const Corruption cases[] = {
        {"header cut short", nullptr, [](Bytes& b) { b.resize(124); }, CANNOT_OPEN},
        {"descriptor area cut short", nullptr, [](Bytes& b) { b.resize(125 + 63); }, CANNOT_OPEN},
        {"descriptor length beyond the file", nullptr, [](Bytes& b) { put2(&b[4], 0xFFFF); }, CANNOT_OPEN},
        {"area shorter than its descriptors",
         [](OldFixtureTable& t) { t.editArea = [](Bytes& a) { a.resize(3 * 21); }; }, nullptr, CANNOT_OPEN},
        {"field count beyond the area", nullptr, [](Bytes& b) { b[79] = 255; }, CANNOT_OPEN},
        {"field outside the record", nullptr, [](Bytes& b) { put2(&b[18], 12); }, CANNOT_OPEN},
        {"field offset outside the record",
         [](OldFixtureTable& t) { t.editArea = [](Bytes& a) { put2(&a[21 + 10], 0xFFF0); }; }, nullptr, CANNOT_OPEN},
        {"record length 0 with records", nullptr, [](Bytes& b) { put2(&b[18], 0); }, CANNOT_OPEN},
        // Records of four bytes but no stored field: converted, records of no
        // bytes, which the engine refuses to count.
        {"every field virtual, with records",
         [](OldFixtureTable& t) {
             OldFixtureField v = old_field("V", 0x81, 8);
             v.expression = {0x01};
             t.fields = {v};
             t.recordLength = 4;
             t.records = {{1, 2, 3, 4}, {5, 6, 7, 8}};
         },
         nullptr, CANNOT_OPEN},
        {"number field narrower than a number", [](OldFixtureTable& t) { t.fields[2].width = 4; }, nullptr,
         CANNOT_OPEN},
        {"picture outside the area",
         [](OldFixtureTable& t) { t.editArea = [](Bytes& a) { put2(&a[21 + 18], 0x7000); }; }, nullptr, CANNOT_OPEN},
        {"picture without its zero byte",
         [](OldFixtureTable& t) {
             t.editArea = [](Bytes& a) {
                 a.back() = 'x';
                 put2(&a[21 + 18], static_cast<unsigned>(a.size() - 1));
             };
         },
         nullptr, CANNOT_OPEN},
        {"expression running past the area",
         [](OldFixtureTable& t) {
             OldFixtureField v = old_field("V", 0x81, 8);
             v.expression = {0x01};
             t.fields.push_back(v);
             t.editArea = [](Bytes& a) {
                 a[a.size() - 4] = 0xF8; // a number constant with 3 bytes left
                 put2(&a[3 * 21 + 10], static_cast<unsigned>(a.size() - 4));
             };
         },
         nullptr, CANNOT_OPEN},
        {"description slots outside the area", [](OldFixtureTable& t) { t.descriptions = true; },
         [](Bytes& b) { put2(&b[70], 0x50); }, CANNOT_OPEN},
        {"more records than the file holds", nullptr, [](Bytes& b) { put2(&b[10], 50000); },
         "Disk read error: TABLE\n"},
        {"5 records counted, 3 in the file", [](OldFixtureTable& t) { t.records.push_back(t.records[0]); },
         [](Bytes& b) { put2(&b[10], 5); }, "Disk read error: TABLE\n"},
    };
    for (const Corruption& c : cases) {
        ScratchFolder dir;
        OldFixtureTable t = sample_table("TABLE");
        if (c.table) c.table(t);
        Bytes bytes = old_fixture_bytes(t);
        if (c.file) c.file(bytes);
        write_file_bytes(dir.file("T.ITB"), bytes);
        RunResult r = run_ptoz(dir.path(), {"T.ITB"});
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.err,
                  std::string("ptoz: converting file T.ITB - ") + c.message + "ptoz: unable to convert file - T.ITB\n")
            << c.what;
        EXPECT_EQ(read_file_bytes(dir.file("T.ITB")), bytes) << c.what;
        EXPECT_EQ(directory_names(dir.path()), std::vector<std::string>{"T.ITB"}) << c.what;
    }
}

} // namespace

namespace {

// Whatever holds the fixed temporary name in the source's folder (a
// directory, a link to another file) is left alone: the conversion writes a
// new file of the same pattern there.
TEST(BadInput, TakenTemporaryNameIsPassedOver) {
    ScratchFolder dir;
    Bytes older = old_fixture_bytes(sample_table());
    std::filesystem::create_directories(dir.path() / "SUB" / "ztmp_tmp.$$$" / "inside");
    write_file_bytes(dir.file("SUB/T.ITB"), older);
    write_file_bytes(dir.file("victim"), {'k', 'e', 'e', 'p'});
    std::filesystem::create_symlink("../victim", dir.path() / "SUB" / "ztmp_001.$$$");
    RunResult r = run_ptoz(dir.path(), {"SUB/T.ITB"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "ptoz: converting file SUB/T.ITB - conversion complete\n");
    EXPECT_EQ(kind_byte_of(dir.file("SUB/T.ITB")), 17);
    EXPECT_EQ(read_file_bytes(dir.file("SUB/T.bak")), older);
    EXPECT_EQ(read_file_bytes(dir.file("victim")), (Bytes{'k', 'e', 'e', 'p'}));
    EXPECT_EQ(directory_names(dir.path() / "SUB"),
              (std::vector<std::string>{"T.ITB", "T.bak", "ztmp_001.$$$", "ztmp_tmp.$$$"}));
    EXPECT_EQ(directory_names(dir.path()), (std::vector<std::string>{"SUB", "victim"}));
}

// A stale link under the fixed temporary name beside a context file is
// not written through: the link's target and the link stay, and the
// converted file is a file of its own.
TEST(BadInput, StaleLinkUnderTheTemporaryNameIsNotWrittenThrough) {
    ScratchFolder dir;
    const Bytes older = {4, 0, 4, 0}; // an empty older context file
    write_file_bytes(dir.file("R.ICF"), older);
    write_file_bytes(dir.file("victim"), {'k', 'e', 'e', 'p'});
    std::filesystem::create_symlink("victim", dir.path() / "ztmp_tmp.$$$");
    RunResult r = run_ptoz(dir.path(), {"R.ICF"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file_bytes(dir.file("victim")), (Bytes{'k', 'e', 'e', 'p'}));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "ztmp_tmp.$$$"));
    EXPECT_FALSE(std::filesystem::is_symlink(dir.path() / "R.ICF"));
    EXPECT_EQ(read_file_bytes(dir.file("R.ICF")).at(0), 20);
    EXPECT_EQ(read_file_bytes(dir.file("R.bak")), older);
}

} // namespace
