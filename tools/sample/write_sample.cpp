// Writes the files of a small older installation into a folder, for the
// first steps of the README: three data tables, a context file, a report
// template and the password file PPASS.IGU, all of the older generation,
// laid out by the converter's fixture writers.
// Usage: kova_write_sample FOLDER
#include "icf_fixture.h"
#include "old_fixture.h"
#include "table_fixture.h"

#include <array>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes number(const char* text) {
    const std::array<uint8_t, 8> n = old_number(text);
    return Bytes(n.begin(), n.end());
}

OldFixtureTable customers() {
    OldFixtureTable t;
    t.tableName = "CUSTOMER";
    t.descriptions = true;
    t.fields = {old_field("#MARK", 2, 1), old_field("NAME", 4, 20), old_field("CITY", 4, 14),
                old_field("BALANCE", 1, 8)};
    t.fields[1].description = "Customer name";
    t.fields[3].description = "Amount owed";
    t.records = {
        old_fixture_record(t, {{0}, fixture_bytes("Harbour Supplies"), fixture_bytes("Leeds"), number("1250.5")}),
        old_fixture_record(t, {{0}, fixture_bytes("North Mill"), fixture_bytes("Bradford"), number("0")}),
        old_fixture_record(t, {{0}, fixture_bytes("Oak & Sons"), fixture_bytes("York"), number("-75.25")}),
    };
    return t;
}

OldFixtureTable parts() {
    OldFixtureTable t;
    t.tableName = "PARTS";
    t.fields = {old_field("#MARK", 2, 1), old_field("PART", 4, 8), old_field("DESC", 4, 24), old_field("PRICE", 1, 8)};
    t.fields[1].picture = "!!!!!!!!";
    t.records = {
        old_fixture_record(t, {{0}, fixture_bytes("B-100"), fixture_bytes("Brass hinge"), number("2.4")}),
        old_fixture_record(t, {{0}, fixture_bytes("S-220"), fixture_bytes("Steel bracket"), number("5.75")}),
        old_fixture_record(t, {{1}, fixture_bytes("W-010"), fixture_bytes("Wooden peg (withdrawn)"), number("0.1")}),
        old_fixture_record(t, {{0}, fixture_bytes("G-500"), fixture_bytes("Glass panel"), number("48")}),
    };
    return t;
}

OldFixtureTable orders() {
    OldFixtureTable t;
    t.tableName = "ORDERS";
    t.fields = {old_field("#MARK", 2, 1), old_field("ORDERNO", 1, 8), old_field("CUSTOMER", 4, 20),
                old_field("PART", 4, 8), old_field("QTY", 1, 8)};
    t.records = {
        old_fixture_record(
            t, {{0}, number("1001"), fixture_bytes("Harbour Supplies"), fixture_bytes("B-100"), number("40")}),
        old_fixture_record(t, {{0}, number("1002"), fixture_bytes("Oak & Sons"), fixture_bytes("G-500"), number("2")}),
    };
    return t;
}

// The installation's users: ADMIN (password KOVA) with every access code,
// CLERK (password PEN) who reads with code A and writes with code B.
OldFixtureTable passwords() {
    return old_password_file({{"ADMIN", "KOVA", 0xFFFF, 0xFFFF}, {"CLERK", "PEN", 0x0001, 0x0002}});
}

// A context file of a few variables: a number, a text and a logical.
Bytes budget() {
    IcfBytes b;
    b.then(icf_old_variable("RATE", 0, 1)).bytes(icf_old_number("175", 2)).counted_text("VAT rate in percent");
    b.then(icf_old_variable("TITLE", 0, 4)).counted_text("Budget 1991").counted_text("report title");
    b.then(icf_old_variable("CLOSED", 0, 2)).bytes({0, 0}).no_text();
    return icf_old_context(b).data;
}

// A report template with one form of two items.
Bytes invoice() {
    IcfBytes b = icf_old_variable("HEAD", 16, 0);
    b.then(icf_old_form_item(1, 2, 3, "Customer", {})).then(icf_old_form_item(4, 5, 6, "Date", {})).byte(0);
    b.counted_text("invoice heading");
    return icf_old_template(b, icf_layout_pattern(), 0x5A).data;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kova_write_sample FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    try {
        std::filesystem::create_directories(folder);
        write_old_fixture((folder / "CUSTOMER.ITB").string(), customers());
        write_old_fixture((folder / "PARTS.ITB").string(), parts());
        write_old_fixture((folder / "ORDERS.ITB").string(), orders());
        write_old_fixture((folder / "PPASS.IGU").string(), passwords());
        // A password file is for its owner alone, and its converted form
        // keeps that.
        std::filesystem::permissions(folder / "PPASS.IGU",
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        write_file_bytes((folder / "BUDGET.ICF").string(), budget());
        write_file_bytes((folder / "INVOICE.TPL").string(), invoice());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kova_write_sample: %s\n", e.what());
        return 1;
    }
    return 0;
}
