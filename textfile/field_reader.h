#pragma once
// Reads a text file field by field. A field ends at a comma or a line end (CR LF, a lone LF
// or a lone CR); blanks before a field are skipped; a field that opens with a double quote
// runs to the closing quote on the same line, commas included, and what follows that quote
// up to the next delimiter is appended as it stands. Fields are code page 932 bytes, as read.
// The file is streamed; a file larger than one chunk is read ahead on a thread of its own.
// At most maxHeldBytes() of a field are held: a longer field is handed out in parts. A file
// that changes size while it is read fails with FileError (ReadFailed).

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "read_ahead.h"
#include "system_calls.h"
#include "utf8.h"

class FieldReader {
public:
    static constexpr std::size_t kDefaultMaxHeld = 1 << 20;
    // Passing over lines costs a few instructions a byte, reading a line a few hundred and less
    // than one a byte: worth it for lines shorter than this on average, as most of a page's are.
    // Long lines are read faster field by field. The average is judged once kPassAtOnce bytes
    // were passed over.
    static constexpr std::size_t kPassLineBytes = 128;
    static constexpr std::size_t kPassAtOnce = 64 * 1024;

    // Rules beyond the field rules; they hold for every file opened until they are changed.
    struct Rules {
        bool skipByteOrderMark = false;  // a leading UTF-8 byte order mark is not part of the first field
        bool requireUtf8 = false;        // a field that is not valid UTF-8 throws FileError (NotUtf8)
        bool verbatimLines = false;      // each line is one field, byte for byte (no commas, quotes or blanks)
        // The characters fields are proven against, whole buffers at a time (see fieldProven()).
        enum class Bytes { Unchecked, Cp932, Utf8 } proveBytes = Bytes::Unchecked;
    };

    FieldReader();
    ~FieldReader();
    FieldReader(const FieldReader&) = delete;
    FieldReader& operator=(const FieldReader&) = delete;

    // The size of the chunks files are read in (by every reader opened after the call; the
    // default is ReadAhead::kChunkSize). Small sizes let small tests cross chunk boundaries.
    static void setChunkSize(std::size_t bytes);
    static std::size_t chunkSize();

    // How much of one field is held at most (at least 1); a longer field comes in parts.
    void setMaxHeldBytes(std::size_t bytes) { maxHeld_ = bytes > 0 ? bytes : 1; }
    std::size_t maxHeldBytes() const { return maxHeld_; }

    // Opens `path` for reading; `name` is how messages name it. Never blocks (a FIFO is
    // refused, not waited on). Throws FileError when the file is missing, is not a regular
    // file (NotAFile) or cannot be read.
    void open(const std::filesystem::path& path, std::string name);
    // Reads from `bytes` instead of a file (for tests and fuzzing).
    void openBytes(std::string bytes, std::string name);
    void close();
    bool isOpen() const { return static_cast<bool>(fd_) || data_ != nullptr; }
    // Goes back to the start of the same opened file (the one that was opened, even when the
    // name now stands for another file). Throws FileError (ReadFailed).
    void rewind();
    // The byte of the file the reader stands at: the next one to read.
    std::uint64_t offset() const
    {
        return fd_ ? static_cast<std::uint64_t>(bytesRead_) - (end_ - pos_) : static_cast<std::uint64_t>(pos_);
    }
    // Goes on at `offset`, a line's start that the caller knows to be on line `line` of the file,
    // without reading the bytes before it (none of which are then counted). Throws FileError
    // (ReadFailed).
    void skipTo(std::uint64_t offset, long line);

