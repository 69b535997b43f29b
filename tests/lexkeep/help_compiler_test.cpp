// The help compiler: compression with the word table, the checks that fail
// the build, and the file it writes as the viewer reads it.
#include "help_compiler.h"
#include "help_test_support.h"
#include "program_run.h"

#include <fstream>
#include <iterator>
#include <map>

namespace {

// A source with every topic: topic n is "Topic n" and `lines` more lines.
std::string sourceWith(const std::map<int, std::string>& replaced = {}, int lines = 2) {
    std::string source = "comment line before the first topic\n";
    for (int n = 1; n <= HELP_TOPICS; ++n) {
        source += "@topic " + std::to_string(n) + " title\n";
        auto it = replaced.find(n);
        if (it != replaced.end()) {
            // The replacement goes in as it stands, without the "Topic n" line or the closing
            // blank line, so it must end in a line end itself; otherwise the next "@topic" would
            // be glued to its last line.
            source += it->second;
            continue;
        }
        source += "Topic " + std::to_string(n) + "\n";
        for (int i = 0; i < lines; ++i) source += "the field of the table\n";
        source += "\n";
    }
    return source;
}

std::vector<std::string> compileErrors(const std::string& source) {
    std::vector<uint8_t> file;
    std::vector<std::string> errors;
    // Success, an empty error list and a non-empty file must agree, so each source passed through
    // here also checks that a refused one yields no bytes.
    bool ok = compileHelp(source, "help.txt", &file, &errors);
    EXPECT_EQ(ok, errors.empty());
    EXPECT_EQ(ok, !file.empty());
    return errors;
}

std::string bytesOf(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

// The cases give exact bytes: the values from 160 up stand for a table word or a run of blanks,
// and other characters pass unchanged. Nine blanks become 161 and 162, that is five and four,
// because the longest entry that still fits is taken each time.
TEST(HelpCompress, ReplacesWordsAndBlankRunsLongestFirst) {
    struct Case {
        std::string line;
        std::string bytes;
    } cases[] = {
        {"The fields", bytesOf({205, ' ', 180})}, // "fields" before "field"
        {"the field", bytesOf({202, ' ', 189})},
        {"a            b", bytesOf({'a', 160, 164, 'b'})}, // twelve blanks: ten and two
        {std::string(9, ' '), bytesOf({161, 162})},
        {"x y", "x y"},                      // a single blank stays a blank
        {"other", bytesOf({'o', 202, 'r'})}, // words inside words too
        {"THE", "THE"},                      // the table is case-sensitive
        {"", ""},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out = compressHelpLine(c.line);
        EXPECT_EQ(std::string(out.begin(), out.end()), c.bytes) << '"' << c.line << '"';
    }
}

TEST(HelpCompiler, AcceptsEveryTopicWithinTheLimits) {
    std::string seventeen;
    // Both limits are met exactly here: 17 lines of 38 characters. The three blank lines added
    // below, one of them made of blanks, must not count towards the 17.
    for (int i = 0; i < HELP_LINES; ++i) seventeen += std::string(HELP_LINE_WIDTH, 'w') + "\n";
    EXPECT_TRUE(compileErrors(sourceWith({{5, seventeen + "\n\n   \n"}})).empty()); // trailing blank lines dropped
    // The carriage return has to go with the line end; it must not be refused as unprintable the
    // way a tab is.
    EXPECT_TRUE(compileErrors(sourceWith({{6, "crlf line\r\n"}})).empty());
}

TEST(HelpCompiler, RefusesFaultyTopics) {
    std::string eighteen;
    // The "<=" gives one line more than the limit, 18.
    for (int i = 0; i <= HELP_LINES; ++i) eighteen += "line\n";
    std::string withoutSeven = sourceWith();
    size_t seven = withoutSeven.find("@topic 7 ");
    // Cutting from one heading up to the next removes heading and text together, so the topic
    // numbers jump from 6 to 8.
    withoutSeven.replace(seven, withoutSeven.find("@topic 8 ") - seven, "");
    struct Case {
        const char* name;
        std::string source;
        std::string error;
    } cases[] = {
        {"LineTooLong", sourceWith({{3, std::string(HELP_LINE_WIDTH + 1, 'w') + "\n"}}),
         ": line of 39 characters, at most 38"},
        {"TooManyLines", sourceWith({{4, eighteen}}), ": topic 4 has 18 lines, at most 17"},
        {"MissingTopic", withoutSeven, "help.txt: topic 7 is missing"},
        {"NoTopicsAtAll", "just a comment\n", "help.txt: topic 1 is missing"},
        {"TopicTwice", sourceWith() + "@topic 9\nagain\n", "topic 9 given twice"},
        {"TopicZero", sourceWith() + "@topic 0\n", "topic number must be 1 to 21"},
        {"TopicTooHigh", sourceWith() + "@topic 22\n", "topic number must be 1 to 21"},
        {"TopicNotANumber", sourceWith() + "@topic x1\n", "topic number must be 1 to 21"},
        {"UnknownDirective", sourceWith() + "@topics 3\n", "unknown directive"},
        {"Tab", sourceWith({{2, "a\tb\n"}}), "character 0x09 is not printable ASCII"},
        {"EightBitCharacter", sourceWith({{2, "caf\xC3\xA9\n"}}), "character 0xc3 is not printable ASCII"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors = compileErrors(c.source);
        // Reading errors[0] below needs a non-empty list. A failure here ends the whole test, so
        // the cases after it do not run.
        ASSERT_FALSE(errors.empty()) << c.name;
        // Only the first message is compared, and as a substring, so most cases can leave out the
        // file name and line number in front.
        EXPECT_NE(errors[0].find(c.error), std::string::npos) << c.name << ": " << errors[0];
    }
}

TEST(HelpCompiler, NamesTheSourceLineOfEachFault) {
    std::string source = sourceWith({{1, std::string(40, 'a') + "\nok\n" + std::string(50, 'b') + "\n"}});
    std::vector<std::string> errors = compileErrors(source);
    // Two errors show that the compiler goes on after the first fault and reports the rest in
    // source order.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].rfind("help.txt:3: ", 0), 0u) << errors[0];
    EXPECT_EQ(errors[1].rfind("help.txt:5: ", 0), 0u) << errors[1];
}

std::string readFile(const std::string& path) {
    // Binary mode keeps line ends as they are in the file. A file that cannot be opened gives an
    // empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Expands a topic as the viewer reads it: tokens back to their text.
std::string expandedTopic(int topic) {
    std::string text;
    // The callback captures nothing and reaches the string through its context pointer. No file is
    // passed, so openHelpFile must have succeeded before this call.
    int result = readHelpTopic(
        topic,
        [](uint8_t byte, void* context) {
            // A null token text means the byte stands for itself.
            const char* token = helpTokenText(byte);
            *static_cast<std::string*>(context) += token != nullptr ? std::string(token) : std::string(1, char(byte));
        },
        &text);
    EXPECT_EQ(result, HELP_TOPIC_READ) << topic;
    return text;
}

// The text of topic n in the source, as the viewer should get it back.
std::string sourceTopic(const std::string& source, int n) {
    // The blank after the number keeps topic 1 from matching "@topic 10", so headings in the
    // source need something after the number.
    size_t start = source.find("@topic " + std::to_string(n) + " ");
    start = source.find('\n', start) + 1;
    size_t end = source.find("\n@topic ", start);
    // The line end found before the next heading is kept by the + 1, and the last topic runs to
    // the end of the source. The loop below then cuts "a\n\n\n" to "a\n", as the compiler drops
    // trailing blank lines.
    std::string text = source.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start);
    while (text.size() >= 2 && text.substr(text.size() - 2) == "\n\n") text.pop_back();
    return text;
}

class HelpFileRoundTrip : public ScratchTest {};

TEST_F(HelpFileRoundTrip, ShippedSourceReadsBackTopicByTopic) {
    std::string source = readFile(KOVA_HELP_SOURCE);
    std::vector<uint8_t> file;
    std::vector<std::string> errors;
    ASSERT_TRUE(compileHelp(source, "lexkeep_help.txt", &file, &errors)) << (errors.empty() ? "" : errors[0]);
    write(HELP_FILE_NAME, std::string(file.begin(), file.end()));
    ASSERT_TRUE(openHelpFile(HELP_FILE_NAME));
    EXPECT_EQ(helpState().topicCount, HELP_TOPICS);
    size_t expanded = 0;
    for (int n = 1; n <= HELP_TOPICS; ++n) {
        std::string text = expandedTopic(n);
        EXPECT_EQ(text, sourceTopic(source, n)) << n;
        expanded += text.size();
    }
    closeHelpFile();
    // The file size includes the index, so the tokens must save more than the index costs.
    EXPECT_LT(file.size(), expanded); // the word table pays
}

TEST_F(HelpFileRoundTrip, HelpcWritesTheFileOrFailsLeavingNone) {
    write("good.txt", sourceWith());
    write("bad.txt", sourceWith({{12, std::string(60, 'z') + "\n"}}));
    // Old content under the output name lets the failing run show that it removes the file and
    // does not merely skip writing it.
    write("out.hlp", "stale");

    ProgramRun bad = run_program(KOVA_HELPC, {"bad.txt", "out.hlp"}, root_);
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("bad.txt:"), std::string::npos) << bad.err;
    EXPECT_NE(bad.err.find("line of 60 characters"), std::string::npos) << bad.err;
    EXPECT_FALSE(exists("out.hlp"));

    ProgramRun good = run_program(KOVA_HELPC, {"good.txt", "out.hlp"}, root_);
    EXPECT_EQ(good.status, 0) << good.err;
    std::vector<uint8_t> file;
    std::vector<std::string> errors;
    ASSERT_TRUE(compileHelp(sourceWith(), "good.txt", &file, &errors));
    EXPECT_EQ(read("out.hlp"), std::string(file.begin(), file.end()));
    // The complete listing also shows that the tool leaves no temporary file behind.
    EXPECT_EQ(list(), (std::vector<std::string>{"bad.txt", "good.txt", "out.hlp"}));

    EXPECT_EQ(run_program(KOVA_HELPC, {"missing.txt", "out.hlp"}, root_).status, 1);
}

} // namespace
