// key_define: refusals, return values, sequence matching after definitions
// and the shape of the node array after insertions in the middle.
#include "screen_fixture.h"

#include <string>
#include <vector>

namespace {

// Every list reached from the table is contiguous, ends with a last flag,
// links only to later nodes inside the array, and every node belongs to
// exactly one reached list.
void expect_tree_well_formed() {
    const KeyTreeState& t = key_tree_state();
    int size = static_cast<int>(t.nodes.size());
    std::vector<int> seen(size, 0);
    std::vector<int> lists;
    for (int b = 0; b < 256; ++b)
        if (t.table[b] < 0) lists.push_back(key_link_target(t.table[b]));
    while (!lists.empty()) {
        int n = lists.back();
        lists.pop_back();
        ASSERT_GE(n, 0);
        ASSERT_LT(n, size);
        for (;; ++n) {
            ASSERT_LT(n, size) << "list runs off the array";
            if (++seen[n] > 1) {
                ADD_FAILURE() << "node " << n << " reached twice";
                return;
            }
            if (t.nodes[n].code < 0) {
                int target = key_link_target(t.nodes[n].code);
                EXPECT_GT(target, n) << "link to an earlier node";
                lists.push_back(target);
            }
            if (t.nodes[n].last) break;
        }
    }
    for (int n = 0; n < size; ++n) EXPECT_EQ(seen[n], 1) << "node " << n;
}

using KeyDefine = ScreenTest;

TEST_F(KeyDefine, RefusesBadArguments) {
    EXPECT_EQ(key_define("123456789", 300), -1);
    EXPECT_EQ(key_define("", 300), -1);
    EXPECT_EQ(key_define(nullptr, 300), -1);
    EXPECT_EQ(key_define("a", -1), -1);
    EXPECT_EQ(key_define("a", FMOUSE), -1);
    EXPECT_EQ(key_define("a", 32768), -1); // no 16-bit key code
    EXPECT_EQ(read_keys("a", 1), std::vector<int>{'a'});
    EXPECT_EQ(key_define("12345678", 300), '1');
    expect_tree_well_formed();
}

TEST_F(KeyDefine, SingleByteGetsNewCode) {
    EXPECT_EQ(key_define("A", 300), 65);
    EXPECT_EQ(read_keys("AB", 2), (std::vector<int>{300, 'B'}));
    EXPECT_EQ(key_define("A", 301), 300);
    EXPECT_EQ(key_define("\x05", 'u'), FUP);
    EXPECT_EQ(read_keys("\x05", 1), std::vector<int>{'u'});
}

TEST_F(KeyDefine, EscapeSequenceKeepsLoneEscape) {
    EXPECT_EQ(key_define("\x1b[A", FUP), FABORT);
    struct Case {
        const char* what;
        std::string input;
        std::vector<int> keys;
    };
    const Case cases[] = {
        {"lone Esc", "\x1b", {FABORT}},
        {"Esc [ A", "\x1b[A", {FUP}},
        {"Esc [ B", "\x1b[B", {FABORT, '[', 'B'}},
        {"Esc [ then Esc [ A", "\x1b[\x1b[A", {FABORT, '[', FUP}},
        {"Esc x", "\x1bx", {FABORT, 'x'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(read_keys(c.input, c.keys.size()), c.keys);
        EXPECT_EQ(vterm_pending_input(), 0u);
    }
    expect_tree_well_formed();
}

TEST_F(KeyDefine, ReplacingAndExtendingSequences) {
    EXPECT_EQ(key_define("\x1b[A", FUP), FABORT);
    EXPECT_EQ(key_define("\x1b[A", FDOWN), FUP);  // replaced code
    EXPECT_EQ(key_define("\x1b[B", FSDOWN), 0);   // new below a start
    EXPECT_EQ(key_define("\x1b", FHELP), FABORT); // Esc's own meaning
    EXPECT_EQ(key_define("\x1b[", FSUP), 0);      // a prefix gets a code
    EXPECT_EQ(key_define("\x1b[AB", FEND), 0);    // longer than a defined one
    expect_tree_well_formed();
    struct Case {
        std::string input;
        std::vector<int> keys;
    };
    const Case cases[] = {
        {"\x1b", {FHELP}},       {"\x1b[A", {FDOWN}}, {"\x1b[B", {FSDOWN}},      {"\x1b[", {FSUP}},
        {"\x1b[C", {FSUP, 'C'}}, {"\x1b[AB", {FEND}}, {"\x1b[AC", {FDOWN, 'C'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(read_keys(c.input, c.keys.size()), c.keys);
    }
}

TEST_F(KeyDefine, ControlByteWithOwnMeaningBecomesSequenceStart) {
    EXPECT_EQ(key_define("\x05\x05", FCTRLY), FUP);
    EXPECT_EQ(read_keys("\x05", 1), std::vector<int>{FUP});
    EXPECT_EQ(read_keys("\x05\x05", 1), std::vector<int>{FCTRLY});
    EXPECT_EQ(read_keys("\x05x", 2), (std::vector<int>{FUP, 'x'}));
    // A plain character that starts a sequence keeps being itself.
    EXPECT_EQ(key_define("ab", 400), 'a');
    EXPECT_EQ(read_keys("abac", 3), (std::vector<int>{400, 'a', 'c'}));
    expect_tree_well_formed();
}

TEST_F(KeyDefine, InsertingEarlierNodesRenumbersLaterLinks) {
    // Lists for Esc and Ctrl-E lie after the extended-key lists; new
    // extended keys are inserted in the middle of the array.
    ASSERT_EQ(key_define("\x1b[A", FUP), FABORT);
    ASSERT_EQ(key_define("\x1bOP", FF1), 0);
    ASSERT_EQ(key_define("\x05\x05", FCTRLY), FUP);
    EXPECT_EQ(key_define("\xff\x10", FSPLIT), 0);
    EXPECT_EQ(key_define("\xff\x11\x12", FHELP), 0);
    EXPECT_EQ(key_define("\x1b[1~", FSTART), 0);
    expect_tree_well_formed();

    struct Case {
        std::string input;
        std::vector<int> keys;
    };
    const Case cases[] = {
        {std::string("\0\x10", 2), {FSPLIT}},
        {std::string("\0\x11\x12", 3), {FHELP}},
        // 0, 17 alone is no defined sequence: the 0 is swallowed and 17
        // reads as its own single-byte meaning.
        {std::string("\0\x11", 2), {FILINE}},
        {std::string("\0\x48", 2), {FUP}},
        {std::string("\0\x74", 2), {FNEXT}},
        {std::string("\0\x71", 2), {FALT_F1 + 9}},
        {"\x1b[A", {FUP}},
        {"\x1bOP", {FF1}},
        {"\x1b[1~", {FSTART}},
        {"\x1b", {FABORT}},
        {"\x05\x05", {FCTRLY}},
        {"\x05", {FUP}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.input));
        EXPECT_EQ(read_keys(c.input, c.keys.size()), c.keys);
    }
}

TEST_F(KeyDefine, FullNodeArrayRefusesNewNodesAndKeepsTheTree) {
    // Links are 16-bit: the array holds at most 32768 nodes.  Distinct
    // eight-byte sequences below Esc fill it.
    auto sequence = [](int i) {
        std::string s = "\x1b";
        for (int k = 0; k < 3; ++k, i /= 26) s += static_cast<char>('a' + i % 26);
        return s + "wxyz";
    };
    int accepted = 0;
    for (int i = 0; i < 26 * 26 * 26; ++i) {
        int result = key_define(sequence(i).c_str(), 1000 + i % 1000);
        if (result == -1) break;
        accepted = i + 1;
    }
    ASSERT_GT(accepted, 0);
    ASSERT_LT(accepted, 26 * 26 * 26) << "never refused";
    EXPECT_LE(key_tree_state().nodes.size(), 32768u);
    expect_tree_well_formed();

    EXPECT_EQ(read_keys(sequence(accepted - 1), 1), std::vector<int>{1000 + (accepted - 1) % 1000});
    EXPECT_EQ(read_keys("\x1b", 1), std::vector<int>{FABORT});
    EXPECT_EQ(read_keys(std::string("\0\x48", 2), 1), std::vector<int>{FUP});
    // Replacing a code needs no node.
    EXPECT_EQ(key_define(sequence(0).c_str(), 999), 1000);
    EXPECT_EQ(read_keys(sequence(0), 1), std::vector<int>{999});
    // A byte that was to become a sequence start is swallowed from then on.
    EXPECT_EQ(key_define("qz", 500), -1);
    EXPECT_EQ(read_keys("qa", 1), std::vector<int>{'a'});
    expect_tree_well_formed();
}

} // namespace
