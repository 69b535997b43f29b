// Text files as the dictionary program reads and writes them: a line feed
// is CR LF on the disk, and a Ctrl-Z byte ends the file.  The program holds
// text in code page 437; on the disk it is UTF-8 or code page 437 as
// platform/text_charset.h decides.
#ifndef KOVA_LEXKEEP_TEXT_FILE_H
#define KOVA_LEXKEEP_TEXT_FILE_H

#include <cstddef>
#include <string>

// Reads a text file in pieces of a line: CR LF becomes one line feed (a CR
// followed by anything else stays a CR), and a Ctrl-Z byte or a read
// error ends the file.  A file that is valid UTF-8 (up to its end or its
// Ctrl-Z) is read as UTF-8: its characters become code page 437, one that
// code page 437 lacks a "?" (counted), a byte order mark at its start is
// passed over.  Any other file is code page 437.
class TextReader {
public:
    TextReader() = default;
    TextReader(const TextReader&) = delete;
    TextReader& operator=(const TextReader&) = delete;
    ~TextReader();

    // False when the file cannot be opened, or the name has no base name
    // (".idf").
    bool open(const char* name);
    void close();
    // The next piece of a line: up to and including its line feed, at most
    // size - 1 characters, NUL-terminated (a NUL byte of the file reads as a
    // blank).  False at the end of the file.
    bool readPiece(char* piece, size_t size);
    // Whether the open file is read as UTF-8.
    bool readsUtf8() const { return utf8_; }
    // Characters read as "?" so far, code page 437 lacking them.
    size_t unrepresentable() const { return unrepresentable_; }

private:
    int nextByte(); // -1 at the end
    int peekByte();
    int nextCharacter(); // nextByte, a UTF-8 character taken whole
    bool fill();
    bool wholeFileIsUtf8();

    int handle_ = -1;
    bool ended_ = false;
    bool utf8_ = false;
    size_t unrepresentable_ = 0;
    unsigned char block_[65536]; // a read of the file takes this much at a time
    size_t length_ = 0;
    size_t next_ = 0;
};

// Writes a text file under a temporary name in the target's folder; only
// commit gives it the target's name, after every byte is written and on
// the disk.  A writer abandoned without commit removes its file.
class TextWriter {
public:
    TextWriter() = default;
    TextWriter(const TextWriter&) = delete;
    TextWriter& operator=(const TextWriter&) = delete;
    ~TextWriter();

    // False when no file can be made in the target's folder, when the
    // target exists but cannot be written (a folder, a file the user may
    // not write), or when the name has no base name (".idf").
    bool open(const char* target);
    // A line feed goes out as CR LF; codes 128-255 as their UTF-8 glyphs
    // when files are written in UTF-8.
    void write(const std::string& text);
    // False when any write, the sync, the close or the rename failed; the
    // previous target is then as it was and the temporary file is removed.
    bool commit();

private:
    bool flushBlock();
    void abandon();
    void releaseSignals();

    int handle_ = -1;
    bool failed_ = false;
    bool holding_ = false; // the ending signals are held (dos_hold_ending_signals)
    int tempHold_ = -1;    // the temporary file held while it is written (dos_hold_file)
    bool utf8_ = false;
    std::string target_;
    std::string temp_;
    std::string pending_;
};

#endif
