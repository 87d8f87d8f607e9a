#include "field_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "cp932.h"
#include "file_error.h"
#include "input_file.h"
#include "line_scan.h"
#include "message_text.h"
#include "system_calls.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr FieldReader::Stops kFieldEnd{',', '\r', '\n'};
constexpr FieldReader::Stops kQuotedEnd{'"', '\r', '\n'};
constexpr FieldReader::Stops kLineEnd{'\r', '\n', '\n'};

}  // namespace

// Inlined where it is used, so that the stops are constants there.
[[gnu::always_inline]] inline const char* FieldReader::Stops::find(const char* p, const char* end) const
{
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(a);
    const __m128i second = _mm_set1_epi8(b);
    const __m128i third = _mm_set1_epi8(c);
    const auto stopsIn = [&](const char* at) __attribute__((always_inline))
    {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, first), _mm_cmpeq_epi8(bytes, second)), _mm_cmpeq_epi8(bytes, third))));
    };
    // 32 bytes a step: a line of a diary takes a few steps.
    for (; end - p >= 32; p += 32)
        if (const unsigned mask = stopsIn(p) | stopsIn(p + 16) << 16)
            return p + __builtin_ctz(mask);
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, first), _mm_cmpeq_epi8(bytes, second)),
                                          _mm_cmpeq_epi8(bytes, third));
        if (const int mask = _mm_movemask_epi8(hits))
            return p + __builtin_ctz(static_cast<unsigned>(mask));
    }
#endif
    while (p < end && !has(*p))
        ++p;
    return p;
}

[[gnu::always_inline]] inline std::uint64_t FieldReader::Stops::bitsOf(const char* p) const
{
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(a);
    const __m128i second = _mm_set1_epi8(b);
    const __m128i third = _mm_set1_epi8(c);
    const auto stopsIn = [&](const char* at) __attribute__((always_inline))
    {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, first), _mm_cmpeq_epi8(bytes, second)), _mm_cmpeq_epi8(bytes, third)))));
    };
    return stopsIn(p) | stopsIn(p + 16) << 16 | stopsIn(p + 32) << 32 | stopsIn(p + 48) << 48;
#else
    std::uint64_t bits = 0;
    for (int i = 0; i < 64; ++i)
        bits |= static_cast<std::uint64_t>(has(p[i])) << i;
    return bits;
#endif
}

namespace {

std::atomic<std::size_t> chunkSizeSetting{ReadAhead::kChunkSize};

}  // namespace

FieldReader::FieldReader() = default;

FieldReader::~FieldReader()
{
    close();
}

void FieldReader::setChunkSize(std::size_t bytes)
{
    chunkSizeSetting = bytes > 0 ? bytes : 1;
}

std::size_t FieldReader::chunkSize()
{
    return chunkSizeSetting;
}

// Runs `step`; when it fails, the reader is closed and the failure is a FileError naming the file.
template <typename Step>
void FieldReader::closedOnFailure(Step&& step)
{
    try {
        step();
    } catch (const FileError&) {
        close();
        throw;
    } catch (const std::exception& cause) {
        close();
        throw resourceError(name_, 0, cause);
    }
}

void FieldReader::open(const std::filesystem::path& path, std::string name)
{
    close();
    name_ = std::move(name);
    closedOnFailure([&] {
        // A regular file of the folder, as every input is opened (no FIFO, no link out of it).
        std::uint64_t size = 0;
        fd_ = openInputFile(path, name_, size);
        sizeAtOpen_ = static_cast<off_t>(size);
        chunkSize_ = chunkSize();
        headroom_ = ReadAhead::headroomFor(chunkSize_);
        readFrom(0);
    });
}

// Reads the first chunk of the open file here; only a file longer than that is read ahead on a
// thread.
// Reads on from `offset`, where the file stands.
void FieldReader::readFrom(off_t offset)
{
    int error = 0;
    chunk_ = ReadAhead::readNow(fd_.get(), chunkSize_, error);
    if (error != 0)
        throw systemError(FailureKind::ReadFailed, name_, error);
    bytesRead_ = offset + static_cast<off_t>(chunk_.length);
    data_ = chunk_.bytes.get() + headroom_;
    pos_ = 0;
    end_ = chunk_.length;
    forgetScans();
    eof_ = chunk_.length < chunkSize_;
    if (eof_)
        checkUnchanged();
    else
        ahead_ = std::make_unique<ReadAhead>(fd_.get(), chunkSize_);
    if (offset == 0)
        skipByteOrderMark();
}

