// Whole-file conversions of report templates.
#include "icf_harness.h"
#include "util/bytes.h"

namespace {

// A variable record in the older format with two form items, the second with an empty byte list so
// that both cases get converted. The zero byte ends the item list, and the counted text after it
// closes the record.
IcfBytes form_variable(const std::string& name) {
    IcfBytes b = icf_old_variable(name, 16, 0);
    b.then(icf_old_form_item(1, 2, 3, "Name", {0x01, 0x00}))
        .then(icf_old_form_item(4, 5, 6, "Date", {}))
        .byte(0)
        .counted_text(std::string("form ") += name);
    return b;
}

// Takes the same name as form_variable and repeats its numbers, so the source and the expected
// output of a test differ only in how the records are encoded. A change to one builder needs the
// same change in the other.
IcfBytes expect_form_variable(const std::string& name) {
    IcfBytes b = expect_variable(name, 16, 0);
    b.then(expect_form_item(1, 2, 3, "Name", {0x01, 0x00}))
        .then(expect_form_item(4, 5, 6, "Date", {}))
        .byte(0)
        .counted_text(std::string("form ") += name);
    return b;
}

TEST_F(IcfTest, TemplateWithoutFormsKeepsItsLayout) {
    const std::vector<uint8_t> layout = icf_layout_pattern();
    const std::vector<uint8_t> old = icf_old_template(IcfBytes(), layout, 0x5A).data;
    Outcome out = convert("REPORT.TPL", old);
    EXPECT_EQ(out.result, 0);
    EXPECT_EQ(out.messages, "");
    const std::vector<uint8_t> now = file("REPORT.TPL");
    EXPECT_TRUE(same_bytes(now, expect_template(IcfBytes(), layout, 0x5A)));
    // The sums are read by indexing back from the end of each file, so a wrong size has to stop
    // the test here.
    ASSERT_EQ(now.size(), old.size());
    const uint16_t oldSum = static_cast<uint16_t>(get2(&old[old.size() - 2]));
    const uint16_t newSum = static_cast<uint16_t>(get2(&now[now.size() - 2]));
    // The opening byte goes from 6 to 22 and the layout is copied unchanged, so the byte sum grows
    // by 22 - 6 = 16. The cast keeps the difference right when the 16-bit sum wraps.
    EXPECT_EQ(static_cast<uint16_t>(newSum - oldSum), 16);
    EXPECT_TRUE(same_bytes(file("REPORT.bak"), old));
}

TEST_F(IcfTest, TemplateFormsAreConverted) {
    IcfBytes body;
    body.then(form_variable("HEAD")).then(form_variable("BODY"));
    IcfBytes expected;
    expected.then(expect_form_variable("HEAD")).then(expect_form_variable("BODY"));
    const std::vector<uint8_t> layout = icf_layout_pattern();
    ASSERT_EQ(convert("FORMS.TPL", icf_old_template(body, layout, 0xFF).data).result, 0);
    EXPECT_TRUE(same_bytes(file("FORMS.TPL"), expect_template(expected, layout, 0xFF)));
}

TEST_F(IcfTest, TemplateWithoutExtensionIsLookedForAsIcf) {
    const std::vector<uint8_t> layout(1449, 0);
    write_file_bytes("REPORT.icf", icf_old_template(IcfBytes(), layout, 0).data);
    // The name passed in differs from the name on disk, so the file is written first and converted
    // in place. The result goes back under the name that was found, REPORT.icf.
    Outcome out = convert_existing("REPORT", 6);
    EXPECT_EQ(out.result, 0);
    EXPECT_TRUE(same_bytes(file("REPORT.icf"), expect_template(IcfBytes(), layout, 0)));
    EXPECT_TRUE(exists("REPORT.bak"));
}

struct FailedTemplate {
    const char* what;
    std::vector<uint8_t> old;
    std::vector<uint8_t> output; // what replaces the source
    int messages;                // times "Error in LOAD" is printed
};

TEST_F(IcfTest, FailedTemplatesAreReplacedWithoutTheirEnd) {
    const std::vector<uint8_t> layout = icf_layout_pattern();
    // The variable's header is already written when its kind is refused, so the output ends after
    // the header and the value 5 is missing.
    IcfBytes simple = icf_old_variable("COUNT", 0, 2);
    simple.word(5).no_text();
    IcfBytes simpleOut;
    simpleOut.byte(22).then(expect_variable("COUNT", 0, 2));
    IcfBytes settings = icf_old_settings({1, 2, 3});
    // After one good item comes a 3, which neither opens another item nor ends the list as 0
    // would. The first item is already in the output by then.
    IcfBytes badItem = icf_old_variable("G", 16, 0);
    badItem.then(icf_old_form_item(1, 2, 3, "x", {})).byte(3);
    IcfBytes badItemOut;
    badItemOut.byte(22).then(expect_variable("G", 16, 0)).then(expect_form_item(1, 2, 3, "x", {}));
    // The sum is compared last, so the forms, the layout and the byte 7 are all written and only
    // the new sum is absent.
    IcfBytes wrongSum;
    wrongSum.byte(22).then(expect_form_variable("F")).byte(0).bytes(layout).byte(7);

    const std::vector<FailedTemplate> cases = {
        {"a simple variable", icf_old_template(simple, layout, 7).data, simpleOut.data, 3},
        {"a record other than a variable", icf_old_template(settings, layout, 7).data, {22}, 2},
        {"a form item not opened by 4", icf_old_template(badItem, layout, 7).data, badItemOut.data, 2},
        {"a wrong check sum", icf_old_template(form_variable("F"), layout, 7, 6, 1).data, wrongSum.data, 2},
    };
    for (const FailedTemplate& c : cases) {
        SCOPED_TRACE(c.what);
        Outcome out = convert("BAD.TPL", c.old);
        EXPECT_EQ(out.result, -1);
        EXPECT_EQ(load_errors(out.messages), c.messages) << out.messages;
        EXPECT_TRUE(same_bytes(file("BAD.TPL"), c.output));
        EXPECT_TRUE(same_bytes(file("BAD.bak"), c.old));
        EXPECT_FALSE(exists("ztmp_tmp.$$$"));
    }
}

TEST_F(IcfTest, TemplateKindWithHighBitIsReadAsContextFile) {
    // 0x86 is not 6: the tag 0 ends a context file at once, and the first
    // two layout bytes do not hold its check sum.
    const std::vector<uint8_t> layout = icf_layout_pattern();
    const std::vector<uint8_t> old = icf_old_template(IcfBytes(), layout, 1, 0x86).data;
    Outcome out = convert("HIGH.TPL", old);
    EXPECT_EQ(out.result, -1);
    EXPECT_EQ(load_errors(out.messages), 2);
    // 20 opens a context file, 0 ends it, and the last two bytes are the sum 20, low byte first.
    // Unlike the failed templates, this output has its end although the result is -1.
    EXPECT_TRUE(same_bytes(file("HIGH.TPL"), {20, 0, 20, 0}));
    EXPECT_TRUE(same_bytes(file("HIGH.bak"), old));
}

} // namespace
