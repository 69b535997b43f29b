// The security scheme, scrambled tables and customized security.
#include "table_test_support.h"

#include "table/scramble_path.h"
#include "table/security.h"

#include <algorithm>
#include <random>
#include <string>

// The expected values follow from adding both bytes of the security value to the key modulo 256,
// and only where the kind byte has bit 7 set: 17 is 0x11, so 0x50 stays as it is even with 0xFFFF.
// A sum below 0x20 gets 0x61 on top. So 0x10 with 0x0102 gives 0x13 and then 0x74, 0x1F with
// 0x0100 lands on 0x20 and stays there, and 0xF0 with 0x2020 gives 0x130, cut to 0x30.
TEST(TableSecurity, EffectiveKey) {
    struct Case {
        uint8_t key;
        uint8_t kind;
        uint16_t security;
        uint8_t expected;
    };
    const Case cases[] = {
        {0x00, 17, 0x1234, 0x00},                                      // no customized security: the table's key
        {0x50, 17, 0xFFFF, 0x50},          {0x00, 0x91, 0x0000, 0x61}, // raised by the addend below the bound
        {0x10, 0x91, 0x0102, 0x13 + 0x61}, {0x1F, 0x91, 0x0100, 0x20}, // at the bound: unchanged
        {0xF0, 0x93, 0x2020, 0x30},                                    // modulo 256
    };
    for (const Case& c : cases)
        EXPECT_EQ(effective_key(c.key, c.kind, c.security), c.expected)
            << int(c.key) << " " << int(c.kind) << " " << c.security;
}

TEST(TableSecurity, ScramblerChainsOnStoredBytes) {
    uint8_t data[2] = {0x00, 0x00};
    // A stored byte is the state XOR the inverted plain byte, and that stored byte, rotated,
    // becomes the next state. For the second byte this is 0x2D XOR 0xFF = 0xD2.
    scramble(data, 2, 0x5A);
    EXPECT_EQ(data[0], 0xA5); // 0x5A XOR NOT 0x00
    EXPECT_EQ(data[1], 0xD2); // state: 0xA5 rotated left by 3 = 0x2D
    std::vector<uint8_t> text(fixture_bytes("a record of some length"));
    std::vector<uint8_t> stored = text;
    scramble(stored.data(), stored.size(), 0x77);
    EXPECT_NE(stored, text);
    std::vector<uint8_t> damaged = stored;
    // Unscrambling takes its state from the stored bytes, so damage at 5 spoils byte 5 itself and,
    // through the state, byte 6. Byte 7 needs only the stored bytes 6 and 7, both intact, so the
    // chain is right again from there.
    damaged[5] ^= 0xFF;
    unscramble(stored.data(), stored.size(), 0x77);
    EXPECT_EQ(stored, text);
    unscramble(damaged.data(), damaged.size(), 0x77);
    for (size_t i = 0; i < text.size(); ++i)
        if (i != 5 && i != 6) {
            EXPECT_EQ(damaged[i], text[i]) << i; // spoils itself and the next only
        }
}

