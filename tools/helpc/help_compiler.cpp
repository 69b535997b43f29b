// The help compiler: parse the topics, check them, compress and lay out
// the file.
#include "help_compiler.h"

#include "helpfile/help_format.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

// lines and lineNumbers run in parallel, so an entry is added to or dropped from both at once.
struct Topic {
    int sourceLine = 0; // of its "@topic" line; 0: not given
    std::vector<std::string> lines;
    std::vector<int> lineNumbers;
};

struct Parse {
    Parse(const std::string& name, std::vector<std::string>* errorList) : sourceName(name), errors(errorList) {}

    // A reference, so the caller's string must outlive the Parse.
    const std::string& sourceName;
    std::vector<std::string>* errors;
    // Indexed by topic number; entry 0 stays unused.
    Topic topics[HELP_TOPICS + 1];
    // Points into topics, or is null while text lines are to be skipped.
    Topic* current = nullptr;

    // line 0: the fault belongs to no line.
    void fail(int line, const std::string& what) const {
        std::string message = sourceName;
        if (line > 0) message.append(":").append(std::to_string(line));
        errors->push_back(message.append(": ").append(what));
    }
};

// The token bytes, longest text first, so that "fields" wins over "field"
// and ten blanks over five.
std::vector<uint8_t> tokensLongestFirst() {
    std::vector<uint8_t> tokens;
    for (int b = HELP_FIRST_TOKEN; b <= HELP_LAST_TOKEN; ++b) tokens.push_back(static_cast<uint8_t>(b));
    // The stable sort keeps texts of equal length in token order, so the same source gives the
    // same bytes.
    std::stable_sort(tokens.begin(), tokens.end(), [](uint8_t a, uint8_t b) {
        return std::strlen(helpTokenText(a)) > std::strlen(helpTokenText(b));
    });
    return tokens;
}

// Reads the first word after the blanks and ignores the title: " 7 Keys" gives 7. The limit of
// three digits keeps std::stoi from overflowing and throwing.
std::optional<int> topicNumber(std::string_view text) {
    size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) return std::nullopt;
    size_t end = text.find(' ', start);
    std::string_view digits = text.substr(start, end == std::string_view::npos ? text.npos : end - start);
    if (digits.empty() || digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    return std::stoi(std::string(digits));
}

void startTopic(Parse& p, std::string_view line, int lineNo) {
    static constexpr std::string_view kTopic = "@topic";
    // A blank or the line end must follow, so "@topics 3" is refused here; a bare "@topic" passes
    // and fails on its missing number.
    if (line.substr(0, kTopic.size()) != kTopic || (line.size() > kTopic.size() && line[kTopic.size()] != ' ')) {
        p.fail(lineNo, "unknown directive (a topic starts with \"@topic N\")");
        // Without this, the text under the refused line would be added to the topic before it.
        p.current = nullptr;
        return;
    }
    std::optional<int> n = topicNumber(line.substr(kTopic.size()));
    if (!n || *n < 1 || *n > HELP_TOPICS) {
        p.fail(lineNo, "topic number must be 1 to " + std::to_string(HELP_TOPICS));
        p.current = nullptr;
        return;
    }
    Topic& topic = p.topics[*n];
    if (topic.sourceLine != 0) {
        p.fail(lineNo,
               "topic " + std::to_string(*n) + " given twice (first at line " + std::to_string(topic.sourceLine) + ")");
        p.current = nullptr;
        return;
    }
    topic.sourceLine = lineNo;
    p.current = &topic;
}

// Reports at most one fault per line: a bad character ends the check before the length is looked
// at. A tab counts as a bad character.
void checkLine(const Parse& p, std::string_view line, int lineNo) {
    for (unsigned char c : line) {
        if (c < 32 || c > 126) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02x", c);
            p.fail(lineNo, std::string("character ") + hex + " is not printable ASCII");
            return;
        }
    }
    if (line.size() > static_cast<size_t>(HELP_LINE_WIDTH))
        p.fail(lineNo,
               "line of " + std::to_string(line.size()) + " characters, at most " + std::to_string(HELP_LINE_WIDTH));
}

