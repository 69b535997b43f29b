// Choice 8: customized security.
#include "keyward_harness.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

const std::vector<User> kUsers = {
    {"ADMIN", "SECRET", ALL, ALL},
    {"GONE", "OLD", ALL, ALL, true},
    {"TWIN", "TWO", 0x0003, 0x0002},
};

// The sum of the six date and time fields keyward adds to the number, at
// the second `when` of time(), the clock keyward reads.
uint16_t time_sum_at(std::time_t when) {
    std::tm t{};
    localtime_r(&when, &t);
    return static_cast<uint16_t>(t.tm_sec + t.tm_min + t.tm_hour + t.tm_mday + t.tm_mon + t.tm_year);
}

// Runs choice 8 with `number` and checks the security value against the
// number plus the time sum of a second between the clock's readings before
// and after the run (a loaded machine may take more than a second), in 16
// bits.
void expect_security_value(const std::string& number, uint16_t entered) {
    KeywardFolder dir;
    write_password_file(dir, kUsers);
    const std::time_t before = std::time(nullptr);
    RunResult run = run_keyward(dir, "ADMIN\nSECRET\n8\n" + number + "\n0\n");
    const std::time_t after = std::time(nullptr);
    ASSERT_EQ(run.status, 0) << run.err;
    FixtureTable table = read_fixture_table(dir.password_file());
    uint16_t value = table.securityValue;
    bool matched = false;
    for (std::time_t when = before; when <= after; ++when)
        matched = matched || value == uint16_t(entered + time_sum_at(when));
    EXPECT_TRUE(matched) << number << ": " << value << " for the seconds " << before << " to " << after;
    auto users = users_in(table);
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[1].name, "TWIN");
}

TEST(SecurityTest, ValueIsTheLeadingNumberPlusTheTimeSumIn16Bits) {
    const struct {
        const char* line;
        uint16_t number;
    } cases[] = {{"12345", 12345}, {"", 0}, {"none", 0}, {"3 4", 3}, {"65535", 65535}, {"70000", 4464}};
    for (const auto& c : cases) expect_security_value(c.line, c.number);
}

TEST(SecurityTest, RecordsAreRewrittenUnderTheNewKeyAndChoice8IsGone) {
    KeywardFolder dir;
    write_password_file(dir, kUsers);
    RunResult run = run_keyward(dir, "TWIN\nTWO\n8\n12345\n7\n0\n");
    EXPECT_EQ(run.status, 0) << run.err;
    std::string expected = std::string(TITLE_AND_LOGIN) + menu_text(true) + "\n\n" +
                           "\nEnter unique 5-digit Security Number: " + menu_text(false) + "\n\n" + list_header() +
                           list_line("ADMIN", 0x0003, 0x0002) + list_line("TWIN", 0x0003, 0x0002) + "\n\n" +
                           menu_text(false) + "\n\n";
    EXPECT_EQ(run.out, expected);

    // The fixture reader unscrambles with the key the kind byte, the
    // table key and the security bytes give: every record must decode.
    FixtureTable table = read_fixture_table(dir.password_file());
    EXPECT_EQ(table.kindByte, 19 | 0x80);
    EXPECT_EQ(table.scrambleKey, 0x5A);
    // The number entered plus the sum of the date and time fields.
    EXPECT_GE(table.securityValue, 12345 + 100);
    EXPECT_LE(table.securityValue, 12345 + 400);
    ASSERT_EQ(table.fields.size(), 5u);
    EXPECT_EQ(table.fields[1].name, "U");
    auto users = users_in(table);
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[0].name, "ADMIN");
    EXPECT_EQ(users[0].password, "SECRET");
    EXPECT_EQ(users[1].name, "TWIN");
    EXPECT_EQ(users[1].read, 0x0003);

    // Next run: the log-in still works, and '8' is refused like any other
    // invalid character.
    RunResult again = run_keyward(dir, "ADMIN\nSECRET\n8\n0\n");
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, std::string(TITLE_AND_LOGIN) + menu_text(false) + "\n" + CHOICE_PROMPT + "\n\n");
}

TEST(SecurityTest, UserAddedBeforeChoice8IsRekeyedToo) {
    KeywardFolder dir;
    write_password_file(dir, kUsers);
    RunResult run = run_keyward(dir, "ADMIN\nSECRET\n1\nNEW\nPW\n\ny\n\ny\n8\nnone\n0\n");
    EXPECT_EQ(run.status, 0) << run.err;
    FixtureTable table = read_fixture_table(dir.password_file());
    EXPECT_EQ(table.kindByte, 19 | 0x80);
    EXPECT_GE(table.securityValue, 0x20);
    auto users = users_in(table);
    ASSERT_EQ(users.size(), 3u);
    EXPECT_EQ(users[2].name, "NEW");
    EXPECT_EQ(users[2].password, "PW");
}

// A password file whose last record is cut short is refused at the start,
// before any record could be written under a new key.
TEST(SecurityTest, DamagedFileIsLeftAsItWas) {
    KeywardFolder dir;
    auto bytes = fixture_table_bytes(password_table(kUsers));
    bytes.resize(bytes.size() - 10); // the last record is cut short
    write_file_bytes(dir.password_file(), bytes);
    RunResult run = run_keyward(dir, "ADMIN\nSECRET\n8\n777\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "\n\nThe password file is not present\n\n");
    EXPECT_EQ(read_file_bytes(dir.password_file()), bytes);
}

} // namespace
