// One editing session on the virtual terminal: the program waits for a
// key, the key is fed, and the time until the program waits again is that
// key's answer time.
#include "bench_keys.h"

#include "startup.h"

#include "platform/vterm.h"

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

struct Step {
    // Label under which reportKeys groups the times; keys of one dialog share it.
    std::string action;
    std::string keys; // DOS bytes of one key
};

const std::string ENTER = "\r";
const std::string ESC = "\x1b";
// Extended keys are a zero byte and a scan code. The explicit length 2 is needed because a plain
// literal would end at the zero and give an empty string.
const std::string PGDN = std::string("\0Q", 2);
const std::string PGUP = std::string("\0I", 2);
const std::string DOWN = std::string("\0P", 2);
const std::string UP = std::string("\0H", 2);

void add(std::vector<Step>& s, const std::string& action, const std::string& keys) { s.push_back({action, keys}); }

// One step per character, so each typed letter gets its own answer time.
void addTyped(std::vector<Step>& s, const std::string& action, const std::string& text) {
    for (char c : text) add(s, action, std::string(1, c));
}

void addRepeated(std::vector<Step>& s, const std::string& action, const std::string& key, int n) {
    for (int i = 0; i < n; ++i) add(s, action, key);
}

std::vector<Step> session() {
    std::vector<Step> s;
    addRepeated(s, "PgDn", PGDN, 30);
    addRepeated(s, "PgUp", PGUP, 10);
    addRepeated(s, "Down", DOWN, 15);
    addRepeated(s, "Up", UP, 5);
    // Create, Modify and Delete name the same term, so their order matters. No syllable in
    // bench_entries.cpp starts with "mm", so a generated term cannot clash with it.
    add(s, "Create", "c");
    addTyped(s, "Create", "mmbench term");
    add(s, "Create", ENTER);
    addTyped(s, "Create", "made by the benchmark");
    add(s, "Create", ENTER);
    add(s, "Create", ESC);
    add(s, "Modify", "m");
    addTyped(s, "Modify", "mmbench term");
    add(s, "Modify", ENTER);
    addTyped(s, "Modify", "changed by the benchmark");
    add(s, "Modify", ENTER);
    add(s, "Modify", ESC);
    add(s, "Delete", "d");
    addTyped(s, "Delete", "mmbench term");
    add(s, "Delete", ENTER);
    add(s, "Delete", ESC);
    add(s, "Pattern", "v");
    add(s, "Pattern", "t");
    addTyped(s, "Pattern", "*re*ta*");
    add(s, "Pattern", ENTER);
    addRepeated(s, "Pattern", PGDN, 5);
    add(s, "Pattern", "d");
    // No syllable holds z or q, so "zq" can occur in a generated entry only in the tail of its
    // term, as for entry 441, and not in a definition.
    addTyped(s, "Pattern", "*zq*");
    add(s, "Pattern", ENTER);
    add(s, "Pattern", "a");
    add(s, "Sort", "s");
    addRepeated(s, "Sort", PGDN, 5);
    add(s, "Sort", ESC);
    return s;
}

struct Session {
    std::vector<Step> steps;
    // Index of the step to feed next; the one awaiting its answer is at next - 1.
    size_t next = 0;
    Clock::time_point fed;
    std::vector<KeyTiming> timings;
};

// Called whenever the program waits for input: the key fed before has
// been answered.
bool feedNext(void* context) {
    Session& s = *static_cast<Session*>(context);
    // Read before any bookkeeping, so that storing the result is not counted in the key's time.
    Clock::time_point now = Clock::now();
    // On the first call no key has been fed yet, so the program's start and first drawing are not
    // timed.
    if (s.next > 0) {
        double ms = std::chrono::duration<double, std::milli>(now - s.fed).count();
        s.timings.push_back({s.steps[s.next - 1].action, ms});
    }
    // The last step's time is stored by now. With two steps, the third call stores the second time
    // and then feeds the quit key.
    if (s.next == s.steps.size()) {
        vterm_feed_keys("q");
        ++s.next;
        return true;
    }
    if (s.next > s.steps.size()) return false;
    vterm_feed_keys(s.steps[s.next].keys);
    ++s.next;
    // Taken after feeding, so the time covers the program's work and not the feeding itself.
    s.fed = Clock::now();
    return true;
}

} // namespace

std::vector<KeyTiming> timeSessionKeys(const std::string& dictionary) {
    Session s;
    s.steps = session();
    vterm_open();
    // The hook keeps a pointer to this local, which therefore has to live until runLexkeep has
    // returned.
    vterm_set_idle_hook(feedNext, &s);
    // argv needs writable characters, hence the copy. A relative name is looked up in the current
    // folder, which is why main enters the scratch folder first.
    std::string name = dictionary;
    char program[] = "lexkeep";
    char* argv[] = {program, name.data(), nullptr};
    runLexkeep(2, argv);
    vterm_close();
    return s.timings;
}