void FieldReader::rewind()
{
    passedBytes_ = passedLines_ = 0;
    passingLines_ = true;
    phase_ = Phase::None;
    skipLf_ = false;
    line_ = 1;
    fieldLine_ = 0;
    pos_ = 0;
    if (!fd_) {
        end_ = bytes_.size();
        data_ = bytes_.data();
        forgetScans();
        skipByteOrderMark();
        return;
    }
    ahead_.reset();
    closedOnFailure([&] {
        if (::lseek(fd_.get(), 0, SEEK_SET) != 0)
            throw systemError(FailureKind::ReadFailed, name_, errno);
        readFrom(0);
    });
}

void FieldReader::skipTo(std::uint64_t offset, long line)
{
    phase_ = Phase::None;
    skipLf_ = false;
    endedAtComma_ = false;
    line_ = line;
    fieldLine_ = line - 1;
    const std::uint64_t here = this->offset();
    if (offset >= here && offset - here <= end_ - pos_) {
        pos_ += static_cast<std::size_t>(offset - here);
        return;
    }
    if (!fd_) {
        pos_ = static_cast<std::size_t>(std::min<std::uint64_t>(offset, bytes_.size()));
        forgetScans();
        return;
    }
    ahead_.reset();
    closedOnFailure([&] {
        const auto at = static_cast<off_t>(offset);
        if (::lseek(fd_.get(), at, SEEK_SET) != at)
            throw systemError(FailureKind::ReadFailed, name_, errno);
        readFrom(at);
    });
}

void FieldReader::openBytes(std::string bytes, std::string name)
{
    close();
    name_ = std::move(name);
    bytes_ = std::move(bytes);
    data_ = bytes_.data();
    end_ = bytes_.size();
    forgetScans();
    skipByteOrderMark();
}

void FieldReader::close()
{
    ahead_.reset();
    fd_.reset();
    chunk_ = {};
    data_ = nullptr;
    pos_ = end_ = 0;
    forgetScans();
    eof_ = true;
    skipLf_ = false;
    phase_ = Phase::None;
    line_ = 1;
    fieldLine_ = 0;
    sizeAtOpen_ = bytesRead_ = 0;
    passedBytes_ = passedLines_ = 0;
    passingLines_ = true;
}

// At the end of the file: what was read must be the whole file as it was when it was opened.
void FieldReader::checkUnchanged()
{
    if (!fd_)
        return;
    struct stat info {};
    if (::fstat(fd_.get(), &info) != 0 || info.st_size != sizeAtOpen_ || bytesRead_ != sizeAtOpen_)
        throw FileError(FailureKind::ReadFailed, name_, line_,
                        MIRELTA_TR("FileError", "the file changed while it was read"));
}

// The file's next chunk; false at its end.
bool FieldReader::nextChunk(ReadAhead::Chunk& chunk)
{
    int error = 0;
    try {
        error = ahead_->next(chunk);
    } catch (const std::exception& cause) {
        throw resourceError(name_, line_, cause);
    }
    if (error != 0) {
        const FileError failure = systemError(FailureKind::ReadFailed, name_, error);
        throw FileError(failure.kind(), name_, line_, std::strerror(error));
    }
    bytesRead_ += static_cast<off_t>(chunk.length);
    return chunk.length > 0;
}

// Goes on to the next chunk, with the bytes from `keep` on put in front of it. False when the
// file has nothing more (nothing then changes). The caller keeps the bytes from `keep` on
// within the chunk's headroom.
bool FieldReader::refill(std::size_t keep)
{
    if (eof_)
        return false;
    ReadAhead::Chunk next;
    if (!nextChunk(next)) {
        eof_ = true;
        checkUnchanged();
        return false;
    }
    const std::size_t kept = end_ - keep;
    char* start = next.bytes.get() + headroom_ - kept;
    if (kept > 0)
        std::memcpy(start, data_ + keep, kept);
    ahead_->recycle(std::exchange(chunk_, std::move(next)));
    data_ = start;
    pos_ -= keep;
    end_ = kept + chunk_.length;
    forgetScans();
    return true;
}

