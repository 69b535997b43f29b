// table_pack under every fault of the system calls at every call it makes,
// and ended at each call: the table's name holds the whole table, packed or
// not, and a pack that did not happen is reported.
#include "fault_sweep.h"
#include "table_test_support.h"

namespace {

// Five records, two marked deleted, scrambled: every record is written
// through the security scheme.
FixtureTable table_with_deletions() {
    FixtureTable t = sample_table();
    t.scrambleKey = 0x4D;
    const uint8_t marks[] = {0, 1, 0, 7, 0};
    for (size_t i = 0; i < sizeof marks; ++i)
        t.records.push_back(sample_record(t, marks[i], "R" + std::to_string(i + 1), static_cast<uint8_t>(i + 1)));
    return t;
}

std::vector<std::vector<uint8_t>> live_records(const FixtureTable& t) {
    std::vector<std::vector<uint8_t>> live;
    for (const auto& r : t.records)
        if (r[0] == 0) live.push_back(r);
    return live;
}

// The records the file holds; `whole` false when it cannot be read.
std::vector<std::vector<uint8_t>> records_in(const char* name, bool* whole) {
    try {
        FixtureTable t = read_fixture_table(name);
        *whole = true;
        return t.records;
    } catch (const std::exception&) {
        *whole = false;
        return {};
    }
}

TEST(PackFaults, TheTableIsWholePackedOrNotAndAFailureIsReported) {
    const FixtureTable table = table_with_deletions();
    const auto all = table.records;
    const auto live = live_records(table);
    ReplaceCase c;
    c.setup = [&] { write_fixture_table("t.itb", table); };
    c.body = [] {
        table_reset_engine_state();
        TableHandle t = table_open(TABLE_KIND_GENERAL, "t.itb", TABLE_READWRITE, 1);
        if (t == nullptr) return 1; // reported by the open
        const int packed = table_pack(t);
        if (packed == -3) return 1; // the handle is gone
        const int closed = table_close(t);
        return packed == 0 && closed == 0 ? 0 : 1;
    };
    c.check = [&](const FaultRun& run, const Fault&) -> std::string {
        bool whole = false;
        const auto records = records_in("t.itb", &whole);
        if (!whole) return "the table's file cannot be read";
        if (run.status == 0) return records == live ? "" : "reported packed, but the file holds other records";
        return records == live || records == all ? "" : "the file holds neither the table nor the packed table";
    };
    int runs = 0;
    EXPECT_EQ(sweep_faults(c, &runs), std::vector<std::string>{});
    EXPECT_GT(runs, 20);
    EXPECT_EQ(sweep_crashes(c), std::vector<std::string>{});
}

} // namespace
