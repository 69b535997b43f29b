// Fuzz targets of the dictionary program, run in-process on the virtual
// terminal as a user runs it: a dictionary file loaded at start-up and
// saved at Quit, a definition file merged by Files, Read, and the help file
// shown by the viewer.  The built template is copied into the scratch
// folder, which is the only place the program looks (no PATH, no data
// folder; the fuzz programs live outside bin/).  The user's dictionary must
// survive every run: afterwards it is under its own name or its backup
// name, unless it held no entry the program could load.
#include "fuzz_scratch.h"
#include "fuzz_targets.h"

#include "dialogue.h"
#include "dictionary.h"
#include "help.h"
#include "help_compiler.h"
#include "list_pane.h"
#include "menus.h"
#include "pattern.h"
#include "program_state.h"
#include "screen_areas.h"
#include "startup.h"
#include "table_fields.h"

#include "platform/vterm.h"
#include "screen/screen.h"
#include "screen/screen_internal.h"
#include "table/table.h"
#include "util/file_ops.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char kDictionary[] = "fuzz.dic";
const char kBackup[] = "fuzz.dbk";
const char kDefinitions[] = "d.idf"; // short: every typed key is a screen update
const char kEsc[] = "\x1b";

void reset_program() {
    resetProgram();
    screen_library_reset();
}

// The program looks for its companion files in the scratch folder only.
void enter_program_folder() {
    fuzz_scratch_enter();
    setenv("PATH", "", 1);
    unsetenv("ZAVOTERM");
    find_on_path_set_data_dir("");
    static std::vector<uint8_t> templ;
    if (templ.empty() && !fuzz_scratch_read(KOVA_LEXKEEP_TEMPLATE, &templ))
        fuzz_rule_broken("the built template is there");
    fuzz_scratch_write("lexkeep.edf", templ.data(), templ.size());
}

// The keys of a run: `script` when the program first waits, then the
// answer of `answer` at each wait; once that gives nothing, Esc and q
// until the program has ended (a run that does not end breaks a rule:
// the end of the input would end the process).
struct Run {
    std::string script;
    const char* (*answer)() = nullptr;
    bool started = false;
    int quits = 0;
};

bool feed(void* context) {
    Run& run = *static_cast<Run*>(context);
    if (!run.started) {
        run.started = true;
        vterm_feed_keys(run.script);
        return true;
    }
    if (run.answer != nullptr)
        if (const char* keys = run.answer()) {
            vterm_feed_keys(keys);
            return true;
        }
    if (++run.quits > 50) fuzz_rule_broken("the program ends at Quit");
    vterm_feed_keys(std::string(kEsc) + kEsc + kEsc + "q");
    return true;
}

int run_lexkeep(Run& run) {
    reset_program();
    vterm_open();
    vterm_set_idle_hook(feed, &run);
    std::string name = kDictionary;
    char program[] = "lexkeep";
    char* argv[] = {program, name.data(), nullptr};
    const int status = runLexkeep(2, argv);
    vterm_set_idle_hook(nullptr, nullptr);
    reset_program();
    vterm_close();
    return status;
}

bool holds(const char* name, const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> found;
    return fuzz_scratch_read(name, &found) && found == bytes;
}

// Live records of a dictionary file as the engine reads it; -1 when it
// does not open as a dictionary.
long live_records(const char* name) {
    table_reset_engine_state();
    TableHandle t = table_open(TABLE_KIND_DICTIONARY, name, TABLE_READONLY, 0);
    if (t == nullptr) return -1;
    long live = 0;
    for (int32_t n = 1; table_goto(t, n, GOTO_RECORD) == 0; ++n) {
        const uint8_t* record = table_record_data(t);
        if (record != nullptr && record[0] == 0) ++live;
    }
    table_close(t);
    table_reset_engine_state();
    return live;
}