bool FieldReader::fillSlow()
{
    for (;;) {
        if (pos_ < end_) {
            if (!skipLf_)
                return true;
            skipLf_ = false;
            if (data_[pos_] == '\n')
                ++pos_;
            continue;
        }
        if (!refill(end_))
            return false;
    }
}

void FieldReader::consumeDelimiter()
{
    endedAtComma_ = pos_ < end_ && data_[pos_] == ',';
    if (pos_ >= end_)
        return;  // the end of the file ended the field
    const char delimiter = data_[pos_++];
    if (delimiter == '\r') {
        ++line_;
        if (pos_ < end_)
            pos_ += data_[pos_] == '\n' ? 1 : 0;
        else
            skipLf_ = true;  // the LF, if any, is in the next chunk
    } else if (delimiter == '\n') {
        ++line_;
    }
}

// Appends bytes to field_ up to (not including) the next byte in `stops` or the end: true.
// False when field_ holds maxHeld_ bytes and more of the field follows.
bool FieldReader::appendUntil(const Stops& stops)
{
    while (fill()) {
        const char* start = data_ + pos_;
        if (stops.has(*start))
            return true;
        if (field_.size() >= maxHeld_)
            return false;
        const char* stop = data_ + std::min(end_, pos_ + (maxHeld_ - field_.size()));
        const char* p = stops.find(start, stop);
        field_.append(start, static_cast<std::size_t>(p - start));
        pos_ += static_cast<std::size_t>(p - start);
    }
    return true;
}

// Gathers the field (or its next part) in field_, from where phase_ says it stands.
std::string_view FieldReader::continueField()
{
    if (phase_ == Phase::Quoted) {
        if (!appendUntil(kQuotedEnd))
            return field_;
        if (fill() && data_[pos_] == '"') {
            ++pos_;
            quotes_ = 2;
        }
        phase_ = Phase::Unquoted;
    }
    const std::size_t before = field_.size();
    const bool complete = appendUntil(phase_ == Phase::Line ? kLineEnd : kFieldEnd);
    if (quotes_ == 2 && field_.size() > before)
        quotes_ = 3;  // text after the closing quote
    if (!complete)
        return field_;
    fill();
    consumeDelimiter();
    phase_ = Phase::None;
    return field_;
}

std::string_view FieldReader::readFieldPart()
{
    if (phase_ == Phase::None)
        return {};
    field_.clear();
    fieldProven_ = false;
    try {
        return checked(continueField());
    } catch (const FileError&) {
        throw;
    } catch (const std::exception& cause) {
        throw resourceError(name_, line_, cause);
    }
}

void FieldReader::skipRest()
{
    while (phase_ != Phase::None)
        readFieldPart();
}

std::optional<std::string_view> FieldReader::knownFieldAfterBlanks(std::size_t start, std::size_t stop)
{
    std::size_t from = start;
    while (from < stop && data_[from] == ' ')
        ++from;
    // At the stop itself (blanks alone) there is no quote.
    std::string_view field;
    if (data_[from] == '"' || !takeKnownField(start, from, stop, field))
        return std::nullopt;
    return field;
}

std::string_view FieldReader::readFieldSlow()
{
    skipRest();
    try {
        utf8Check_ = {};
        fieldProven_ = false;
        return checked(rules_.verbatimLines ? readLineAt() : readFieldAt());
    } catch (const FileError&) {
        throw;
    } catch (const std::exception& cause) {
        throw resourceError(name_, line_, cause);
    }
}

std::string_view FieldReader::readWholeField()
{
    const std::string_view field = readField();
    if (fieldContinues())
        throw FileError(FailureKind::FieldTooLong, name_, fieldLine_);
    return field;
}

// The first chunk holds the file's first bytes (all of them when it is shorter).
void FieldReader::skipByteOrderMark()
{
    if (rules_.skipByteOrderMark && pos_ == 0 && end_ >= 3 && std::memcmp(data_, "\xEF\xBB\xBF", 3) == 0)
        pos_ = 3;
}

