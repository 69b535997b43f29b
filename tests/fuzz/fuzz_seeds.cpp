// Seed corpora of the fuzz targets: small valid inputs laid out by the
// fixture writers, one for each kind of record or option worth a start.
#include "fuzz_targets.h"

#include "icf_fixture.h"
#include "old_fixture.h"
#include "table_fixture.h"

#include <string>

namespace {

// Fields of every type, a picture, a virtual field with its expression and
// descriptions; two records, one marked deleted.
FixtureTable seed_table(uint8_t kindByte) {
    FixtureTable t;
    t.kindByte = kindByte;
    t.fields = {
        {"#MARK", 2, 1},
        {"NAME", 4, 10, 0xFFFF, 0xFFFF, "!!!!!!!!!", {}, "The name"},
        {"TOTAL", 1 | 0x80, 8, 0xFFFF, 0xFFFF, "", {0xE9, 'N', 0, 0xF9, 1, 2}, "A sum"},
        {"NUM", 1, 8},
        {"CODE", 3, 2},
    };
    // Four values for five fields: TOTAL is virtual and gets none, so they belong to #MARK, NAME,
    // NUM and CODE in turn.
    t.records.push_back(fixture_record(t, {{0}, fixture_bytes("ALPHA"), {1, 2, 3, 4, 5, 6, 7, 8}, {1, 0}}));
    t.records.push_back(fixture_record(t, {{1}, fixture_bytes("BETA"), {8, 7, 6, 5, 4, 3, 2, 1}, {2, 0}}));
    return t;
}

OldFixtureTable seed_old_table(uint8_t kindByte) {
    OldFixtureTable t;
    t.kindByte = kindByte;
    // The mask drops the top bit, so 0x83 gives 3 and is named PPASS just as a plain 3 is; 1 gives
    // SAMPLE.
    t.tableName = (kindByte & 0x7F) == 3 ? "PPASS" : "SAMPLE";
    t.descriptions = true;
    t.fields = {old_field("#MARK", 2, 1), old_field("NAME", 4, 10), old_field("PRICE", 1, 8)};
    t.fields[1].picture = "!!!!!!!!!!";
    t.fields[1].description = "The name";
    OldFixtureField total = old_field("TOTAL", 1 | 0x80, 8);
    std::array<uint8_t, 8> two = old_number("2");
    // Sixteen bytes in the end: 0xE9, PRICE with its NUL, 0xF8, then the eight bytes of the number
    // 2 appended below.
    total.expression = {0xE9, 'P', 'R', 'I', 'C', 'E', 0, 0xF8};
    total.expression.insert(total.expression.end(), two.begin(), two.end());
    t.fields.push_back(total);
    std::array<uint8_t, 8> price = old_number("12.5");
    t.records = {
        old_fixture_record(t, {{0}, {'A', 'p', 'p', 'l', 'e'}, {price.begin(), price.end()}}),
        old_fixture_record(t, {{1}, {'P', 'e', 'a', 'r'}, {0x80}}),
    };
    return t;
}

IcfBytes seed_form(const std::string& name) {
    IcfBytes b = icf_old_variable(name, 16, 0);
    b.then(icf_old_form_item(1, 2, 3, "Name", {0x01, 0x00}))
        .then(icf_old_form_item(4, 5, 6, "Date", {}))
        .byte(0)
        .counted_text("form " + name);
    return b;
}

// One burst: its length byte and the bytes.
void burst(FuzzBytes* input, const std::string& bytes) {
    // One byte holds the length, so a burst may have at most 255 bytes; 256 would be written as 0.
    // The three bytes of "a\x7f\r" become 3, 'a', 0x7F, '\r'.
    input->push_back(static_cast<uint8_t>(bytes.size()));
    input->insert(input->end(), bytes.begin(), bytes.end());
}

// The options byte comes first and the bursts follow with nothing between them: options 0 and a
// lone Escape give 00 01 1B.
FuzzBytes keyboard_input(uint8_t options, const std::vector<std::string>& bursts) {
    FuzzBytes input = {options};
    for (const std::string& b : bursts) burst(&input, b);
    return input;
}

} // namespace