void expect_dictionary_kept(const std::vector<uint8_t>& original, long liveBefore) {
    if (holds(kDictionary, original) || holds(kBackup, original)) return;
    std::vector<uint8_t> now;
    const bool exists = fuzz_scratch_read(kDictionary, &now);
    if (!exists && liveBefore <= 0) return; // Quit deletes a dictionary without entries
    fuzz_rule_broken("the dictionary is under its own name or its backup name after Quit");
}

// The dictionary program's own seed dictionary: a few entries made with the
// engine from the template.
void write_seed_dictionary(const char* name, const std::vector<std::vector<uint8_t>>& records) {
    if (copy_file("lexkeep.edf", name) != 0) fuzz_rule_broken("the template copies");
    table_reset_engine_state();
    TableHandle t = table_open(TABLE_KIND_DICTIONARY, name, TABLE_READWRITE, 1);
    if (t == nullptr) fuzz_rule_broken("a copy of the template opens");
    for (const std::vector<uint8_t>& r : records) table_append(t, r.data());
    if (table_close(t) != 0) fuzz_rule_broken("the seed dictionary is written");
    table_reset_engine_state();
}

std::vector<uint8_t> entry_record(const std::string& term, const std::string& definition, uint8_t mark = 0) {
    std::vector<uint8_t> r(RECORD_SIZE, 0);
    r[0] = mark;
    r[RECORD_TAG_OFFSET] = '1';
    r[RECORD_TERM_LENGTH_OFFSET] = static_cast<uint8_t>(term.size());
    const std::string text = (term + definition).substr(0, RECORD_TEXT_SIZE);
    std::memcpy(r.data() + RECORD_TEXT_OFFSET, text.data(), text.size());
    return r;
}

const std::vector<std::vector<uint8_t>>& glossary() {
    static const std::vector<std::vector<uint8_t>> records = {
        entry_record("field", "One column of a record"),
        entry_record("record", "One row of a data table"),
        entry_record("gone", "A deleted entry", 1),
        entry_record(std::string(32, 'T'), std::string(20, 'd')),
    };
    return records;
}

const char* answer_in_read() {
    // Inside Files, Read every question is answered yes (replace, go on).
    return dialogue().helpContext == HELP_READ_FILE ? "y" : nullptr;
}

std::vector<uint8_t> file_bytes(const char* name) {
    std::vector<uint8_t> bytes;
    fuzz_scratch_read(name, &bytes);
    return bytes;
}

} // namespace

bool fuzz_dictionary(const uint8_t* data, size_t size) {
    enter_program_folder();
    const std::vector<uint8_t> original(data, data + size);
    fuzz_scratch_write(kDictionary, data, size);
    const long live = live_records(kDictionary);
    Run run;
    run.script = "q";
    const int status = run_lexkeep(run);
    expect_dictionary_kept(original, live);
    fuzz_scratch_clear();
    return status == 0 && live >= 0;
}

bool fuzz_definition_file(const uint8_t* data, size_t size) {
    enter_program_folder();
    write_seed_dictionary(kDictionary, glossary());
    const std::vector<uint8_t> dictionary = file_bytes(kDictionary);
    fuzz_scratch_write(kDefinitions, data, size);
    Run run;
    run.script = std::string("fr") + kDefinitions + "\r"; // the name field starts empty
    run.answer = answer_in_read;
    const int status = run_lexkeep(run);
    if (!holds(kDefinitions, std::vector<uint8_t>(data, data + size)))
        fuzz_rule_broken("Read leaves its file as it was");
    expect_dictionary_kept(dictionary, 1);
    fuzz_scratch_clear();
    return status == 0;
}