std::size_t FieldReader::passLines(std::string_view first, std::string_view second)
{
    if (rules_.requireUtf8 || first.empty() || second.empty())
        return 0;
    for (;;) {
        if (!fill())
            return 0;
        const char* begin = data_ + pos_;
        const line_scan::Passed passed = line_scan::linesWithout(begin, data_ + std::min(end_, pos_ + kPassAtOnce),
                                                                 first, second, !rules_.verbatimLines);
        if (passed.end == begin) {
            // The first line may hold one; or it reaches past the buffer, and is read from the
            // next chunk on when it fits in front of it (else field by field).
            const bool lineEnds =
                std::find_if(data_ + pos_, data_ + end_, [](char c) { return c == '\r' || c == '\n'; }) != data_ + end_;
            if (lineEnds || eof_ || end_ - pos_ > headroom_ || !refill(pos_))
                return 0;
            continue;
        }
        passedBytes_ += static_cast<std::uint64_t>(passed.end - begin);
        passedLines_ += passed.lines;
        passingLines_ = passedBytes_ < kPassAtOnce || passedBytes_ <= kPassLineBytes * passedLines_;
        line_ += static_cast<long>(passed.lines);
        pos_ = static_cast<std::size_t>(passed.end - data_);
        skipLf_ = pos_ == end_ && passed.end[-1] == '\r';  // the LF, if any, is in the next chunk
        return passed.fields;
    }
}

// A field, or a part of one, as the rules allow it; a character may be split between parts.
std::string_view FieldReader::checkedUtf8(std::string_view part)
{
    if ((!utf8Check_.feed(part) || (phase_ == Phase::None && !utf8Check_.complete())))
        throw FileError(FailureKind::NotUtf8, name_, fieldLine_);
    return part;
}

// A whole line as the next field (or its first part).
std::string_view FieldReader::readLineAt()
{
    if (!fill())
        throw FileError(FailureKind::ReadPastEnd, name_, line_);
    fieldLine_ = line_;
    blanks_ = 0;
    quotes_ = 0;
    return fieldFromBuffer(kLineEnd, Phase::Line);
}

std::string_view FieldReader::readFieldAt()
{
    if (!fill())
        throw FileError(FailureKind::ReadPastEnd, name_, line_);
    fieldLine_ = line_;
    blanks_ = 0;
    quotes_ = 0;
    const char first = data_[pos_];
    if (first == ' ' || first == '"')
        return quotedOrBlankField();
    return fieldFromBuffer(kFieldEnd, Phase::Unquoted);
}

// A field that starts with blanks or a double quote.
std::string_view FieldReader::quotedOrBlankField()
{
    while (data_[pos_] == ' ' && (++blanks_, ++pos_ < end_ || fill()))
        ;
    if (pos_ < end_ && data_[pos_] == '"') {
        if (const std::optional<std::string_view> field = quotedFieldInBuffer())
            return *field;
        field_.clear();
        ++pos_;
        quotes_ = 1;
        phase_ = Phase::Quoted;
        return continueField();
    }
    return fieldFromBuffer(kFieldEnd, Phase::Unquoted);
}

// A quoted field whose closing quote and end lie in the buffer, read at once: a view of the
// buffer when the closing quote ends it, else the quoted text and what follows the quote, in
// field_. Nothing (and nothing read) for a field that continueField() must gather, as it also
// does every field that is cut by the buffer's end or is longer than may be held.
std::optional<std::string_view> FieldReader::quotedFieldInBuffer()
{
    const char* open = data_ + pos_ + 1;
    const char* end = data_ + end_;
    const char* close = kQuotedEnd.find(open, end);
    if (close == end || *close != '"')
        return std::nullopt;
    const char* after = close + 1;
    const char* stop = kFieldEnd.find(after, end);
    if (stop == end || static_cast<std::size_t>((close - open) + (stop - after)) > maxHeld_)
        return std::nullopt;
    std::string_view field(open, static_cast<std::size_t>(close - open));
    quotes_ = 2;
    if (stop != after) {
        field_.assign(field).append(after, static_cast<std::size_t>(stop - after));
        field = field_;
        quotes_ = 3;
    }
    pos_ = static_cast<std::size_t>(stop - data_);
    consumeDelimiter();
    return field;
}

