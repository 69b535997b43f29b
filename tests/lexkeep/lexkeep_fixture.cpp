/*
 * Runs the dictionary program inside the test process and reads its results back from the virtual
 * terminal and from saved files. A test first makes its dictionary files, then queues steps in a
 * Session and passes it to run(), which installs Session::call as the terminal's idle hook. Steps
 * share the terminal's state with the screen readers at the end, so those show whatever is
 * displayed when a step executes. SetUp and TearDown reset the global state between tests.
 */
#include "lexkeep_fixture.h"

#include "dictionary.h"
#include "program_state.h"
#include "startup.h"
#include "table_fixture.h"

#include "table/table.h"
#include "util/file_ops.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>

namespace {

std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    size_t first = s.find_first_not_of(' ');
    return first == std::string::npos ? "" : s.substr(first);
}

} // namespace

void PrintTo(const Entry& e, std::ostream* os) { *os << "{\"" << e.term << "\", \"" << e.definition << "\"}"; }

std::vector<uint8_t> entryRecord(const Entry& e, uint8_t liveMark) {
    std::vector<uint8_t> r(RECORD_SIZE, 0);
    r[0] = liveMark;
    r[RECORD_TAG_OFFSET] = '1';
    r[RECORD_TERM_LENGTH_OFFSET] = static_cast<uint8_t>(e.term.size());
    // Term and definition share one text area, so an overlong pair loses the end of its definition
    // first: with 52 bytes, a 32-character term leaves room for 20.
    std::string text = (e.term + e.definition).substr(0, RECORD_TEXT_SIZE);
    std::memcpy(r.data() + RECORD_TEXT_OFFSET, text.data(), text.size());
    return r;
}

Session& Session::keys(const std::string& dosBytes) {
    steps.push_back([dosBytes] { vterm_feed_keys(dosBytes); });
    return *this;
}

Session& Session::then(std::function<void()> step) {
    steps.push_back(std::move(step));
    return *this;
}

// `notes` is captured by reference and must outlive the run; the message is taken before the keys
// are fed, since they may change it.
Session& Session::noteThenKeys(std::vector<std::string>& notes, const std::string& dosBytes) {
    return then([&notes, dosBytes] {
        notes.push_back(message());
        vterm_feed_keys(dosBytes);
    });
}

bool Session::call(void* context) {
    auto* s = static_cast<Session*>(context);
    if (s->next < s->steps.size()) {
        s->steps[s->next++]();
        return true;
    }
    // Five rescue feeds are allowed; the sixth call returns false, leaving `strayed` at 6.
    if (s->strayed++ < 5) {
        vterm_feed_keys("\x1b\x1b\x1bq");
        return true;
    }
    return false;
}

void LexkeepTest::SetUp() {
    searchPath_.emplace();
    std::filesystem::copy_file(KOVA_TEMPLATE, at("lexkeep.edf"));
    resetProgram();
}

// The hook goes first because it holds a pointer to a Session owned by the test.
void LexkeepTest::TearDown() {
    vterm_set_idle_hook(nullptr, nullptr);
    dos_reset_ops();
    resetProgram();
    screen_library_reset();
    vterm_close();
    searchPath_.reset();
    ScratchTest::TearDown();
}

void LexkeepTest::makeDictionary(const std::string& name, const std::vector<Entry>& entries) {
    std::vector<std::vector<uint8_t>> records;
    for (const Entry& e : entries) records.push_back(entryRecord(e));
    makeDictionaryRecords(name, records);
}

void LexkeepTest::makeDictionaryRecords(const std::string& name, const std::vector<std::vector<uint8_t>>& records) {
    ASSERT_EQ(copy_file("lexkeep.edf", name.c_str()), 0);
    TableHandle t = table_open(TABLE_KIND_DICTIONARY, name.c_str(), TABLE_READWRITE, 1);
    ASSERT_NE(t, nullptr);
    for (const auto& r : records) ASSERT_EQ(table_append(t, r.data()), 0);
    ASSERT_EQ(table_close(t), 0);
    table_reset_engine_state();
}

std::vector<Entry> LexkeepTest::savedEntries(const std::string& name) const { return entriesInFile(at(name)); }

std::vector<Entry> entriesInFile(const std::string& path) {
    std::vector<Entry> entries;
    for (const auto& r : read_fixture_table(path).records) {
        // Records of another size or with a nonzero mark are skipped silently, so a count of
        // entries may be below the count of records.
        if (r.size() != RECORD_SIZE || r[0] != 0) continue;
        const char* text = reinterpret_cast<const char*>(r.data() + RECORD_TEXT_OFFSET);
        size_t termLength = r[RECORD_TERM_LENGTH_OFFSET];
        std::string all(text, strnlen(text, RECORD_TEXT_SIZE));
        // A term length of 4 splits "termtext" into "term" and "text"; a length reaching the end
        // of the text gives an empty definition.
        entries.push_back({all.substr(0, termLength), all.size() > termLength ? all.substr(termLength) : ""});
    }
    return entries;
}

int LexkeepTest::run(const std::vector<std::string>& args, Session& session) {
    vterm_open();
    screen_library_reset();
    vterm_set_idle_hook(&Session::call, &session);
    std::vector<std::string> words = {"lexkeep"};
    words.insert(words.end(), args.begin(), args.end());
    // Pointers are taken only once `words` is complete, as growing it could move the strings; the
    // closing null is not counted in argc.
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    int status = runLexkeep(static_cast<int>(words.size()), argv.data());
    vterm_set_idle_hook(nullptr, nullptr);
    return status;
}

std::string row(int r) { return vterm_row_text(r - 1); }

std::string message() { return trimmed(row(23).substr(20, 59)); }

std::string listLine(int n) { return trimmed(row(3 + n).substr(21, 58)); }

bool highlighted(int n) { return row(3 + n)[20] == '>'; }
