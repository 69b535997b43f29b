// The converter's replacement of a converted file and its password-file
// step under every fault of the system calls at every call, and ended at
// each call: the original is always whole under its own name or its
// backup name, the converted name never holds half a file, and a failure
// is reported.
#include "convicf.h"
#include "convitb.h"
#include "fault_sweep.h"
#include "file_bytes.h"
#include "icf_fixture.h"
#include "ptoz.h"
#include "ptoz_harness.h"
#include "ptoz_state.h"
#include "table_fixture.h"

#include "table/table.h"
#include "util/file_name.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

enum : int { CONVERTER_DIRECTORY_LIMIT = 66 };

// The folder's files and their sizes, for a failure's message.
std::string listing() {
    std::string text = " (files:";
    for (const auto& e : std::filesystem::directory_iterator("."))
        text += " " + e.path().filename().string() + "=" + std::to_string(e.file_size());
    return text + ")";
}

// The conversion of `name` as the driver runs it: 0 when it succeeded
// without a diagnostic.
int convert(const char* name, int kind) {
    ptoz_state() = PtozState();
    convicf_reset();
    table_reset_engine_state();
    file_name_directory_limit(CONVERTER_DIRECTORY_LIMIT);
    const int result = kind == 4 || kind == 6 ? convicf(name, kind) : convitb(name, kind);
    return result == 0 && ptoz_error_count() == 0 ? 0 : 1;
}

// What a conversion without faults leaves under `name`.
Bytes converted_form(const ReplaceCase& c, const std::string& name) {
    ScratchFolder folder;
    folder.enter();
    c.setup();
    EXPECT_EQ(c.body(), 0);
    return read_file_bytes(name);
}

// A converted file equal to `converted`: byte for byte, or for a table
// (whose scramble key each conversion draws anew) the same kind, fields
// and records once unscrambled.
bool holds_converted(const std::string& name, const Bytes& converted) {
    if (file_holds(name, converted)) return true;
    if (!file_exists(name) || converted.empty() || (converted[0] & 0x3F) < 17) return false;
    try {
        write_file_bytes("reference.tmp", converted);
        const FixtureTable expected = read_fixture_table("reference.tmp");
        std::filesystem::remove("reference.tmp");
        const FixtureTable found = read_fixture_table(name);
        return found.kindByte == expected.kindByte && found.fields == expected.fields &&
               found.records == expected.records;
    } catch (const std::exception&) {
        return false;
    }
}

// A conversion of one file in place: the original (`original` bytes) stays
// whole under `name` or `backup`; `name` holds the original or the whole
// converted file (`converted`); success is the converted file with the
// original as its backup; a failure is reported on standard error.
std::string check_replacement(const FaultRun& run, const Fault& fault, const std::string& name,
                              const std::string& backup, const Bytes& original, const Bytes& converted) {
    if (!file_holds(name, original) && !file_holds(backup, original)) return "the original is under neither name";
    if (!file_holds(name, original) && !holds_converted(name, converted))
        return name + " holds neither the original nor its converted form" + listing();
    if (fault.action == FaultAction::Crash) return "";
    if (run.status == 0) return holds_converted(name, converted) ? "" : "reported converted, but " + name + " is not";
    return run.err.empty() ? "a failure with no message" : "";
}

void expect_every_fault_and_crash(const ReplaceCase& c) {
    int runs = 0;
    EXPECT_EQ(sweep_faults(c, &runs), std::vector<std::string>{});
    EXPECT_GT(runs, 10);
    EXPECT_EQ(sweep_crashes(c), std::vector<std::string>{});
}

TEST(ReplacementFaults, ConvertedTableReplacesItsSourceOrLeavesIt) {
    const Bytes original = old_fixture_bytes(sample_table("T"));
    ReplaceCase c;
    c.setup = [&] { write_file_bytes("T.ITB", original); };
    c.body = [] { return convert("T.ITB", 1); };
    const Bytes converted = converted_form(c, "T.ITB");
    c.check = [&](const FaultRun& run, const Fault& fault) {
        return check_replacement(run, fault, "T.ITB", "T.bak", original, converted);
    };
    expect_every_fault_and_crash(c);
}

TEST(ReplacementFaults, ConvertedContextFileReplacesItsSourceOrLeavesIt) {
    IcfBytes body;
    body.then(icf_old_variable("RATE", 0, 1)).bytes(icf_old_number("125", 3)).counted_text("rate");
    body.then(icf_old_variable("TITLE", 0, 4)).counted_text("Quarterly").counted_text("title");
    const Bytes original = icf_old_context(body).data;
    ReplaceCase c;
    c.setup = [&] { write_file_bytes("R.ICF", original); };
    c.body = [] { return convert("R.ICF", 4); };
    const Bytes converted = converted_form(c, "R.ICF");
    c.check = [&](const FaultRun& run, const Fault& fault) {
        return check_replacement(run, fault, "R.ICF", "R.bak", original, converted);
    };
    expect_every_fault_and_crash(c);
}

// ppass.igu converted, then given the current name zpass.igu, the earlier
// zpass.igu becoming zpass.bak: both the older file and the earlier
// current one stay whole under one of their names.
TEST(ReplacementFaults, PasswordFileStepKeepsBothFiles) {
    OldFixtureTable older = sample_table("PPASS");
    older.kindByte = 0x83;
    older.security = 0x4321;
    const Bytes original = old_fixture_bytes(older);
    const Bytes earlier = fixture_table_bytes(FixtureTable{});
    ReplaceCase c;
    c.setup = [&] {
        write_file_bytes("ppass.igu", original);
        write_file_bytes("zpass.igu", earlier);
    };
    c.body = [] { return convert("ppass.igu", 3); };
    const Bytes converted = converted_form(c, "zpass.igu");
    c.check = [&](const FaultRun& run, const Fault& fault) -> std::string {
        if (!file_holds("ppass.igu", original) && !file_holds("ppass.bak", original))
            return "the older file is under neither name";
        if (!file_holds("zpass.igu", earlier) && !file_holds("zpass.bak", earlier))
            return "the earlier password file is under neither name";
        if (!file_holds("zpass.igu", earlier) && !holds_converted("zpass.igu", converted))
            return "zpass.igu is not whole";
        if (fault.action == FaultAction::Crash) return "";
        if (run.status == 0)
            return holds_converted("zpass.igu", converted) && file_holds("zpass.bak", earlier)
                       ? ""
                       : "reported done, but not done";
        return run.err.empty() ? "a failure with no message" : "";
    };
    expect_every_fault_and_crash(c);
}

} // namespace