    // True when nothing remains to be read. Skips the rest of a field that continues.
    bool atEnd()
    {
        if (phase_ != Phase::None)
            skipRest();
        return !fill();
    }
    // The next field, or its first part when it is longer than maxHeldBytes() (then
    // fieldContinues() is true); valid until the next read, open or close. The rest of a field
    // that continues is skipped first. Throws FileError (ReadPastEnd) at the end,
    // (ReadFailed) when the file cannot be read or changed while it was read, or (NotUtf8) as
    // the rules say.
    [[gnu::always_inline]] std::string_view readField()
    {
        std::string_view field;
        return readKnownField(field) ? field : readFieldSlow();
    }
    // Whether the field last read has parts not yet handed out.
    bool fieldContinues() const { return phase_ != Phase::None; }
    // The next part of a field that continues; empty when there is none.
    std::string_view readFieldPart();
    // The next field whole; throws FileError (FieldTooLong) for a field longer than
    // maxHeldBytes().
    std::string_view readWholeField();

    // Passes over the whole lines ahead that can hold no field containing `first` or `second`
    // (texts without line ends; see line_scan::linesWithout) without splitting them into
    // fields: up to the start of the first line that may hold one, or at most kPassAtOnce bytes
    // on. Does nothing unless the reader stands at a line's start, when the rules ask for a
    // check of the bytes (requireUtf8), or once the lines it passed over since the file was
    // opened are long (see kPassLineBytes). Returns how many fields it passed over (each would
    // have been one readField()); nextLine() goes on by the lines.
    std::size_t skipLinesWithout(std::string_view first, std::string_view second)
    {
        const bool lineStart = phase_ == Phase::None && (fieldLine_ == 0 || !endedAtComma_);
        return lineStart && passingLines_ ? passLines(first, second) : 0;
    }

    // The whole lines ahead that are each one field, its text the line's bytes as they stand, and
    // that start with neither `first` nor `second` (texts of at least one byte), as one view of
    // their bytes: each ends with CR LF, lies in the buffer and, under the field rules, holds no
    // comma and starts with no blank nor double quote. Up to the start of the first other line, or
    // at most kPassAtOnce bytes on. The lines are read as their fields would be (line() is the
    // last one's); the view is valid until the next read, open or close. Empty unless the reader
    // stands at a line's start, and when the rules ask for a check of the bytes (requireUtf8).
    // With `proven`, the lines' bytes are also proven valid (see fieldProven(), which is then true):
    // the run ends before a line that is not, it is empty when the rules prove no bytes, and a
    // check of the bytes that the proof makes (requireUtf8 with the UTF-8 proof) no longer empties it.
    // With `twoDigitLinesApart`, a line of exactly two ASCII digits ends the run too.
    std::string_view readPlainLines(std::string_view first, std::string_view second, bool proven = false,
                                    bool twoDigitLinesApart = false);
    // False when readPlainLines() is sure to find no line here (a quick look, without a call): the
    // reader stands within a line, the next line starts with the byte `lead`, or under the field
    // rules with a blank or quote, or its field ends at a comma as the stops found ahead show.
    [[gnu::always_inline]] bool mayReadPlainLines(char lead) const
    {
        if (!atLineStart() || pos_ >= end_ || data_[pos_] == lead)
            return false;
        if (rules_.verbatimLines)
            return true;
        if (data_[pos_] == ' ' || data_[pos_] == '"')
            return false;
        const std::size_t offset = pos_ - bitsFrom_;
        const std::uint64_t bits = bitsStop_ == ',' && offset < 64 ? stopBits_ >> offset : 0;
        return bits == 0 || data_[pos_ + static_cast<std::size_t>(__builtin_ctzll(bits))] != ',';
    }

    void setRules(const Rules& rules)
    {
        rules_ = rules;
        // A UTF-8 check other than the proof is made by the slow path only.
        const bool known = !rules.requireUtf8 || rules.proveBytes == Rules::Bytes::Utf8;
        knownFieldStop_ = !known ? kNoKnownFields : rules.verbatimLines ? '\r' : ',';
        proving_ = rules.proveBytes != Rules::Bytes::Unchecked;
    }
    const Rules& rules() const { return rules_; }

    const std::string& name() const { return name_; }
    // Line of the field most recently read (1-based).
    long line() const { return fieldLine_; }
    // Whether the next field starts a line.
    bool atLineStart() const { return phase_ == Phase::None && !skipLf_ && (fieldLine_ == 0 || !endedAtComma_); }
    // Line the next field starts on.
    long nextLine() const { return line_; }

