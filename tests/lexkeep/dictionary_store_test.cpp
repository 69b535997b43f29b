// The dictionary store: the key comparison, trimming, the order of the
// two lists, and what a record holds after a load and a save.
#include "lexkeep_fixture.h"

#include "definition_merge.h"
#include "dictionary.h"
#include "list_pane.h"
#include "screen_areas.h"

#include "screen/keys.h"

#include "allocation_fault.h"

#include <random>
#include <set>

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
    // The entries of the store in one order, front to back; the list's
    // links both ways and the sequence of the order must agree.
    static std::vector<const DictionaryEntry*> inOrder(Order order) {
        std::vector<const DictionaryEntry*> seen;
        const DictionaryEntry* head = &dictionaryStore().listHead;
        for (const DictionaryEntry* e = nextIn(head, order); e != head; e = nextIn(e, order)) {
            EXPECT_EQ(prevIn(e, order), seen.empty() ? head : seen.back());
            seen.push_back(e);
        }
        const std::vector<DictionaryEntry*>& sequence = dictionaryStore().inOrder[static_cast<int>(order)];
        EXPECT_EQ(std::vector<const DictionaryEntry*>(sequence.begin(), sequence.end()), seen);
        return seen;
    }
    // Both orders as (term, definition, deleted) texts, front to back.
    static std::vector<std::string> orders() {
        std::vector<std::string> texts;
        for (Order order : {Order::ByTerm, Order::ByDefinition})
            for (const DictionaryEntry* e : inOrder(order))
                texts.push_back(std::string(e->term()) + "|" + e->definition() + (e->deleted ? "|deleted" : ""));
        return texts;
    }
    static DictionaryEntry* insertOneByOne(const std::string& term, const std::string& definition) {
        return insertEntry(insertionPoint(term.c_str(), Order::ByTerm).after,
                           insertionPoint(definition.c_str(), Order::ByDefinition).after, term, definition);
    }
};

// The load builds both orders at once; they must be exactly those of
// inserting the records one by one, as Create and Read do: equal keys in
// file order, each empty key put at the very front.  (A record holds a
// term: one of no characters is a damaged record, which is not loaded.)
TEST_F(DictionaryStoreTest, TheLoadGivesTheOrdersOfOneByOneInsertion) {
    std::vector<Entry> entries = awkwardEntries(300);
    std::erase_if(entries, [](const Entry& e) { return e.term.empty(); });
    for (Entry e : entries) {
        trimTrailingBlanks(e.term); // as the load reads them
        trimTrailingBlanks(e.definition);
        insertOneByOne(e.term, e.definition);
    }
    std::vector<std::pair<std::string, std::string>> expected[2];
    for (int o = 0; o < 2; ++o)
        for (const DictionaryEntry* e : inOrder(o == 0 ? Order::ByTerm : Order::ByDefinition))
            expected[o].push_back({e->term(), e->definition()});
    dictionary_reset();

    makeDictionary("awkward.dic", entries);
    dictionaryStore().table = openDictionary("awkward");
    ASSERT_NE(dictionaryStore().table, nullptr);
    loadDictionary();
    EXPECT_EQ(dictionaryStore().entryCount, entries.size());
    for (int o = 0; o < 2; ++o) {
        std::vector<std::pair<std::string, std::string>> loaded;
        for (const DictionaryEntry* e : inOrder(o == 0 ? Order::ByTerm : Order::ByDefinition))
            loaded.push_back({e->term(), e->definition()});
        EXPECT_EQ(loaded, expected[o]) << (o == 0 ? "term order" : "definition order");
    }
}