// The first of `stops` at or after `from` in the buffer, or end_. The stops of 64 bytes are found
// at once and kept as bits, so that each of the many short fields (or short lines) that follow
// costs a shift and a count rather than a search of its own, most of them in readKnownField().
[[gnu::always_inline]] inline std::size_t FieldReader::nextStop(const Stops& stops, std::size_t from)
{
    if (stops.a != ',') {
        // Whole lines: most are long enough to be searched for each; only after a short one are
        // the ends of the 64 bytes from its start kept as bits, for the short lines that often
        // follow it, and forgotten again at the first line longer than that.
        const std::size_t offset = from - bitsFrom_;
        if (offset < 64 && bitsStop_ == stops.a) {
            if (const std::uint64_t bits = stopBits_ >> offset)
                return from + static_cast<std::size_t>(__builtin_ctzll(bits));
            bitsStop_ = '\0';
            return static_cast<std::size_t>(stops.find(data_ + bitsFrom_ + 64, data_ + end_) - data_);
        }
        const std::size_t stop = static_cast<std::size_t>(stops.find(data_ + from, data_ + end_) - data_);
        if (stop - from < 32 && end_ - from >= 64) {
            stopBits_ = stops.bitsOf(data_ + from);
            bitsFrom_ = from;
            bitsStop_ = stops.a;
        }
        return stop;
    }
    for (;;) {
        const std::size_t offset = from - bitsFrom_;
        if (offset < 64 && bitsStop_ == stops.a) {
            if (const std::uint64_t bits = stopBits_ >> offset)
                return from + static_cast<std::size_t>(__builtin_ctzll(bits));
            // No stop in the 64 bytes: a long field, whose end is searched for as a line's is.
            return static_cast<std::size_t>(stops.find(data_ + bitsFrom_ + 64, data_ + end_) - data_);
        }
        if (end_ - from < 64)
            return static_cast<std::size_t>(stops.find(data_ + from, data_ + end_) - data_);
        stopBits_ = stops.bitsOf(data_ + from);
        bitsFrom_ = from;
        bitsStop_ = stops.a;
    }
}

// Keeps the stops of the 64 bytes from `from` as bits, those readKnownField() looks for; false,
// with nothing kept, when the buffer holds fewer bytes from there.
bool FieldReader::keepStopsFrom(std::size_t from)
{
    if (end_ - from < 64)
        return false;
    const Stops& stops = rules_.verbatimLines ? kLineEnd : kFieldEnd;
    stopBits_ = stops.bitsOf(data_ + from);
    bitsFrom_ = from;
    bitsStop_ = stops.a;
    return true;
}

std::string_view FieldReader::readPlainLines(std::string_view first, std::string_view second, bool proven,
                                             bool twoDigitLinesApart)
{
    const bool lineStart = atLineStart();
    const bool checkedByProof = proven && rules_.proveBytes == Rules::Bytes::Utf8;
    if (!lineStart || (rules_.requireUtf8 && !checkedByProof) || (proven && !proving_) || first.empty() ||
        second.empty())
        return {};
    const std::size_t begin = pos_;
    std::size_t limit = std::min(end_, pos_ + kPassAtOnce);
    if (proven) {
        // The run ends where the proof does: a line with a bad byte is no plain line. Bytes are
        // proven again, as far as the limit, once the last proof has only a few left ahead, unless
        // it stopped at a bad byte ahead.
        constexpr std::size_t kFewProven = 1024;
        const bool badAhead = provenEnd_ < provenTo_ && begin <= provenEnd_;
        const bool fewAhead = begin >= provenEnd_ || provenEnd_ - begin < kFewProven;
        if (begin < provenFrom_ || (limit > provenEnd_ && fewAhead && !badAhead))
            prove(begin, limit);
        limit = std::min(limit, provenEnd_);
    }
    // Whether `text` stands at `at`; a text cut by the limit counts as there.
    const auto textAt = [&](std::size_t at, std::string_view text) {
        const std::size_t size = std::min(text.size(), limit - at);
        for (std::size_t i = 0; i < size; ++i)
            if (data_[at + i] != text[i])
                return false;
        return true;
    };
    const auto plainLinesEnd = [&](const Stops& stops, bool fields) __attribute__((always_inline))
    {
        std::size_t line = begin;
        long lines = 0;
        while (line < limit) {
            const char lead = data_[line];
            if ((fields && (lead == ' ' || lead == '"')) || (lead == first[0] && textAt(line, first)) ||
                (lead == second[0] && textAt(line, second)))
                break;
            // A comma or a lone CR or LF ends the run (the stops of the 64 bytes on are kept).
            const std::size_t stop = nextStop(stops, line);
            if (stop + 1 >= limit || data_[stop] != '\r' || data_[stop + 1] != '\n' || stop - line > maxHeld_)
                break;
            const auto digit = [](char c) { return c >= '0' && c <= '9'; };
            if (twoDigitLinesApart && stop - line == 2 && digit(data_[line]) && digit(data_[line + 1]))
                break;
            line = stop + 2;
            ++lines;
        }
        return std::pair(line, lines);
    };
    const auto [end, lines] = rules_.verbatimLines ? plainLinesEnd(kLineEnd, false) : plainLinesEnd(kFieldEnd, true);
    if (lines == 0)
        return {};
    fieldLine_ = line_ + lines - 1;
    line_ += lines;
    blanks_ = 0;
    quotes_ = 0;
    endedAtComma_ = false;
    fieldProven_ = proven;
    pos_ = end;
    return std::string_view(data_ + begin, end - begin);
}