    // How the field most recently read stood in its line (for the diary check): the blanks
    // skipped before it; 0 when unquoted, 1 when a quote opened it and the line ended first,
    // 2 when quoted, 3 when text followed the closing quote; whether a comma ended it (another
    // field follows on the same line).
    std::size_t blanksSkipped() const { return blanks_; }
    int quotes() const { return quotes_; }
    bool endedAtComma() const { return endedAtComma_; }
    // Whether every byte of the field most recently read is proven valid by the rules'
    // proveBytes. False says nothing: the field may still be valid (a field that was quoted,
    // continues or holds a bad byte is never proven) and the caller checks it itself.
    bool fieldProven() const { return fieldProven_; }

    // Up to three bytes that end a run of field bytes (repeat one for fewer).
    struct Stops {
        char a, b, c;
        bool has(char byte) const { return byte == a || byte == b || byte == c; }
        // The first stop in [p, end), or end; 32 bytes at a time.
        const char* find(const char* p, const char* end) const;
        // The stops among the 64 bytes from `p`, bit i for byte i.
        std::uint64_t bitsOf(const char* p) const;
    };

private:
    // Where a field that continues stands: inside its quotes, or after them (or unquoted); or
    // inside a verbatim line.
    enum class Phase { None, Quoted, Unquoted, Line };

    // The common field, read inline: it starts with no quote (after the blanks skipped), its end
    // is among the stops found (see nextStop; those of the next 64 bytes are found here once the
    // last ones are used up) and is a comma or a CR LF, and its bytes are proven when a proof is
    // wanted. False, with nothing changed but the stops found, for any other field.
    [[gnu::always_inline]] bool readKnownField(std::string_view& field)
    {
        const std::size_t start = pos_;
        const std::size_t offset = start - bitsFrom_;
        if (phase_ != Phase::None || skipLf_ || bitsStop_ != knownFieldStop_)
            return false;
        std::uint64_t bits = offset < 64 ? stopBits_ >> offset : 0;
        // The stops found are used up (short fields pass 64 bytes in a few): those of the next 64.
        if (bits == 0 && keepStopsFrom(start))
            bits = stopBits_;
        // No stop known ahead: the buffer may end here (its end is no byte to look at).
        if (bits == 0)
            return false;
        const std::size_t stop = start + static_cast<std::size_t>(__builtin_ctzll(bits));
        const char first = data_[start];
        if (knownFieldStop_ == ',' && (first == ' ' || first == '"')) {
            // Out of line, so that the common field stays in registers.
            const std::optional<std::string_view> known =
                first == ' ' ? knownFieldAfterBlanks(start, stop) : std::nullopt;
            if (known)
                field = *known;
            return known.has_value();
        }
        return takeKnownField(start, start, stop, field);
    }
    // readKnownField() for a field after blanks (before its stop), which the field rules skip; a
    // quote after them opens a quoted field, left to the slow path.
    std::optional<std::string_view> knownFieldAfterBlanks(std::size_t start, std::size_t stop);
    // Takes the field [from, stop) after the blanks from `start`, when its stop ends it as
    // readKnownField() reads it.
    [[gnu::always_inline]] bool takeKnownField(std::size_t start, std::size_t from, std::size_t stop,
                                               std::string_view& field)
    {
        const bool comma = data_[stop] == ',';
        const bool crLf = data_[stop] == '\r' && stop + 1 < end_ && data_[stop + 1] == '\n';
        if ((!comma && !crLf) || stop - from > maxHeld_)
            return false;
        // Bytes not yet proven are proven by the slow path.
        if (proving_ && (from < provenFrom_ || stop > provenEnd_))
            return false;
        fieldProven_ = proving_;
        fieldLine_ = line_;
        blanks_ = from - start;
        quotes_ = 0;
        endedAtComma_ = comma;
        pos_ = comma ? stop + 1 : stop + 2;
        line_ += comma ? 0 : 1;
        field = std::string_view(data_ + from, stop - from);
        return true;
    }
    std::string_view readFieldSlow();
    std::size_t passLines(std::string_view first, std::string_view second);
    // Makes at least one byte available at pos_; false at the end of the file.
    bool fill() { return (pos_ < end_ && !skipLf_) || fillSlow(); }
    bool fillSlow();
    bool refill(std::size_t keep);
    bool nextChunk(ReadAhead::Chunk& chunk);
    void checkUnchanged();
    void readFrom(off_t offset);
    template <typename Step>
    void closedOnFailure(Step&& step);
    bool appendUntil(const Stops& stops);
    std::string_view fieldFromBuffer(const Stops& stops, Phase rest);
    std::string_view fieldAcrossBuffer(const Stops& stops, Phase rest);
    std::size_t nextStop(const Stops& stops, std::size_t from);
    bool keepStopsFrom(std::size_t from);
    std::string_view quotedOrBlankField();
    std::optional<std::string_view> quotedFieldInBuffer();
    std::string_view continueField();
    void skipRest();
    std::string_view readFieldAt();
    void consumeDelimiter();
    std::string_view readLineAt();
    std::string_view checked(std::string_view part)
    {
        return rules_.requireUtf8 && !(fieldProven_ && rules_.proveBytes == Rules::Bytes::Utf8) ? checkedUtf8(part)
                                                                                                : part;
    }
    void prove(std::size_t from, std::size_t to);
    // The buffer's bytes changed: what was found in them no longer holds.
    void forgetScans()
    {
        provenFrom_ = provenEnd_ = provenTo_ = 0;
        bitsStop_ = '\0';
    }
    std::string_view checkedUtf8(std::string_view part);
    void skipByteOrderMark();