void parseSource(Parse& p, std::string_view source) {
    int lineNo = 0;
    size_t pos = 0;
    while (pos < source.size()) {
        size_t end = source.find('\n', pos);
        // A last line without a line end is still read; pos then lies past the end and stops the
        // loop.
        if (end == std::string_view::npos) end = source.size();
        std::string_view line = source.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        // Must come before checkLine, which would refuse the CR as unprintable.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // An "@" in the first column is a directive everywhere, even among the comments before the
        // first topic, so no text line can start with one.
        if (!line.empty() && line[0] == '@') {
            startTopic(p, line, lineNo);
            continue;
        }
        if (p.current == nullptr) continue; // comment before the first topic, or text of a refused topic
        checkLine(p, line, lineNo);
        p.current->lines.emplace_back(line);
        p.current->lineNumbers.push_back(lineNo);
    }
}

void dropTrailingBlankLines(Topic& topic) {
    while (!topic.lines.empty() && topic.lines.back().find_first_not_of(' ') == std::string::npos) {
        topic.lines.pop_back();
        topic.lineNumbers.pop_back();
    }
}

// Runs after the whole source is read, since only then is a topic known to be missing. A topic
// whose number was refused is reported here as well; one given without text passes.
void checkTopics(Parse& p) {
    for (int n = 1; n <= HELP_TOPICS; ++n) {
        Topic& topic = p.topics[n];
        if (topic.sourceLine == 0) {
            p.fail(0, "topic " + std::to_string(n) + " is missing");
            continue;
        }
        // Done before the count, so blank lines at the end do not use up the limit.
        dropTrailingBlankLines(topic);
        if (topic.lines.size() > static_cast<size_t>(HELP_LINES))
            p.fail(topic.lineNumbers[HELP_LINES], "topic " + std::to_string(n) + " has " +
                                                      std::to_string(topic.lines.size()) + " lines, at most " +
                                                      std::to_string(HELP_LINES));
    }
}

// A blank line inside a topic becomes a lone HELP_LINE_END, which keeps the lines below it in
// their rows.
std::vector<uint8_t> topicBytes(const Topic& topic) {
    std::vector<uint8_t> bytes;
    for (const std::string& line : topic.lines) {
        std::vector<uint8_t> compressed = compressHelpLine(line);
        bytes.insert(bytes.end(), compressed.begin(), compressed.end());
        bytes.push_back(HELP_LINE_END);
    }
    return bytes;
}

// Relies on the checks having passed: 17 lines of 38 characters, each with its end byte, are at
// most 663 bytes, which fits the 16-bit length. The index comes first, its entry 0 holding the
// topic count, then the texts in topic order.
std::vector<uint8_t> layOut(const Parse& p) {
    std::vector<uint8_t> file(static_cast<size_t>(HELP_INDEX_ENTRY_SIZE) * (HELP_TOPICS + 1));
    encodeHelpIndexEntry(HelpIndexEntry{0, HELP_TOPICS}, file.data());
    for (int n = 1; n <= HELP_TOPICS; ++n) {
        std::vector<uint8_t> text = topicBytes(p.topics[n]);
        // The size before the insert is the offset at which this text will start.
        HelpIndexEntry entry{static_cast<uint32_t>(file.size()), static_cast<uint16_t>(text.size())};
        // file.data() is taken anew each time, because the insert below may move the buffer.
        encodeHelpIndexEntry(entry, file.data() + static_cast<size_t>(HELP_INDEX_ENTRY_SIZE) * n);
        file.insert(file.end(), text.begin(), text.end());
    }
    return file;
}

} // namespace

std::vector<uint8_t> compressHelpLine(std::string_view line) {
    static const std::vector<uint8_t> tokens = tokensLongestFirst();
    std::vector<uint8_t> out;
    size_t i = 0;
    while (i < line.size()) {
        size_t taken = 0;
        // The first match is the longest one, so the search can stop there. Matching ignores word
        // boundaries, so a token may also replace part of a longer word.
        for (uint8_t token : tokens) {
            std::string_view text = helpTokenText(token);
            if (line.substr(i, text.size()) == text) {
                out.push_back(token);
                taken = text.size();
                break;
            }
        }
        if (taken == 0) {
            out.push_back(static_cast<uint8_t>(line[i]));
            taken = 1;
        }
        i += taken;
    }
    return out;
}

// Parsing and checking both run to the end, so one call reports the faults of both. The layout is
// made only when errors is still empty, which leaves file empty on failure.
bool compileHelp(std::string_view source, const std::string& sourceName, std::vector<uint8_t>* file,
                 std::vector<std::string>* errors) {
    file->clear();
    errors->clear();
    Parse p(sourceName, errors);
    parseSource(p, source);
    checkTopics(p);
    if (!errors->empty()) return false;
    *file = layOut(p);
    return true;
}
