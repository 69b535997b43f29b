// Text file reading and the safe replacement of a written text file.
#include "text_file.h"

#include "platform/dos_file.h"
#include "util/file_name.h"
#include "util/file_ops.h"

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
    return handle_ >= 0;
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

bool TextReader::readPiece(char* piece, size_t size) {
    size_t n = 0;
    while (n + 1 < size) {
        int b = nextByte();
        if (b < 0) break;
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
    target_ = target;
    failed_ = false;
    pending_.clear();
    keep_permissions_of(target, handle_);
    return true;
}

void TextWriter::write(const std::string& text) {
    for (char c : text) {
        if (c == '\n') pending_ += '\r';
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