    UniqueFd fd_;
    std::unique_ptr<ReadAhead> ahead_;
    ReadAhead::Chunk chunk_;  // the chunk data_ points into
    std::size_t chunkSize_ = ReadAhead::kChunkSize;
    std::size_t headroom_ = ReadAhead::headroomFor(ReadAhead::kChunkSize);
    std::size_t maxHeld_ = kDefaultMaxHeld;
    off_t sizeAtOpen_ = 0;
    off_t bytesRead_ = 0;
    std::string bytes_;  // what openBytes() reads
    char* data_ = nullptr;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool eof_ = true;
    bool skipLf_ = false;  // a CR ended the last line; a LF right after it belongs to it
    Phase phase_ = Phase::None;
    std::string name_;
    std::string field_;
    long line_ = 1;
    long fieldLine_ = 0;
    std::size_t blanks_ = 0;
    int quotes_ = 0;
    bool endedAtComma_ = false;
    bool fieldProven_ = false;
    // What skipLinesWithout() passed over since the file was opened, and whether it goes on.
    std::uint64_t passedBytes_ = 0;
    std::uint64_t passedLines_ = 0;
    bool passingLines_ = true;
    // Bytes [provenFrom_, provenEnd_) of the buffer are valid characters of proveBytes; the proof
    // looked as far as provenTo_ (further than provenEnd_ when a bad byte stopped it).
    std::size_t provenFrom_ = 0;
    std::size_t provenEnd_ = 0;
    std::size_t provenTo_ = 0;
    // The stops of bytes [bitsFrom_, bitsFrom_ + 64) of the buffer, bit i for byte bitsFrom_ + i,
    // when bitsStop_ is the first of those stops ('\0': none are known).
    std::uint64_t stopBits_ = 0;
    std::size_t bitsFrom_ = 0;
    char bitsStop_ = '\0';
    Rules rules_;
    // What readKnownField() takes from the rules: the first stop of the fields it reads (',', or
    // '\r' for whole lines; kNoKnownFields when the rules leave every field to the slow path),
    // and whether bytes are proven.
    static constexpr char kNoKnownFields = '\x01';  // never a stop
    char knownFieldStop_ = ',';
    bool proving_ = false;
    utf8::Checker utf8Check_;  // of the field being read
};