// What the entries of a definition file do when they are merged one by
// one through the walks of the orders, as Create inserts an entry: the
// questions answered from `answers` in turn ('y', 'n', or Esc to stop; a
// line without colon takes one too), until Esc or the end of the file.
// The number of answers taken.
size_t mergeOneByOne(const ReadEntries& read, const std::string& answers) {
    size_t answer = 0, invalid = 0;
    EntryArena& entries = const_cast<EntryArena&>(read.entries);
    for (uint32_t i = 0;; ++i) {
        for (; invalid < read.invalid.size() && read.invalid[invalid] == i; ++invalid)
            if (answers.at(answer++) == ESC[0]) return answer;
        if (i == entries.size()) return answer;
        std::string term = entries[i].term(), definition = entries[i].definition();
        InsertionPoint byTerm = insertionPoint(term.c_str(), Order::ByTerm);
        if (!byTerm.duplicate) {
            insertEntry(byTerm.after, insertionPoint(definition.c_str(), Order::ByDefinition).after, term, definition);
            continue;
        }
        DictionaryEntry* entry = lastLiveEntryWithTerm(term.c_str());
        definition.resize(std::min(definition.size(), definitionRoom(entry->termLength)));
        if (compareKeys(entry->definition(), definition.c_str()) == 0) continue;
        char key = answers.at(answer++);
        if (key == 'y') replaceDefinition(entry, definition);
        if (key == ESC[0]) return answer;
    }
}

// Read merges a whole file at once: one sort of its terms and one walk of
// each order.  It must leave both orders exactly as merging the entries
// one by one does, asking the same questions in the same order: ties with
// the dictionary's keys and among the file's own, deleted entries, empty
// definitions and ones of blanks only, terms that a longer one equals,
// lines without colon, and a stop part way.
TEST_F(DictionaryStoreTest, ReadMergesAsOneByOneMergingDoes) {
    struct Case {
        const char* name;
        std::string answers; // cycled; Esc stops
        size_t stopAt;       // the question answered with Esc (none when past the end)
    };
    const Case cases[] = {
        {"every question answered", "yny", SIZE_MAX},
        {"stopped at the sixth question", "nyy", 5},
        {"stopped at the first", "y", 0},
    };
    std::vector<Entry> dictionary = awkwardEntries(80);
    std::vector<Entry> file = awkwardEntries(160);
    for (size_t i = 0; i < file.size(); i += 9) file[i].term += " longer";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto start = [&] {
            dictionary_reset();
            std::mt19937 random(3);
            for (const Entry& e : dictionary)
                if (!e.term.empty()) insertOneByOne(e.term, e.definition)->deleted = random() % 6 == 0;
        };
        auto readEntries = [&] {
            ReadEntries read;
            for (size_t i = 0; i < file.size(); ++i) {
                if (i % 23 == 7) read.invalid.push_back(static_cast<uint32_t>(read.entries.size()));
                if (!file[i].term.empty()) addReadEntry(read, file[i].term, file[i].definition);
            }
            return read;
        };
        std::string answers;
        for (size_t i = 0; i < 400; ++i) answers += i == c.stopAt ? ESC[0] : c.answers[i % c.answers.size()];
        start();
        ReadEntries read = readEntries();
        size_t asked = mergeOneByOne(read, answers);
        std::vector<std::string> expected = orders();

        start();
        ASSERT_EQ(screen_test_open(), 0);
        list_reset();
        read = readEntries();
        // The answers, then a key no question takes: the next key read after
        // the merge, when it asked as many questions as the walks.
        vterm_feed_keys(answers.substr(0, asked) + "#");
        mergeReadEntries(read);
        EXPECT_EQ(orders(), expected);
        EXPECT_EQ(readKeyWithoutEcho(), '#') << asked << " questions expected";
        screen_test_close();
    }
}