std::vector<FuzzBytes> fuzz_table_seeds() {
    FixtureTable general = seed_table(17 | 0x40);
    FixtureTable scrambled = seed_table(17);
    scrambled.scrambleKey = 0x5A;
    scrambled.blockSize = 0;
    FixtureTable password = seed_table(19 | 0x80);
    password.scrambleKey = 0x33;
    password.securityValue = 0x4321;
    FixtureTable dictionary = seed_table(23 | 0x40);
    dictionary.exclusiveOnly = 1;
    // Keeps the field list, so this is a table with a full description and no record.
    FixtureTable empty = seed_table(17);
    empty.records.clear();
    return {fixture_table_bytes(general), fixture_table_bytes(scrambled), fixture_table_bytes(password),
            fixture_table_bytes(dictionary), fixture_table_bytes(empty)};
}

std::vector<FuzzBytes> fuzz_convert_table_seeds() {
    OldFixtureTable plain = seed_old_table(1);
    // NAME and its description text stay set in the fixture; only the flag differs from the first
    // seed.
    plain.descriptions = false;
    OldFixtureTable secured = seed_old_table(0x83);
    secured.security = 0x4321;
    return {old_fixture_bytes(seed_old_table(1)), old_fixture_bytes(plain), old_fixture_bytes(seed_old_table(3)),
            old_fixture_bytes(secured)};
}

std::vector<FuzzBytes> fuzz_convert_context_seeds() {
    // The three groups in one context, so that one seed also leads from each kind of record to the
    // next.
    IcfBytes all;
    all.then(icf_old_rich_variables()).then(icf_old_rich_settings()).then(icf_old_rich_sheets());
    return {icf_old_context(icf_old_rich_variables()).data, icf_old_context(icf_old_rich_settings()).data,
            icf_old_context(icf_old_rich_sheets()).data, icf_old_context(all).data};
}

std::vector<FuzzBytes> fuzz_convert_template_seeds() {
    // Two forms one after the other; the first seed below has none.
    IcfBytes forms;
    forms.then(seed_form("HEAD")).then(seed_form("BODY"));
    return {icf_old_template(IcfBytes(), icf_layout_pattern(), 0x5A).data,
            icf_old_template(forms, icf_layout_pattern(), 0xFF).data};
}

std::vector<FuzzBytes> fuzz_keyboard_seeds() {
    // SGR mouse reports, button;column;row, ending in M for a press and m for a release: left
    // button down and up, a drag (32 added), the right button (2) and the wheel (64).
    const std::string mouse = "\x1b[<0;10;5M\x1b[<0;10;5m\x1b[<32;11;6M\x1b[<2;80;25M\x1b[<64;1;1M";
    // Where a burst ends matters: Escape stands alone in one and begins "\x1bx" in the next, and
    // the third input stops inside a sequence, at "\x1bO". The byte \xe9 alone is not valid UTF-8,
    // while \xc3\xa9 is. The last input passes the length 4 because its literal starts with a NUL,
    // where a string built without a length would end, empty.
    return {
        keyboard_input(0, {"\x1b[A\x1b[B\x1bOP\x1b[1;5C\x1b[3~\x1b[15;2~", "a\x7f\r", "\x1b", "\x1bx"}),
        keyboard_input(0, {mouse, "\x1b[<0;200;900M"}),
        keyboard_input(0x10, {"\xc3\xa9\xe2\x94\x80z", "\x1b[Z\x1b[2$\x1b[7^", "\x1bO"}),
        keyboard_input(0x0A, {"\xe9\x08\x1b[H\x1b[F"}),
        keyboard_input(0x01, {std::string("\x00\x48\x00\x3b", 4) + "ab\r\n\x03"}),
    };
}