bool fuzz_help_file(const uint8_t* data, size_t size) {
    enter_program_folder();
    fuzz_scratch_write(HELP_FILE_NAME, data, size);
    reset_program();
    vterm_open();
    if (scr_open() != 0) fuzz_rule_broken("the screen opens on the virtual terminal");
    // Every topic the program asks for, and the numbers around them,
    // through the formatter; then the viewer on one of them.
    bool shown = false;
    if (openHelpFile(HELP_FILE_NAME)) {
        for (int topic = -1; topic <= HELP_TOPICS + 1; ++topic) {
            formatHelpByte(0, &helpState().line);
            if (readHelpTopic(topic, formatHelpByte, &helpState().line) == HELP_TOPIC_READ) shown = true;
        }
        closeHelpFile();
    }
    const uint8_t* shadow = screen_state().shadow.get();
    const std::vector<uint8_t> before(shadow, shadow + 2 * SCR_CELLS);
    vterm_feed_keys("x");
    showHelp(1 + (size > 0 ? data[size - 1] : 0) % HELP_TOPICS);
    if (std::memcmp(before.data(), screen_state().shadow.get(), before.size()) != 0)
        fuzz_rule_broken("the help window gives back what it covered");
    scr_close();
    reset_program();
    vterm_close();
    fuzz_scratch_clear();
    return shown;
}

std::vector<FuzzBytes> fuzz_dictionary_seeds() {
    enter_program_folder();
    std::vector<FuzzBytes> seeds = {file_bytes("lexkeep.edf")};
    write_seed_dictionary(kDictionary, glossary());
    seeds.push_back(file_bytes(kDictionary));
    std::vector<uint8_t> odd = entry_record("odd", "");
    odd[RECORD_TERM_LENGTH_OFFSET] = RECORD_TEXT_SIZE; // a term length past the term's text
    std::vector<uint8_t> full(RECORD_SIZE, 'x');
    full[0] = 0;
    full[RECORD_TERM_LENGTH_OFFSET] = RECORD_TEXT_SIZE; // 52 characters, no terminator
    write_seed_dictionary(kBackup, {odd, full, entry_record(" spaced ", " out \t")});
    seeds.push_back(file_bytes(kBackup));
    fuzz_scratch_clear();
    return seeds;
}

std::vector<FuzzBytes> fuzz_definition_file_seeds() {
    const std::vector<std::string> texts = {
        "term                             : definition\r\nfield : one COLUMN of a record\r\n",
        "record : A line of a table /* a comment\r\nover lines */\r\nbackup : The previous file\r\n",
        "no colon here\r\n\r\n  \t  \r\nx:y:z\na\rb:c\r\n\x1a"
        "after : the end\r\n",
        std::string(200, 'L') + " : " + std::string(300, 'd') + "\r\n",
    };
    std::vector<FuzzBytes> seeds;
    for (const std::string& t : texts) seeds.emplace_back(t.begin(), t.end());
    return seeds;
}

std::vector<FuzzBytes> fuzz_help_file_seeds() {
    std::vector<FuzzBytes> seeds;
    std::vector<std::string> errors;
    FuzzBytes compiled;
    std::vector<uint8_t> source;
    if (fuzz_scratch_read(KOVA_HELP_SOURCE, &source) &&
        compileHelp(std::string_view(reinterpret_cast<const char*>(source.data()), source.size()), "help", &compiled,
                    &errors))
        seeds.push_back(compiled);
    // Three short topics laid out by hand: a token, a long line, no line end.
    const std::vector<std::string> topics = {"Press \xa0 to go on\n", std::string(60, 'w') + "\n", "no end"};
    FuzzBytes file(HELP_INDEX_ENTRY_SIZE * (topics.size() + 1), 0);
    encodeHelpIndexEntry(HelpIndexEntry{0, static_cast<uint16_t>(topics.size())}, file.data());
    for (size_t n = 1; n <= topics.size(); ++n) {
        encodeHelpIndexEntry(
            HelpIndexEntry{static_cast<uint32_t>(file.size()), static_cast<uint16_t>(topics[n - 1].size())},
            file.data() + HELP_INDEX_ENTRY_SIZE * n);
        file.insert(file.end(), topics[n - 1].begin(), topics[n - 1].end());
    }
    seeds.push_back(file);
    return seeds;
}
