// Definition files: how entry texts are read (comments, blanks, long
// lines, the end of the file), which names are taken, and Read and Write
// in a running program.
#include "lexkeep_fixture.h"

#include "definition_file.h"
#include "dialogue.h"
#include "dictionary.h"
#include "environment_guard.h"
#include "fault_hooks.h"
#include "screen_areas.h"

#include <cstring>

namespace {

class EntryText : public ScratchTest {
protected:
    std::vector<std::string> entries(const std::string& fileBytes) {
        write("in.idf", fileBytes);
        TextReader reader;
        EXPECT_TRUE(reader.open("in.idf"));
        std::vector<std::string> texts;
        char buffer[ENTRY_TEXT_MAX + 1];
        while (readEntryText(reader, buffer) != 0) texts.push_back(buffer);
        return texts;
    }
};

// The locale and KOVA_CODEPAGE of a case, the test's own given back after.
class CharsetEnvironment {
public:
    CharsetEnvironment(const char* lang, const char* codepage)
        : lang_("LANG", lang), codepage_("KOVA_CODEPAGE", codepage) {}

private:
    EnvironmentGuard lcAll_{"LC_ALL", nullptr};
    EnvironmentGuard lcCtype_{"LC_CTYPE", nullptr};
    EnvironmentGuard lang_;
    EnvironmentGuard codepage_;
};

std::string letters(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
    return s;
}

TEST_F(EntryText, IsTheLineWithCommentsRemovedAndBlanksShrunk) {
    const struct {
        const char* name;
        std::string file;
        std::vector<std::string> expected;
    } cases[] = {
        {"written form", "term                             : definition\r\n", {"term : definition"}},
        {"comment inside", "a/*x*/b:c\r\n", {"ab:c"}},
        {"comment over lines", "ab /* one\r\ntwo */ cd : e\r\n", {"ab cd : e"}},
        {"runs of blanks", "  a \t b  :  c\r\n", {"a b : c"}},
        {"blank and comment lines", "\r\n   \r\n/* nothing */\r\n\t\r\n", {}},
        {"two colons", "k:v:w\r\n", {"k:v:w"}},
        {"no line end at the end", "x:y", {"x:y"}},
        {"Ctrl-Z ends the file",
         "a:b\r\n\x1a"
         "c:d\r\n",
         {"a:b"}},
        {"a lone CR stays", "a\rb:c\r\n", {"a\rb:c"}},
        {"LF alone ends a line", "a:b\nc:d\n", {"a:b", "c:d"}},
        // A NUL byte is a blank: no line is merged into the next or lost.
        {"NUL bytes",
         std::string("ab\0cd : def\0xyz\r\nplain : one\r\n\0\0\0 : zero\r\n", 42),
         {"ab cd : def xyz", "plain : one", ": zero"}},
        {"200 characters: the first 128", letters(200) + "\r\n", {letters(128)}},
        {"300 characters: then 255 to 300", letters(300) + "\r\n", {letters(128), letters(300).substr(254)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(entries(c.file), c.expected);
    }
}

class FileNames : public ScreenTest {};

// A file that is valid UTF-8 up to its end (or its Ctrl-Z) is read as
// UTF-8 into code page 437, any other as code page 437;
// KOVA_CODEPAGE=437 reads every file as code page 437.
TEST_F(EntryText, AUtf8FileIsReadIntoCodePage437) {
    const std::string acrossBlocks = "/*" + std::string(4091, 'x') + "*/"; // the next byte is the block's last
    const struct {
        const char* name;
        std::string bytes;
        const char* codepage;
        std::vector<std::string> texts;
        bool utf8;
        size_t unrepresentable;
    } cases[] = {
        {"UTF-8", "caf\xc3\xa9 : \xc2\xa3 5\r\n", nullptr, {"caf\x82 : \x9c 5"}, true, 0},
        {"a byte order mark is passed over",
         "\xef\xbb\xbf"
         "a : b",
         nullptr,
         {"a : b"},
         true,
         0},
        {"what code page 437 lacks",
         "\xe2\x82\xac : \xe4\xb8\xad\xf0\x9f\x98\x80 \xe2\x98\xba",
         nullptr,
         {"? : ?? ?"},
         true,
         4},
        {"code page 437", "caf\x82 : \x9c 5", nullptr, {"caf\x82 : \x9c 5"}, false, 0},
        {"UTF-8 broken at the end", "caf\xc3\xa9\r\nb : \x82", nullptr, {"caf\xc3\xa9", "b : \x82"}, false, 0},
        {"an overlong form", "a\xc0\xaf", nullptr, {"a\xc0\xaf"}, false, 0},
        {"a surrogate", "a\xed\xa0\x80", nullptr, {"a\xed\xa0\x80"}, false, 0},
        {"cut in a character", "a\xc3", nullptr, {"a\xc3"}, false, 0},
        {"past Ctrl-Z nothing counts", "caf\xc3\xa9\x1a\x82", nullptr, {"caf\x82"}, true, 0},
        {"a character across two blocks", acrossBlocks + "\xc3\xa9 : e", nullptr, {"\x82 : e"}, true, 0},
        {"KOVA_CODEPAGE=437", "caf\xc3\xa9", "437", {"caf\xc3\xa9"}, false, 0},
        {"another KOVA_CODEPAGE", "caf\xc3\xa9", "850", {"caf\x82"}, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CharsetEnvironment environment("C.UTF-8", c.codepage);
        write("in.idf", c.bytes);
        TextReader reader;
        ASSERT_TRUE(reader.open("in.idf"));
        EXPECT_EQ(reader.readsUtf8(), c.utf8);
        std::vector<std::string> texts;
        char buffer[ENTRY_TEXT_MAX + 1];
        while (readEntryText(reader, buffer) != 0) texts.push_back(buffer);
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(reader.unrepresentable(), c.unrepresentable);
    }
}

TEST_F(FileNames, BaseNameAndExtensionHoldOnlyAllowedCharacters) {
    const struct {
        const char* name;
        const char* message; // "" when accepted
    } cases[] = {
        {"", ""},
        {"words", ""},
        {"words.idf", ""},
        {"sub/dir\\words.idf", ""},
        {"$#&@!%()", ""},
        {"-{'`~^_}", ""},
        {"bad*name", "Invalid file name"},
        {".idf", "Invalid file name"},
        {"ok.b*d", "Invalid extension"},
        {"a.b.c", "Invalid extension"},
        // Names the 8.3 cut would change stand for another file.
        {"mydictionary", "Invalid file name"},
        {"words.text", "Invalid file name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        screen_areas_reset();
        writeInArea(MessageLine, 1, 0, nullptr, true, 0);
        EXPECT_EQ(checkFileName(c.name), c.message[0] == '\0');
        std::string shown = shadow_row(23).substr(20, 59);
        EXPECT_NE(shown.find(c.message), std::string::npos) << shown;
    }
}

class DefinitionFiles : public LexkeepTest {
protected:
    // Files, Read (or Write) of `file`: the name typed after the last one
    // is deleted.
    static std::string files(char item, const std::string& file) {
        return std::string("f") + item + repeat(DEL, 20) + file + ENTER;
    }

    // The message line after Files, Read of `file`, in a run on the
    // dictionary that then quits.
    std::string messageAfterReading(const std::string& file, const std::string& dictionary) {
        std::string shown;
        Session s;
        s.keys(files('r', file)).then([&] {
            shown = message();
            vterm_feed_keys(ESC + "q");
        });
        EXPECT_EQ(run({dictionary}, s), 0);
        return shown;
    }
};

const std::vector<Entry> GLOSSARY = {
    {"field", "One column of a record"},
    {"record", "One row of a data table"},
};

TEST_F(DefinitionFiles, ReadAddsNewTermsAndAsksBeforeReplacingADefinition) {
    makeDictionary("words.dic", GLOSSARY);
    write("more.idf", "Field  : one  COLUMN of a record\r\n"                      // same, other case and blanks: silent
                      "record : A line of a table\r\n"                            // differs: asked, answered y
                      "backup : The previous file\r\n"                            // new
                      "BACKUP : Something else\r\n"                               // differs: asked, answered n
                          + std::string(40, 'L') + " : " + letters(30) + "\r\n"); // cut to 32 and 20
    std::vector<std::string> asked;
    Session s;
    auto answer = [&](const char* key) {
        return [&asked, key] {
            asked.push_back(message() + "|" + row(19).substr(21, 10) + "|" + row(21).substr(21, 20));
            vterm_feed_keys(key);
        };
    };
    s.keys(files('r', "more")).then(answer("y")).then(answer("n")).keys(ESC + "q");
    EXPECT_EQ(run({"words"}, s), 0);
    EXPECT_EQ(s.strayed, 0);
    EXPECT_EQ(asked, (std::vector<std::string>{
                         "Replace definition? (Y/N)|record    |A line of a table   ",
                         "Replace definition? (Y/N)|BACKUP    |Something else      ",
                     }));
    EXPECT_EQ(savedEntries("words.dic"), (std::vector<Entry>{
                                             {"backup", "The previous file"},
                                             {"field", "One column of a record"},
                                             {std::string(32, 'L'), letters(20)},
                                             {"record", "A line of a table"},
                                         }));
}

// A term of the file that compares equal to a longer one ("network" and
// "Net Work") replaces the definition of the entry, whose record the
// term and definition must still fit: the definition is cut for the
// entry's own term, so the session (here a Write) and the saved
// dictionary hold the same text.
TEST_F(DefinitionFiles, AReplacedDefinitionFitsTheEntrysRecord) {
    makeDictionary("words.dic", {{"Net Work", "old"}});
    write("more.idf", "network : " + letters(45) + "\r\n");
    Session s;
    s.keys(files('r', "more")).keys("y").keys(files('w', "out") + ESC + "q");
    EXPECT_EQ(run({"words"}, s), 0);
    EXPECT_EQ(s.strayed, 0);
    EXPECT_EQ(read("out.idf"), "Net Work" + std::string(24, ' ') + " : " + letters(44) + "\r\n");
    EXPECT_EQ(savedEntries("words.dic"), (std::vector<Entry>{{"Net Work", letters(44)}}));
}

TEST_F(DefinitionFiles, AFileWithoutEntryTextIsEmpty) {
    for (const std::string& content : {std::string(), std::string("/* only a comment */\r\n\r\n   \r\n")}) {
        SCOPED_TRACE(content);
        write("none.idf", content);
        EXPECT_EQ(messageAfterReading("none", "new"), "File is empty");
        EXPECT_FALSE(exists("new.dic"));
        dictionary_reset();
        dialogue_reset();
    }
}

TEST_F(DefinitionFiles, AnEntryWithoutColonLetsTheUserGoOnOrStop) {
    write("bad.idf", "one : first\r\nno colon here\r\ntwo : second\r\nagain no colon\r\nthree : third\r\n");
    std::vector<std::string> shown;
    Session s;
    s.keys(files('r', "bad"))
        .noteThenKeys(shown, "x")  // go on
        .noteThenKeys(shown, ESC); // stop reading
    s.keys(ESC + "q");
    EXPECT_EQ(run({"new"}, s), 0);
    EXPECT_EQ(shown, (std::vector<std::string>{"Invalid file format: Press ESC to abort",
                                               "Invalid file format: Press ESC to abort"}));
    EXPECT_EQ(savedEntries("new.dic"), (std::vector<Entry>{{"one", "first"}, {"two", "second"}}));
}

TEST_F(DefinitionFiles, WriteThenReadChangesNothingAndAsksNothing) {
    std::vector<Entry> entries = {{"Net Work", "Computers joined together"}, {std::string(32, 'x'), "full"}, {"a", ""}};
    makeDictionary("words.dic", entries);
    Session s;
    s.keys(files('w', "out") + files('r', "out.idf") + ESC + "q");
    EXPECT_EQ(run({"words"}, s), 0);
    EXPECT_EQ(s.strayed, 0);
    EXPECT_EQ(read("out.idf"), "a                                :\x20\r\n"
                               "Net Work                         : Computers joined together\r\n" +
                                   std::string(32, 'x') + " : full\r\n");
    EXPECT_EQ(savedEntries("words.dic"), (std::vector<Entry>{entries[2], entries[0], entries[1]}));
}

// Write is UTF-8 in a UTF-8 locale and code page 437 otherwise or with
// KOVA_CODEPAGE=437; what it wrote reads back unchanged in the same setting.
TEST_F(DefinitionFiles, WriteIsInTheLocalesCharacterSet) {
    const std::vector<Entry> entries = {{"caf\x82", "\x9c 5, \xe1"}};
    const struct {
        const char* lang;
        const char* codepage;
        std::string written;
    } cases[] = {
        {"C.UTF-8", nullptr, "caf\xc3\xa9" + std::string(28, ' ') + " : \xc2\xa3 5, \xc3\x9f\r\n"},
        {"en_GB.utf8", nullptr, "caf\xc3\xa9" + std::string(28, ' ') + " : \xc2\xa3 5, \xc3\x9f\r\n"},
        {"C", nullptr, "caf\x82" + std::string(28, ' ') + " : \x9c 5, \xe1\r\n"},
        {nullptr, nullptr, "caf\x82" + std::string(28, ' ') + " : \x9c 5, \xe1\r\n"},
        {"C.UTF-8", "437", "caf\x82" + std::string(28, ' ') + " : \x9c 5, \xe1\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lang ? c.lang : "no locale") + (c.codepage ? " 437" : ""));
        CharsetEnvironment environment(c.lang, c.codepage);
        makeDictionary("words.dic", entries);
        Session s;
        s.keys(files('w', "out") + files('r', "out.idf") + ESC + "q");
        EXPECT_EQ(run({"words"}, s), 0);
        EXPECT_EQ(s.strayed, 0) << "read back, nothing differs";
        EXPECT_EQ(read("out.idf"), c.written);
        EXPECT_EQ(savedEntries("words.dic"), entries);
        dictionary_reset();
        dialogue_reset();
    }
}

// Characters code page 437 lacks are read as "?", and the message line
// says how many there were.
TEST_F(DefinitionFiles, ReadCountsTheCharactersCodePage437Lacks) {
    CharsetEnvironment environment("C.UTF-8", nullptr);
    const struct {
        std::string bytes;
        const char* message;
        std::vector<Entry> entries;
    } cases[] = {
        {"euro : 5 \xe2\x82\xac\r\ncaf\xc3\xa9 : \xe4\xb8\xad\xe6\x96\x87\r\n",
         "3 characters not in code page 437 read as \"?\"",
         {{"caf\x82", "??"}, {"euro", "5 ?"}}},
        {"\xe2\x82\xac : euro\r\n", "1 character not in code page 437 read as \"?\"", {{"?", "euro"}}},
        {"caf\xc3\xa9 : coffee\r\n", "", {{"caf\x82", "coffee"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        write("in.idf", c.bytes);
        EXPECT_EQ(messageAfterReading("in", "new"), c.message);
        EXPECT_EQ(savedEntries("new.dic"), c.entries);
        std::filesystem::remove(at("new.dic"));
        dictionary_reset();
        dialogue_reset();
    }
}

// A failing write keeps the previous file whole and says so; no
// temporary file is left.
TEST_F(DefinitionFiles, AFailedWriteKeepsThePreviousFile) {
    makeDictionary("words.dic", GLOSSARY);
    write("out.idf", "previous contents\r\n");
    std::string shown;
    Session s;
    s.keys("fwout").then([&] {
        dos_ops()->write = fault::failingWrite;
        vterm_feed_keys(ENTER);
    });
    s.then([&] {
        dos_reset_ops();
        shown = message();
        vterm_feed_keys(ESC + "q");
    });
    EXPECT_EQ(run({"words"}, s), 0);
    EXPECT_EQ(shown, "Disk write error");
    EXPECT_EQ(read("out.idf"), "previous contents\r\n");
    EXPECT_EQ(list(), (std::vector<std::string>{"lexkeep.edf", "out.idf", "words.dbk", "words.dic"}));
}

// Write onto the dictionary being edited, by any name of its file, is
// refused: replaced by the text, the file held no dictionary until Quit,
// and a run that ended otherwise left nothing the next start could open.
TEST_F(DefinitionFiles, WriteRefusesTheDictionaryItself) {
    for (const char* typed : {"words.dic", "WORDS.DIC", "alias.dic"}) {
        SCOPED_TRACE(typed);
        makeDictionary("words.dic", GLOSSARY);
        std::filesystem::create_hard_link(at("words.dic"), at("alias.dic"));
        const std::string stored = read("words.dic");
        std::string shown, onDisk;
        Session s;
        s.keys(files('w', typed)).then([&] {
            shown = message();
            onDisk = read("words.dic");
            vterm_feed_keys(ESC + ESC + "q");
        });
        EXPECT_EQ(run({"words"}, s), 0);
        EXPECT_EQ(shown, "Can't open dictionary file");
        EXPECT_TRUE(onDisk == stored) << "the dictionary file was replaced";
        EXPECT_EQ(savedEntries("words.dic"), GLOSSARY);
        for (const char* name : {"words.dic", "words.dbk", "alias.dic"}) std::filesystem::remove(at(name));
        dictionary_reset();
        dialogue_reset();
    }
}

// A file that cannot be opened (Read) or made (Write: the name is a
// folder) is refused, and the File Name input is offered again with the
// typed name.  An empty name stands for no file: its built name ".idf"
// has no base name, and a hidden file of that name is neither read nor
// written.
TEST_F(DefinitionFiles, AFileThatCannotBeOpenedIsAskedForAgain) {
    const struct {
        char item;
        const char* typed;
        const char* folder; // made before the run, or null
        const char* message;
    } cases[] = {
        {'r', "missing", nullptr, "Can't open file"},
        {'w', "missing", "missing.idf", "Can't open dictionary file"},
        {'r', "", nullptr, "Can't open file"},
        {'w', "", nullptr, "Can't open dictionary file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.item) + " \"" + c.typed + "\"");
        makeDictionary("words.dic", GLOSSARY);
        write(".idf", "hidden : file\r\n");
        if (c.folder != nullptr) std::filesystem::create_directory(at(c.folder));
        std::string shown, nameBox;
        Session s;
        s.keys(files(c.item, c.typed)).then([&] {
            shown = message();
            nameBox = row(13).substr(1, 17);
            vterm_feed_keys(ESC + ESC + "q");
        });
        EXPECT_EQ(run({"words"}, s), 0);
        EXPECT_EQ(shown, c.message);
        EXPECT_EQ(nameBox, (" " + std::string(c.typed)).append(17 - 1 - std::strlen(c.typed), ' '));
        EXPECT_EQ(read(".idf"), "hidden : file\r\n");
        EXPECT_EQ(savedEntries("words.dic"), GLOSSARY);
        dictionary_reset();
        dialogue_reset();
        if (c.folder != nullptr) std::filesystem::remove_all(at(c.folder));
    }
}

} // namespace
