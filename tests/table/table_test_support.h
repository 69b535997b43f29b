// Shared set-up of the engine tests: a scratch folder per test, the engine
// state and the file services put back, and a small table to work on.
#ifndef KOVA_TESTS_TABLE_TEST_SUPPORT_H
#define KOVA_TESTS_TABLE_TEST_SUPPORT_H

#include "platform/dos_file.h"
#include "scratch_folder.h"
#include "table/table.h"
#include "table_fixture.h"
#include "util/bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

class TableTest : public ::testing::Test {
protected:
    void SetUp() override {
        table_reset_engine_state();
        dos_reset_ops();
    }
    void TearDown() override { dos_reset_ops(); }
    std::string path(const std::string& name) const { return folder.file(name); }

    ScratchFolder folder;
    const std::string dir = folder.file();
};

// Fields: #MARK (logical 1), NAME (string 10), NUM (number 8),
// CODE (type 3, 2), and a virtual TOTAL after NAME.  Caller structure:
// mark at 0, NAME at 1-10, NUM at 12-19 (even), CODE at 20-21.
inline FixtureTable sample_table() {
    FixtureTable t;
    t.fields = {
        {"#MARK", FIELD_LOGICAL, 1},
        {"NAME", FIELD_STRING, 10, 0xFFFF, 0xFFFF, "!!!!!!!!!", {}, "The name"},
        {"TOTAL", FIELD_NUMBER | FIELD_VIRTUAL, 8, 0xFFFF, 0xFFFF, "", {0xE9, 'N', 0, 0xF9, 1, 2}, ""},
        {"NUM", FIELD_NUMBER, 8},
        {"CODE", FIELD_NUMBER2, 2},
    };
    return t;
}

// A record of sample_table with the given mark, name, number byte and code.
inline std::vector<uint8_t> sample_record(const FixtureTable& t, uint8_t mark, const std::string& name,
                                          uint8_t number = 0, uint16_t code = 0) {
    return fixture_record(t, {{mark},
                              fixture_bytes(name),
                              {number, 0, 0, 0, 0, 0, 0, 0},
                              {static_cast<uint8_t>(code), static_cast<uint8_t>(code >> 8)}});
}

// The NAME field of record `n` of a table file (read with the fixture reader).
inline std::string stored_name(const FixtureTable& t, size_t n) {
    const std::vector<uint8_t>& r = t.records.at(n);
    return std::string(reinterpret_cast<const char*>(r.data() + 1),
                       strnlen(reinterpret_cast<const char*>(r.data() + 1), 10));
}

#endif