// The scrambler works on vectors (of 64 or 16 bytes, with or without the
// Galois field instructions), words or bytes, whichever the processor does fastest.  Each
// way is checked against a byte-by-byte form of the scheme for lengths
// around the block sizes, every key alignment, starts off any alignment and
// stored bytes that carry every value from block to block.
TEST(TableSecurity, EveryScramblerPathAgreesWithTheByteByByteScheme) {
    // The shift is done in int, so the cast has to drop the bits above 7: with a rotation of 3,
    // 0xA5 gives 0x528 | 0x05 = 0x52D, cut to 0x2D.
    auto rotl = [](uint8_t v) {
        return static_cast<uint8_t>((v << SCRAMBLE_ROTATION) | (v >> (8 - SCRAMBLE_ROTATION)));
    };
    struct PathCase {
        ScramblePath path;
        const char* name;
    };
    const PathCase paths[] = {{ScramblePath::fastest, "fastest"}, {ScramblePath::wide, "wide"},
                              {ScramblePath::gfni, "gfni"},       {ScramblePath::vector, "vector"},
                              {ScramblePath::word, "word"},       {ScramblePath::byte, "byte"}};
    std::vector<size_t> lengths;
    for (size_t length = 0; length <= 70; ++length) lengths.push_back(length);
    // The last length is 8199: 512 blocks of 16 bytes, or 128 of 64, with 7 bytes left over for
    // the tail.
    for (size_t length : {100u, 127u, 128u, 129u, 191u, 4096u + 16 * 256 + 7}) lengths.push_back(length);
    // The fixed seed gives the same bytes on every run, so a failing length and start can be
    // reproduced.
    std::mt19937 random(1234);
    // The chosen path is global and outlives the test. An ASSERT that fails returns from the
    // function at once, so the old path is put back by a destructor and not by a last statement.
    struct Restore {
        ScramblePath before = set_scramble_path(ScramblePath::fastest);
        ~Restore() { set_scramble_path(before); }
    } restore;
    for (const PathCase& p : paths) {
        // A processor without the needed instructions skips the path; forcing it there could not
        // give a meaningful result.
        if (!scramble_path_available(p.path)) continue;
        set_scramble_path(p.path);
        SCOPED_TRACE(p.name);
        for (unsigned key : {0x00u, 0x01u, 0x5Au, 0xFFu}) {
            for (size_t length : lengths) {
                for (size_t start : {0u, 1u, 7u, 15u}) {
                    std::vector<uint8_t> plain(length);
                    for (size_t i = 0; i < length; ++i) plain[i] = static_cast<uint8_t>(random());
                    std::vector<uint8_t> expected(length);
                    // The reference is worked out from the plain bytes alone, one at a time,
                    // without any call to the code under test. The key serves as the state for the
                    // first byte.
                    uint8_t state = static_cast<uint8_t>(key);
                    for (size_t i = 0; i < length; ++i) {
                        expected[i] = static_cast<uint8_t>(state ^ static_cast<uint8_t>(~plain[i]));
                        state = rotl(expected[i]);
                    }
                    const std::string where = "key " + std::to_string(key) + " length " + std::to_string(length) +
                                              " start " + std::to_string(start);
                    // One extra byte of 0xEE after the data shows a write past the end. With
                    // length 0 that byte is the very one `data` points at, so even an empty call
                    // must leave it alone.
                    std::vector<uint8_t> buffer(start + length + 1, 0xEE);
                    uint8_t* data = buffer.data() + start;
                    std::copy(plain.begin(), plain.end(), data);
                    scramble(data, length, static_cast<uint8_t>(key));
                    ASSERT_TRUE(std::equal(expected.begin(), expected.end(), data)) << where;
                    ASSERT_EQ(buffer[start + length], 0xEE) << "past the end, " << where;
                    std::vector<uint8_t> scrambledCopy(start + length + 1, 0xEE);
                    scramble_copy(scrambledCopy.data() + start, plain.data(), length, static_cast<uint8_t>(key));
                    ASSERT_TRUE(std::equal(expected.begin(), expected.end(), scrambledCopy.data() + start))
                        << "scrambled copy, " << where;
                    ASSERT_EQ(scrambledCopy[start + length], 0xEE) << "scrambled copy past the end, " << where;
                    std::vector<uint8_t> copyBuffer(start + length + 1, 0xEE);
                    // The source here is the scrambled buffer itself. It must come through
                    // unchanged, because the in-place unscramble below still needs the stored
                    // bytes.
                    unscramble_copy(copyBuffer.data() + start, data, length, static_cast<uint8_t>(key));
                    ASSERT_TRUE(std::equal(plain.begin(), plain.end(), copyBuffer.data() + start)) << "copy, " << where;
                    ASSERT_EQ(copyBuffer[start + length], 0xEE) << "copy past the end, " << where;
                    ASSERT_TRUE(std::equal(expected.begin(), expected.end(), data))
                        << "stored bytes untouched, " << where;
                    unscramble(data, length, static_cast<uint8_t>(key));
                    ASSERT_TRUE(std::equal(plain.begin(), plain.end(), data)) << where;
                }
            }
        }
    }
}

TEST_F(TableTest, ScrambledTableRoundTrip) {
    FixtureTable t = sample_table();
    t.scrambleKey = 0x37;
    t.records.push_back(sample_record(t, 0, "SECRET", 3));
    write_fixture_table(path("s.itb"), t);
    std::vector<uint8_t> raw = read_file_bytes(path("s.itb"));
    // Finding nothing, which search reports as the end, shows that the record is not in the file
    // in plain form.
    EXPECT_EQ(std::search(raw.begin(), raw.end(), t.records[0].begin(), t.records[0].end()), raw.end());

    TableHandle h = table_open(17, path("s.itb").c_str(), TABLE_READWRITE, 1);
    ASSERT_NE(h, nullptr);
    TableInfo info;
    ASSERT_EQ(table_info(h, &info), 0);
    // Level 2 goes with a table that has a key of its own but no customized security. The next
    // test meets the other two: 1 for key 0 and 0 for a key together with customized security.
    EXPECT_EQ(info.securityLevel, 2);
    ASSERT_EQ(table_goto(h, 1, GOTO_RECORD), 0);
    char name[10];
    ASSERT_EQ(table_get_field(h, "NAME", name), 0);
    EXPECT_STREQ(name, "SECRET");
    // The new record is not flushed here, so it is table_close that has to write it, scrambled
    // with the table's key.
    ASSERT_EQ(table_append(h, nullptr), 0);
    ASSERT_EQ(table_put_field(h, "NAME", "SECOND"), 0);
    ASSERT_EQ(table_close(h), 0);

    FixtureTable back = read_fixture_table(path("s.itb"));
    ASSERT_EQ(back.records.size(), 2u);
    // The fixture reader counts records from 0 and table_goto from 1, so index 1 is the appended
    // record.
    EXPECT_EQ(stored_name(back, 1), "SECOND");
    EXPECT_EQ(back.fields[1].picture, "!!!!!!!!!"); // descriptor area scrambled back the same
}