// The field from pos_ up to the next of `stops`. Most fields lie whole in the buffer and are
// handed out as views into it, with no copy; a longer one continues in `rest`.
[[gnu::always_inline]] inline std::string_view FieldReader::fieldFromBuffer(const Stops& stops, Phase rest)
{
    const std::size_t start = pos_;
    const std::size_t stop = nextStop(stops, start);
    if ((stop == end_ && !eof_) || stop - start > maxHeld_)
        return fieldAcrossBuffer(stops, rest);
    const std::string_view field(data_ + start, stop - start);
    if (rules_.proveBytes != Rules::Bytes::Unchecked) {
        if (start < provenFrom_ || stop > provenEnd_)
            prove(start, stop);
        fieldProven_ = start >= provenFrom_ && stop <= provenEnd_;
    }
    // Most fields end a line with CR LF, both in the buffer.
    if (end_ - stop >= 2 && data_[stop] == '\r' && data_[stop + 1] == '\n') {
        endedAtComma_ = false;
        pos_ = stop + 2;
        ++line_;
    } else {
        pos_ = stop;
        consumeDelimiter();
    }
    return field;
}

// fieldFromBuffer() for a field that reaches the end of the buffer, or is longer than may be held.
std::string_view FieldReader::fieldAcrossBuffer(const Stops& stops, Phase rest)
{
    std::size_t start = pos_;
    std::size_t scanned = pos_;
    for (;;) {
        scanned = nextStop(stops, scanned);
        if (scanned - start > maxHeld_) {
            // A field longer than may be held: its first part, straight from the buffer.
            pos_ = start + maxHeld_;
            phase_ = rest;
            return std::string_view(data_ + start, maxHeld_);
        }
        if (scanned < end_ || eof_)
            break;
        if (end_ - start > headroom_) {
            // A long field would not fit in front of the next chunk: gather it in field_.
            field_.assign(data_ + start, end_ - start);
            pos_ = end_;
            phase_ = rest;
            return continueField();
        }
        if (!refill(start))
            break;  // the end of the file ends the field
        scanned -= start;
        start = 0;
    }
    pos_ = scanned;
    const std::string_view field(data_ + start, scanned - start);
    if (rules_.proveBytes != Rules::Bytes::Unchecked) {
        if (start < provenFrom_ || scanned > provenEnd_)
            prove(start, scanned);
        fieldProven_ = start >= provenFrom_ && scanned <= provenEnd_;
    }
    consumeDelimiter();
    return field;
}

// Checks the buffer from `from`, where a field starts, up to its first bad byte, past `to` (the
// end of that field) when the field is short, but not past the buffer's end. The bytes before
// every later field of the buffer are delimiters or blanks, ASCII that ends no character, so
// each such field starts a character and needs no check of its own while it lies within the
// proven bytes; a field also ends before such a byte, so a lead or a sequence cut by the field's
// end shows in the buffer as a bad byte within the field. A character cut by the end of what is
// checked counts as bad here, and the fields after it are proven again. What is checked at once
// stays in the processor's nearest cache until its fields are read.
void FieldReader::prove(std::size_t from, std::size_t to)
{
    constexpr std::size_t kAtOnce = 16 * 1024;
    const std::size_t until = std::min(end_, std::max(from + kAtOnce, to));
    const std::string_view bytes(data_ + from, until - from);
    const std::size_t bad =
        rules_.proveBytes == Rules::Bytes::Cp932 ? cp932::firstInvalid(bytes) : utf8::firstInvalid(bytes);
    provenFrom_ = from;
    provenEnd_ = from + bad;
    provenTo_ = until;
}
