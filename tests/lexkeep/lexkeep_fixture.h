// Tests of the dictionary program run in-process on the virtual terminal:
// a scratch folder as the working directory holding the built template, no
// PATH and no installed data folder (the test binary lives outside bin/),
// every module of the program reset, and the program run from its command
// line with a script of steps, each taken when the program waits for a key.
#ifndef KOVA_TESTS_LEXKEEP_FIXTURE_H
#define KOVA_TESTS_LEXKEEP_FIXTURE_H

#include "scratch_dir.h"
#include "screen_fixture.h"
#include "search_path_guard.h"
#include "table_fixture.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct Entry {
    std::string term;
    std::string definition;
    bool operator==(const Entry&) const = default;
};
void PrintTo(const Entry& e, std::ostream* os);

// The 64-byte record of an entry, as the program writes it.
std::vector<uint8_t> entryRecord(const Entry& e, uint8_t liveMark = 0);

// The live entries of a dictionary file, in file order, read from the
// file's bytes (not through the engine).  Throws std::runtime_error when
// the file is too short to decode.
std::vector<Entry> entriesInFile(const std::string& path);

// What the user sees: a row (1-25) of the screen, the message line
// (trimmed), list line n (1-12: term and definition columns, trimmed) and
// whether it is the highlighted one.
std::string row(int r);
std::string message();
std::string listLine(int n);
bool highlighted(int n);

// Steps of a run: each is taken when the program waits for input and
// feeds the next keys (DOS bytes).  When they are used up the session
// answers Esc, Esc, Esc, q a few times, so that a script that went astray
// still ends the run (and the test sees `strayed`).
struct Session {
    std::vector<std::function<void()>> steps;
    size_t next = 0;
    int strayed = 0;

    Session& keys(const std::string& dosBytes);
    Session& then(std::function<void()> step); // look at the screen, then feed
    // The message line added to `notes`, then `dosBytes` fed.
    Session& noteThenKeys(std::vector<std::string>& notes, const std::string& dosBytes);
    static bool call(void* context);
};

class LexkeepTest : public ScratchTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A dictionary file made with the engine from the template.
    void makeDictionary(const std::string& name, const std::vector<Entry>& entries);
    // The same from raw 64-byte records.
    void makeDictionaryRecords(const std::string& name, const std::vector<std::vector<uint8_t>>& records);
    // The live entries of a dictionary file, in file order, read from the
    // file's bytes (not through the engine).
    std::vector<Entry> savedEntries(const std::string& name) const;

    // Runs the program with the arguments (after the program name); the
    // exit status.
    int run(const std::vector<std::string>& args, Session& session);

    std::optional<SearchPathGuard> searchPath_;
};

#endif