// Memory that runs out at any allocation of Read's merge: the merge
// either fails before the dictionary changes (std::bad_alloc, the
// dictionary as it was), or stops at a question with the entries before
// it merged, or completes; never an entry linked into one order alone,
// out of its order, or lost.  Into an empty dictionary (the file's arena
// becomes the dictionary's) and into one with entries (both laid out
// anew); the questions answered y.
TEST_F(DictionaryStoreTest, ReadsMergeRunningOutOfMemoryLeavesTheOrdersWhole) {
    if (!allocation_faults_available()) GTEST_SKIP() << "the sanitizer's allocations cannot be made to fail";
    std::vector<Entry> file = awkwardEntries(120);
    std::erase_if(file, [](const Entry& e) { return e.term.empty(); });
    for (size_t i = 0; i < file.size(); i += 5) file[i].term += " new " + std::to_string(i);
    for (size_t dictionarySize : {size_t{0}, size_t{60}}) {
        SCOPED_TRACE(dictionarySize == 0 ? "into an empty dictionary" : "into one with entries");
        auto start = [&] {
            dictionary_reset();
            for (const Entry& e : awkwardEntries(dictionarySize))
                if (!e.term.empty()) insertOneByOne(e.term, e.definition);
            ReadEntries read;
            for (const Entry& e : file) addReadEntry(read, e.term, e.definition);
            return read;
        };
        // Sorted by key in each order, and as many live entries as counted.
        auto ordersAreSound = [] {
            std::string fault;
            for (Order order : {Order::ByTerm, Order::ByDefinition}) {
                const std::vector<const DictionaryEntry*> entries = inOrder(order);
                for (size_t i = 1; i < entries.size(); ++i)
                    if (compareKeys(keyIn(entries[i - 1], order), keyIn(entries[i], order)) > 0)
                        fault += "out of order at " + std::to_string(i) + "; ";
                const size_t live =
                    std::count_if(entries.begin(), entries.end(), [](const DictionaryEntry* e) { return !e->deleted; });
                if (live != dictionaryStore().entryCount) fault += "a count of " + std::to_string(live) + "; ";
            }
            return fault;
        };
        auto termsIn = [](const std::vector<std::string>& texts) {
            std::multiset<std::string> terms;
            for (size_t i = 0; i < texts.size() / 2; ++i) terms.insert(texts[i].substr(0, texts[i].find('|')));
            return terms;
        };
        ASSERT_EQ(screen_test_open(), 0);
        ReadEntries read = start();
        list_reset();
        const std::vector<std::string> before = orders();
        vterm_feed_keys(std::string(400, 'y'));
        ASSERT_TRUE(mergeReadEntries(read));
        const std::vector<std::string> merged = orders();
        screen_test_close();
        bool failedOnce = true;
        for (size_t nth = 0; failedOnce; ++nth) {
            SCOPED_TRACE("allocation " + std::to_string(nth) + " fails");
            ASSERT_EQ(screen_test_open(), 0);
            read = start();
            list_reset();
            vterm_feed_keys(std::string(400, 'y'));
            bool threw = false, complete = false;
            {
                AllocationFault fault(nth);
                try {
                    complete = mergeReadEntries(read);
                } catch (const std::bad_alloc&) {
                    threw = true;
                }
                failedOnce = fault.failed();
            }
            const std::vector<std::string> after = orders();
            EXPECT_EQ(ordersAreSound(), "");
            if (threw) {
                EXPECT_EQ(after, before);
            } else if (complete) {
                EXPECT_EQ(after, merged);
            }
            const std::multiset<std::string> kept = termsIn(after);
            for (const std::string& term : termsIn(before)) EXPECT_TRUE(kept.count(term) != 0) << term << " lost";
            screen_test_close();
        }
    }
}

TEST_F(DictionaryStoreTest, InsertionPointReportsOnlyLiveDuplicates) {
    DictionaryEntry* head = &dictionaryStore().listHead;
    DictionaryEntry* data = insertEntry(head, head, "data", "x");
    InsertionPoint point = insertionPoint("DATA", Order::ByTerm);
    EXPECT_EQ(point.after, data);
    EXPECT_TRUE(point.duplicate);
    data->deleted = true;
    point = insertionPoint("DATA", Order::ByTerm);
    EXPECT_EQ(point.after, data) << "still after the deleted entry";
    EXPECT_FALSE(point.duplicate);
    EXPECT_EQ(insertionPoint("", Order::ByTerm).after, head);
}

// Records as the load meets them: a text of all 52 characters without a
// terminator, a term length beyond the term's text (up to the record's
// end; one past it is a damaged record), trailing blanks, a deleted
// record.  Quit writes the 52 characters back whole.
TEST_F(DictionaryStoreTest, RecordsAreReadWithinTheirSixtyFourBytes) {
    std::string text52 = std::string(30, 'T') + std::string(22, 'd');
    std::vector<uint8_t> full = entryRecord({std::string(30, 'T'), std::string(22, 'd')});
    std::vector<uint8_t> longTerm = entryRecord({"hostile", "x"});
    longTerm[RECORD_TERM_LENGTH_OFFSET] = RECORD_TEXT_SIZE;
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