TEST_F(TableTest, CustomizedSecurityTiesTablesToThePasswordFile) {
    FixtureTable pass = sample_table();
    pass.kindByte = TABLE_KIND_PASSWORD | TABLE_CUSTOM_SECURITY;
    pass.scrambleKey = 0; // scrambled all the same, by the security bytes
    // The bytes add up to 0x15, which is below 0x20, so key 0 becomes 0x15 + 0x61 = 0x76 and the
    // file is scrambled after all.
    pass.securityValue = 0x0B0A;
    pass.records.push_back(sample_record(pass, 0, "USER"));
    write_fixture_table(path("zpass.igu"), pass);
    std::vector<uint8_t> raw = read_file_bytes(path("zpass.igu"));
    // The key depends on these two bytes, so a reader must have them before it can unscramble
    // anything. They are stored low byte first.
    EXPECT_EQ(raw[158 + 329 - 2], 0x0A); // security bytes in plain
    EXPECT_EQ(raw[158 + 329 - 1], 0x0B);

    FixtureTable data = sample_table();
    data.kindByte = TABLE_KIND_GENERAL | TABLE_CUSTOM_SECURITY;
    data.scrambleKey = 0x44;
    data.securityValue = 0x0B0A;
    data.records.push_back(sample_record(data, 0, "DATA"));
    write_fixture_table(path("data.itb"), data);
    FixtureTable other = data;
    // One bit away from the password file's value, to show that a near match is not enough.
    other.securityValue = 0x0B0B;
    write_fixture_table(path("other.itb"), other);

    // Before the password file is opened the security value is 0.
    EXPECT_EQ(table_open(17, path("data.itb").c_str(), TABLE_READONLY, 1), nullptr);
    // Both files are intact; only the value in force, still 0, differs from the one stored in
    // data.itb.
    EXPECT_EQ(table_error(0), TE_ACCESS_DENIED);

    // Opening the password file is what sets the engine's security value. The value stays after
    // the handle is discarded, and the two opens of data tables further down rely on that.
    TableHandle p = table_open(TABLE_KIND_PASSWORD, path("zpass.igu").c_str(), TABLE_READONLY, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(table_security_value(), 0x0B0A);
    TableInfo info;
    ASSERT_EQ(table_info(p, &info), 0);
    EXPECT_EQ(info.securityLevel, 1); // scrambleKey 0 gives 1 even with bit 7
    ASSERT_EQ(table_goto(p, 1, GOTO_RECORD), 0);
    // Byte 0 of a record is #MARK, so the name starts at byte 1. Reading 'U' there proves that the
    // right key was derived.
    EXPECT_EQ(table_record_data(p)[1], 'U');
    table_discard(p);

    TableHandle d = table_open(17, path("data.itb").c_str(), TABLE_READONLY, 1);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(table_info(d, &info), 0);
    // The table has both a key, 0x44, and customized security, which gives level 0.
    EXPECT_EQ(info.securityLevel, 0);
    ASSERT_EQ(table_goto(d, 1, GOTO_RECORD), 0);
    EXPECT_EQ(table_record_data(d)[1], 'D');
    table_discard(d);
    EXPECT_EQ(table_open(17, path("other.itb").c_str(), TABLE_READONLY, 1), nullptr);
    EXPECT_EQ(table_error(0), TE_ACCESS_DENIED);

    // Kind 0 also takes the security value, from any table kind.
    table_reset_engine_state();
    // The same file was refused a moment ago as kind 17. Kind 0 does not compare the value but
    // adopts it, so the engine now holds 0x0B0B.
    TableHandle any = table_open(0, path("other.itb").c_str(), TABLE_READONLY, 1);
    ASSERT_NE(any, nullptr);
    EXPECT_EQ(table_security_value(), 0x0B0B);
    table_discard(any);
}

TEST_F(TableTest, FailedOpenOfAPasswordFileLeavesTheSecurityValue) {
    FixtureTable pass = sample_table();
    pass.kindByte = TABLE_KIND_PASSWORD | TABLE_CUSTOM_SECURITY;
    pass.securityValue = 0x1111;
    std::vector<uint8_t> bytes = fixture_table_bytes(pass);
    // The stored fields are 1 + 10 + 8 + 2 = 21 bytes wide, as the virtual TOTAL takes no room in
    // the record, so 99 cannot match.
    bytes[20] = 99; // recordLength no longer the sum of the widths
    write_file_bytes(path("zpass.igu"), bytes);
    // The value differs both from the file's 0x1111 and from the 0 of a reset, so the check at the
    // end notices either one being put in its place.
    table_set_security_value(0x2222);
    EXPECT_EQ(table_open(TABLE_KIND_PASSWORD, path("zpass.igu").c_str(), TABLE_READONLY, 0), nullptr);
    EXPECT_EQ(table_error(0), TE_FILE_TYPE);
    EXPECT_EQ(table_security_value(), 0x2222);
}

// Putting a password file under customized security record by record, as
// the user manager does: read with the old key, write with the new one,
// then the header and descriptor area with the new security bytes.
// The user manager works in shared mode; exclusive mode holds records in
// its window, which must not mix the two keys up.
TEST_F(TableTest, PasswordFileCanBePutUnderCustomizedSecurity) {
    for (int exclusive : {0, 1}) {
        // The second round would otherwise start with the security value that the first one left
        // behind.
        table_reset_engine_state();
        FixtureTable pass = sample_table();
        pass.kindByte = TABLE_KIND_PASSWORD;
        pass.scrambleKey = 0x22;
        for (const char* user : {"ANN", "BOB", "CY"}) pass.records.push_back(sample_record(pass, 0, user));
        write_fixture_table(path("zpass.igu"), pass);

        TableHandle h = table_open(TABLE_KIND_PASSWORD, path("zpass.igu").c_str(), TABLE_READWRITE, exclusive);
        ASSERT_NE(h, nullptr);
        const uint16_t value = 0x3039;
        table_set_security_value(value);
        // Both the new key and the old kind byte are taken before the loop, since the loop keeps
        // switching the handle between the two states.
        const uint8_t newKey = secured_key(table_scramble_key(h), value);
        const uint8_t plainKind = table_kind_byte(h);
        for (int32_t n = 1; n <= 3; ++n) {
            // The record has to be read while the handle still has the old kind and key. Only then
            // is the handle switched, so that the flush writes the same record with the new key.
            ASSERT_EQ(table_goto(h, n, GOTO_RECORD), 0);
            table_set_kind_byte(h, plainKind | TABLE_CUSTOM_SECURITY);
            table_set_effective_key(h, newKey);
            // No field was changed, so the record must be marked as modified by hand for the flush
            // to write it.
            ASSERT_EQ(table_set_record_modified(h), 0);
            ASSERT_EQ(table_flush(h), 0);
            // Back to the old state before the next table_goto, which would otherwise unscramble a
            // record still under the old key with the new one.
            table_set_kind_byte(h, plainKind);
            table_set_effective_key(h, table_scramble_key(h));
        }
        // Now that all three records are converted the switch is final, and the header and
        // descriptor area can follow. Until then the file's header still describes the old scheme.
        table_set_kind_byte(h, plainKind | TABLE_CUSTOM_SECURITY);
        table_set_effective_key(h, newKey);
        ASSERT_EQ(table_write_header(h), 0);
        ASSERT_EQ(table_discard(h), 0);
        SCOPED_TRACE(exclusive ? "exclusive" : "shared");

        FixtureTable back = read_fixture_table(path("zpass.igu"));
        EXPECT_EQ(back.kindByte, TABLE_KIND_PASSWORD | TABLE_CUSTOM_SECURITY);
        EXPECT_EQ(back.securityValue, value);
        ASSERT_EQ(back.records.size(), 3u);
        EXPECT_EQ(stored_name(back, 2), "CY");
        EXPECT_EQ(back.fields[1].name, "NAME");

        // Clears the value set by hand above, so the one seen after opening can only come from the
        // file.
        table_reset_engine_state();
        h = table_open(TABLE_KIND_PASSWORD, path("zpass.igu").c_str(), TABLE_READONLY, 0);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(table_security_value(), value);
        ASSERT_EQ(table_goto(h, 2, GOTO_RECORD), 0);
        EXPECT_EQ(table_record_data(h)[1], 'B');
        table_discard(h);
    }
}
