// The dictionary store: the key comparison, trimming, the order of the
// two lists, and what a record holds after a load and a save.
#include "lexkeep_fixture.h"

#include "dictionary.h"
#include "order_index.h"

#include <random>

namespace {

int sign(int v) { return (v > 0) - (v < 0); }

struct CompareCase {
    const char* a;
    const char* b;
    int expected; // sign
};

TEST(CompareKeys, IgnoresLetterCaseAndAllWhiteSpace) {
    const CompareCase cases[] = {
        {"Data Base", "database", 0},
        {"Net Work", "network", 0},
        {" \t\r\n\fabc", "abc", 0},
        {"a b c", "abc", 0},
        {"", "", 0},
        {" ", "", 0},  // white space only equals empty
        {"\v", "", 1}, // vertical tab is not white space
        {"abc", "abd", -1},
        {"ab", "abc", -1},
        {"Z", "a", 1},    // 'z' after lowering
        {"[", "a", -1},   // only A-Z change: '[' stays below 'a'
        {"\xe9", "z", 1}, // bytes compare unsigned
        {"data", "Dat a base", -1},
    };
    for (const CompareCase& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.a + "\" vs \"" + c.b + "\"");
        EXPECT_EQ(sign(compareKeys(c.a, c.b)), c.expected);
        EXPECT_EQ(sign(compareKeys(c.b, c.a)), -c.expected);
    }
}

TEST(TrimTrailingBlanks, KeepsTheFirstCharacter) {
    const std::pair<std::string, std::string> cases[] = {
        {"term  ", "term"}, {"term\t\r\n", "term"}, {"   ", " "},       {"", ""},
        {"a b ", "a b"},    {"x\v", "x\v"},         {" lead", " lead"},
    };
    for (const auto& [in, out] : cases) {
        std::string s = in;
        trimTrailingBlanks(s);
        EXPECT_EQ(s, out) << "\"" << in << "\"";
    }
}

// The keys a one-by-one insertion walks into a given order: ties, case and
// blank variants, empty keys and keys of blanks only.
std::vector<Entry> awkwardEntries(size_t count) {
    const char* const terms[] = {"data", "Data", "da ta", "", " ", "  ", "field", "FIELD", "a", "b", "\t", "zz"};
    const char* const definitions[] = {"", "one", "One", " ", "two", "o n e", "", "x", "X"};
    std::mt19937 random(7);
    std::vector<Entry> entries;
    for (size_t i = 0; i < count; ++i) {
        Entry e{terms[random() % std::size(terms)], definitions[random() % std::size(definitions)]};
        e.definition += std::to_string(random() % 3 == 0 ? 0 : i % 5);
        if (random() % 4 == 0) e.definition.clear();
        entries.push_back(e);
    }
    return entries;
}

class DictionaryStoreTest : public LexkeepTest {
protected:
    // The terms (or definitions) of the store in one order, front to back.
    static std::vector<const DictionaryEntry*> inOrder(Order order) {
        std::vector<const DictionaryEntry*> seen;
        const DictionaryEntry* head = &dictionaryStore().listHead;
        for (const DictionaryEntry* e = nextIn(head, order); e != head; e = nextIn(e, order)) seen.push_back(e);
        return seen;
    }
};

// The load builds both orders at once; they must be exactly those of
// inserting the records one by one, as Create and Read do: equal keys in
// file order, each empty key put at the very front.
TEST_F(DictionaryStoreTest, TheLoadGivesTheOrdersOfOneByOneInsertion) {
    std::vector<Entry> entries = awkwardEntries(300);
    for (Entry e : entries) {
        trimTrailingBlanks(e.term); // as the load reads them
        trimTrailingBlanks(e.definition);
        DictionaryEntry* afterByTerm = findInsertionPoint(e.term, Order::ByTerm);
        DictionaryEntry* afterByDefinition = findInsertionPoint(e.definition, Order::ByDefinition);
        insertEntry(afterByTerm, afterByDefinition, e.term, e.definition);
    }
    std::vector<std::pair<std::string, std::string>> expected[2];
    for (int o = 0; o < 2; ++o)
        for (const DictionaryEntry* e : inOrder(o == 0 ? Order::ByTerm : Order::ByDefinition))
            expected[o].push_back({e->term, e->definition});
    dictionary_reset();

    makeDictionary("awkward.dic", entries);
    dictionaryStore().table = openDictionary("awkward");
    ASSERT_NE(dictionaryStore().table, nullptr);
    loadDictionary();
    EXPECT_EQ(dictionaryStore().entryCount, entries.size());
    for (int o = 0; o < 2; ++o) {
        std::vector<std::pair<std::string, std::string>> loaded;
        for (const DictionaryEntry* e : inOrder(o == 0 ? Order::ByTerm : Order::ByDefinition))
            loaded.push_back({e->term, e->definition});
        EXPECT_EQ(loaded, expected[o]) << (o == 0 ? "term order" : "definition order");
    }
}

