#pragma once
// Reads a text file field by field. A field ends at a comma or a line end (CR LF, a lone LF
// or a lone CR); blanks before a field are skipped; a field that opens with a double quote
// runs to the closing quote on the same line, commas included, and what follows that quote
// up to the next delimiter is appended as it stands. Fields are code page 932 bytes, as read.
// The file is streamed; a file larger than one chunk is read ahead on a thread of its own.
// Only the current field is held.

#include "read_ahead.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

class FieldReader {
public:
    FieldReader();
    ~FieldReader();
    FieldReader(const FieldReader&) = delete;
    FieldReader& operator=(const FieldReader&) = delete;

    // Opens `path` for reading; `name` is how messages name it. Throws FileError when the file
    // is missing, is not a regular file or cannot be read.
    void open(const std::filesystem::path& path, std::string name);
    // Reads from `bytes` instead of a file (for tests and fuzzing).
    void openBytes(std::string bytes, std::string name);
    void close();
    bool isOpen() const { return fd_ >= 0 || data_ != nullptr; }
    // Goes back to the start of the same opened file (the one that was opened, even when the
    // name now stands for another file). Throws FileError (ReadFailed).
    void rewind();

    // True when nothing remains to be read.
    bool atEnd() { return !fill(); }
    // The next field; valid until the next read, open or close. Throws FileError (ReadPastEnd)
    // at the end, or (ReadFailed) when the system cannot read the file.
    std::string_view readField();

    const std::string& name() const { return name_; }
    // Line of the field most recently read (1-based).
    long line() const { return fieldLine_; }
    // Line the next field starts on.
    long nextLine() const { return line_; }

    // How the field most recently read stood in its line (for the diary check): the blanks
    // skipped before it; 0 when unquoted, 1 when a quote opened it and the line ended first,
    // 2 when quoted, 3 when text followed the closing quote; whether a comma ended it (another
    // field follows on the same line).
    std::size_t blanksSkipped() const { return blanks_; }
    int quotes() const { return quotes_; }
    bool endedAtComma() const { return endedAtComma_; }

private:
    // Makes at least one byte available at pos_; false at the end of the file.
    bool fill() { return (pos_ < end_ && !skipLf_) || fillSlow(); }
    bool fillSlow();
    bool refill(std::size_t keep);
    void appendUntil(const bool* stops);
    std::string_view readQuoted();
    void consumeDelimiter();

    int fd_ = -1;
    std::unique_ptr<ReadAhead> ahead_;
    ReadAhead::Chunk chunk_;  // the chunk data_ points into
    std::string bytes_;       // what openBytes() reads
    char* data_ = nullptr;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool eof_ = true;
    bool skipLf_ = false;  // a CR ended the last line; a LF right after it belongs to it
    std::string name_;
    std::string field_;
    long line_ = 1;
    long fieldLine_ = 0;
    std::size_t blanks_ = 0;
    int quotes_ = 0;
    bool endedAtComma_ = false;
};
