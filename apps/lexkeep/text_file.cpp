// Text file reading and the safe replacement of a written text file.
#include "text_file.h"

#include "platform/cp437.h"
#include "platform/dos_file.h"
#include "platform/text_charset.h"
#include "util/file_name.h"
#include "util/file_ops.h"

#include <cstring>

namespace {

enum : int { CTRL_Z = 26 };
enum : size_t { WRITE_BLOCK = 8192 };

// Whether the name has a base name.  One without ("sub/.idf", the name
// an empty input gives) names no file, as on DOS: a hidden file of that
// name is neither read nor written.
bool hasBaseName(const char* name) {
    char base[FILE_NAME_MAX + 1];
    return build_file_name(base, FILE_NAME_BASE_ONLY, name)[0] != '\0';
}

// Whether an existing `target` could not be written in place (a folder, a
// file the user may not write): such a target is refused as a create of
// it would be, not replaced by the rename.
bool existsUnwritable(const char* target) {
    DosFileId id;
    if (dos_file_id(target, &id) != 0) return false;
    int handle = dos_open(target, DOS_WRITE);
    if (handle < 0) return true;
    dos_close(handle);
    return false;
}

} // namespace

TextReader::~TextReader() { close(); }

bool TextReader::open(const char* name) {
    close();
    handle_ = hasBaseName(name) ? dos_open(name, DOS_READ) : -1;
    ended_ = false;
    length_ = next_ = 0;
    unrepresentable_ = 0;
    utf8_ = false;
    if (handle_ < 0) return false;
    utf8_ = text_files_read_utf8() && wholeFileIsUtf8();
    if (utf8_ && peekByte() == 0xEF && length_ >= 3 && block_[1] == 0xBB && block_[2] == 0xBF) next_ = 3;
    return true;
}

// Reads the file to its end (or its Ctrl-Z), then goes back to its start.
bool TextReader::wholeFileIsUtf8() {
    Utf8Check check;
    bool ctrlZ = false;
    long n;
    while (!ctrlZ && (n = dos_read(handle_, block_, sizeof block_)) > 0) {
        size_t count = static_cast<size_t>(n);
        if (const void* end = std::memchr(block_, CTRL_Z, count)) {
            count = static_cast<size_t>(static_cast<const unsigned char*>(end) - block_);
            ctrlZ = true;
        }
        check.feed(block_, count);
    }
    return dos_seek(handle_, 0, DOS_SEEK_SET) == 0 && check.valid();
}

void TextReader::close() {
    if (handle_ >= 0) dos_close(handle_);
    handle_ = -1;
}

bool TextReader::fill() {
    if (ended_ || handle_ < 0) return false;
    long n = dos_read(handle_, block_, sizeof block_);
    if (n <= 0) {
        ended_ = true;
        return false;
    }
    length_ = static_cast<size_t>(n);
    next_ = 0;
    return true;
}

int TextReader::peekByte() {
    if (next_ == length_ && !fill()) return -1;
    int b = block_[next_];
    if (b == CTRL_Z) {
        ended_ = true;
        length_ = next_;
        return -1;
    }
    return b;
}

int TextReader::nextByte() {
    int b = peekByte();
    if (b < 0) return -1;
    ++next_;
    if (b == '\r' && peekByte() == '\n') {
        ++next_;
        return '\n';
    }
    return b;
}

int TextReader::nextCharacter() {
    int b = nextByte();
    if (!utf8_ || b < 0x80) return b;
    uint8_t bytes[4] = {static_cast<uint8_t>(b)};
    const size_t length = static_cast<size_t>(utf8_length(bytes[0]));
    size_t count = 1;
    // Fewer continuation bytes come only when the file changed since it was checked.
    for (int c; count < length && (c = peekByte()) >= 0 && (c & 0xC0) == 0x80; ++next_)
        bytes[count++] = static_cast<uint8_t>(c);
    uint32_t codePoint = 0;
    const int code = utf8_decode(bytes, count, &codePoint) > 0 ? cp437_from_unicode(codePoint) : -1;
    if (code >= 0) return code;
    ++unrepresentable_;
    return '?';
}

bool TextReader::readPiece(char* piece, size_t size) {
    size_t n = 0;
    while (n + 1 < size) {
        int b = nextCharacter();
        if (b < 0) break;
        if (b == '\0') b = ' '; // a NUL byte would end the piece and merge lines
        piece[n++] = static_cast<char>(b);
        if (b == '\n') break;
    }
    piece[n] = '\0';
    return n > 0;
}

TextWriter::~TextWriter() { abandon(); }

bool TextWriter::open(const char* target) {
    abandon();
    if (!hasBaseName(target) || existsUnwritable(target)) return false;
    // From the temporary file's making to its rename or removal, a SIGTERM
    // or hang-up waits, so that it never leaves the temporary file behind.
    dos_hold_ending_signals();
    holding_ = true;
    handle_ = create_temporary_file(target, "lexk", &temp_);
    if (handle_ < 0) {
        temp_.clear();
        releaseSignals();
        return false;
    }
    // Held while it is written: it is no leftover of a killed run.
    tempHold_ = dos_hold_file(temp_.c_str());
    target_ = target;
    failed_ = false;
    utf8_ = text_files_written_utf8();
    pending_.clear();
    keep_permissions_of(target, handle_);
    return true;
}

void TextWriter::write(const std::string& text) {
    for (char c : text) {
        if (c == '\n') pending_ += '\r';
        if (utf8_ && static_cast<uint8_t>(c) >= 0x80)
            pending_ += cp437_utf8(static_cast<uint8_t>(c));
        else
            pending_ += c;
    }
    if (pending_.size() >= WRITE_BLOCK) flushBlock();
}

bool TextWriter::flushBlock() {
    if (!failed_ && !pending_.empty() &&
        dos_write(handle_, pending_.data(), pending_.size()) != static_cast<long>(pending_.size()))
        failed_ = true;
    pending_.clear();
    return !failed_;
}

bool TextWriter::commit() {
    if (handle_ < 0) return false;
    bool written = flushBlock() && dos_commit(handle_) == 0;
    if (dos_close(handle_) != 0) written = false;
    handle_ = -1;
    ReplaceResult result;
    if (written && replace_file(target_.c_str(), temp_.c_str(), nullptr, &result) == 0) {
        temp_.clear();
        releaseSignals();
        return true;
    }
    abandon();
    return false;
}

void TextWriter::releaseSignals() {
    dos_release_file(tempHold_);
    tempHold_ = -1;
    if (holding_) dos_release_ending_signals();
    holding_ = false;
}

void TextWriter::abandon() {
    if (handle_ >= 0) dos_close(handle_);
    handle_ = -1;
    if (!temp_.empty()) dos_delete(temp_.c_str());
    temp_.clear();
    releaseSignals();
}