// The index of Read finds what the walks find, also for keys inserted
// through it, deleted entries, empty keys and keys of blanks only.
TEST_F(DictionaryStoreTest, TheIndexOfReadFindsWhatTheWalksFind) {
    std::vector<Entry> entries = awkwardEntries(200);
    std::mt19937 random(11);
    for (size_t i = 0; i < 100; ++i) {
        const Entry& e = entries[i];
        DictionaryEntry* entry =
            insertEntry(findInsertionPoint(e.term, Order::ByTerm),
                        findInsertionPoint(e.definition, Order::ByDefinition), e.term, e.definition);
        if (random() % 5 == 0) entry->deleted = true;
    }
    OrderIndex byTerm(Order::ByTerm), byDefinition(Order::ByDefinition);
    auto same = [&](const std::string& term, const std::string& definition) {
        bool duplicate = false;
        DictionaryEntry* termPlace = byTerm.insertionPoint(term, duplicate);
        EXPECT_EQ(termPlace, findInsertionPoint(term, Order::ByTerm)) << "\"" << term << "\"";
        EXPECT_EQ(duplicate, dictionaryStore().duplicateFound) << "\"" << term << "\"";
        EXPECT_EQ(byTerm.lastLive(term), lastLiveEntryWithTerm(term)) << "\"" << term << "\"";
        DictionaryEntry* definitionPlace = byDefinition.insertionPoint(definition, duplicate);
        EXPECT_EQ(definitionPlace, findInsertionPoint(definition, Order::ByDefinition)) << "\"" << definition << "\"";
        EXPECT_EQ(duplicate, dictionaryStore().duplicateFound);
        return std::make_pair(termPlace, definitionPlace);
    };
    for (size_t i = 100; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        auto [termPlace, definitionPlace] = same(e.term, e.definition);
        DictionaryEntry* entry = insertEntry(termPlace, definitionPlace, e.term, e.definition);
        byTerm.linked(entry);
        byDefinition.linked(entry);
        if (i % 7 == 0) { // a replaced definition moves in definition order
            byDefinition.unlinking(entry);
            replaceDefinition(entry, entries[i / 2].definition);
            byDefinition.linked(entry);
        }
    }
    for (const char* key : {"", " ", "data", "DATA", "zz", "aaa", "field", "\t", "one0", "x9"}) same(key, key);
}

TEST_F(DictionaryStoreTest, FindInsertionPointReportsOnlyLiveDuplicates) {
    DictionaryEntry* head = &dictionaryStore().listHead;
    DictionaryEntry* data = insertEntry(head, head, "data", "x");
    EXPECT_EQ(findInsertionPoint("DATA", Order::ByTerm), data);
    EXPECT_TRUE(dictionaryStore().duplicateFound);
    data->deleted = true;
    EXPECT_EQ(findInsertionPoint("DATA", Order::ByTerm), data) << "still after the deleted entry";
    EXPECT_FALSE(dictionaryStore().duplicateFound);
    EXPECT_EQ(findInsertionPoint("", Order::ByTerm), head);
}

// Records as the load meets them: a text of all 52 characters without a
// terminator, a term length beyond the text, trailing blanks, a deleted
// record.  Quit writes the 52 characters back whole.
TEST_F(DictionaryStoreTest, RecordsAreReadWithinTheirSixtyFourBytes) {
    std::string text52 = std::string(30, 'T') + std::string(22, 'd');
    std::vector<uint8_t> full = entryRecord({std::string(30, 'T'), std::string(22, 'd')});
    std::vector<uint8_t> longTerm = entryRecord({"hostile", "x"});
    longTerm[RECORD_TERM_LENGTH_OFFSET] = 200;
    std::vector<uint8_t> blanks = entryRecord({"term  ", "trailing   "});
    std::vector<uint8_t> deleted = entryRecord({"gone", "deleted"}, 1);
    makeDictionaryRecords("hostile.dic", {full, longTerm, blanks, deleted});
    Session s;
    s.keys("q");
    EXPECT_EQ(run({"hostile"}, s), 0);
    EXPECT_EQ(savedEntries("hostile.dic"), (std::vector<Entry>{
                                               {"hostilex", ""},
                                               {"term", "trailing"},
                                               {std::string(30, 'T'), std::string(22, 'd')},
                                           }));
    std::vector<uint8_t> saved = read_fixture_table(at("hostile.dic")).records[2];
    EXPECT_EQ(std::string(saved.begin() + RECORD_TEXT_OFFSET, saved.end()), text52);
}

} // namespace
