#include "field_reader.h"

#include "file_error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::array<bool, 256> stopTable(std::string_view stops)
{
    std::array<bool, 256> table{};
    for (char c : stops)
        table[static_cast<unsigned char>(c)] = true;
    return table;
}

constexpr auto kFieldEnd = stopTable(",\r\n");
constexpr auto kQuotedEnd = stopTable("\"\r\n");

// The first comma, CR or LF in [p, end), or end.
const char* findFieldEnd(const char* p, const char* end)
{
#if defined(__SSE2__)
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, comma), _mm_cmpeq_epi8(bytes, cr)),
                                          _mm_cmpeq_epi8(bytes, lf));
        if (const int mask = _mm_movemask_epi8(hits))
            return p + __builtin_ctz(static_cast<unsigned>(mask));
    }
#endif
    while (p < end && !kFieldEnd[static_cast<unsigned char>(*p)])
        ++p;
    return p;
}

}  // namespace

FieldReader::FieldReader() = default;

FieldReader::~FieldReader()
{
    close();
}

void FieldReader::open(const std::filesystem::path& path, std::string name)
{
    close();
    name_ = std::move(name);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw systemError(FailureKind::ReadFailed, name_, errno);
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        throw FileError(FailureKind::NotAFile, name_);
    }
    fd_ = fd;
    // The first chunk is read here; only a file longer than that is read ahead on a thread.
    int error = 0;
    chunk_ = ReadAhead::readNow(fd_, error);
    if (error != 0)
        throw FileError(FailureKind::ReadFailed, name_, 0, std::strerror(error));
    data_ = chunk_.bytes.get() + ReadAhead::kHeadroom;
    end_ = chunk_.length;
    eof_ = chunk_.length < ReadAhead::kChunkSize;
    if (!eof_)
        ahead_ = std::make_unique<ReadAhead>(fd_);
}

void FieldReader::rewind()
{
    if (fd_ < 0) {
        pos_ = 0;
        end_ = bytes_.size();
        data_ = bytes_.data();
        skipLf_ = false;
        line_ = 1;
        fieldLine_ = 0;
        return;
    }
    ahead_.reset();
    if (::lseek(fd_, 0, SEEK_SET) != 0)
        throw FileError(FailureKind::ReadFailed, name_, 0, std::strerror(errno));
    int error = 0;
    chunk_ = ReadAhead::readNow(fd_, error);
    if (error != 0)
        throw FileError(FailureKind::ReadFailed, name_, 0, std::strerror(error));
    data_ = chunk_.bytes.get() + ReadAhead::kHeadroom;
    pos_ = 0;
    end_ = chunk_.length;
    eof_ = chunk_.length < ReadAhead::kChunkSize;
    skipLf_ = false;
    line_ = 1;
    fieldLine_ = 0;
    if (!eof_)
        ahead_ = std::make_unique<ReadAhead>(fd_);
}

void FieldReader::openBytes(std::string bytes, std::string name)
{
    close();
    name_ = std::move(name);
    bytes_ = std::move(bytes);
    data_ = bytes_.data();
    end_ = bytes_.size();
}

void FieldReader::close()
{
    ahead_.reset();
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    chunk_ = {};
    data_ = nullptr;
    pos_ = end_ = 0;
    eof_ = true;
    skipLf_ = false;
    line_ = 1;
    fieldLine_ = 0;
}

// Goes on to the next chunk, with the bytes from `keep` on put in front of it. False when the
// file has nothing more (nothing then changes). The caller keeps the bytes from `keep` on
// within the chunk's headroom.
bool FieldReader::refill(std::size_t keep)
{
    if (eof_)
        return false;
    ReadAhead::Chunk next;
    if (const int error = ahead_->next(next))
        throw FileError(FailureKind::ReadFailed, name_, line_, std::strerror(error));
    if (next.length == 0) {
        eof_ = true;
        return false;
    }
    const std::size_t kept = end_ - keep;
    char* start = next.bytes.get() + ReadAhead::kHeadroom - kept;
    if (kept > 0)
        std::memcpy(start, data_ + keep, kept);
    ahead_->recycle(std::exchange(chunk_, std::move(next)));
    data_ = start;
    pos_ -= keep;
    end_ = kept + chunk_.length;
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

// Appends bytes to field_ up to (not including) the next byte in `stops` or the end.
void FieldReader::appendUntil(const bool* stops)
{
    while (fill()) {
        const char* start = data_ + pos_;
        const char* stop = data_ + end_;
        const char* p = start;
        while (p < stop && !stops[static_cast<unsigned char>(*p)])
            ++p;
        field_.append(start, static_cast<std::size_t>(p - start));
        pos_ += static_cast<std::size_t>(p - start);
        if (p < stop)
            return;
    }
}

std::string_view FieldReader::readQuoted()
{
    field_.clear();
    ++pos_;
    quotes_ = 1;
    appendUntil(kQuotedEnd.data());
    if (fill() && data_[pos_] == '"') {
        ++pos_;
        quotes_ = 2;
    }
    const std::size_t quoted = field_.size();
    appendUntil(kFieldEnd.data());
    quotes_ += quotes_ == 2 && field_.size() > quoted ? 1 : 0;
    fill();
    consumeDelimiter();
    return field_;
}

std::string_view FieldReader::readField()
{
    if (!fill())
        throw FileError(FailureKind::ReadPastEnd, name_, line_);
    fieldLine_ = line_;
    blanks_ = 0;
    quotes_ = 0;
    while (data_[pos_] == ' ' && (++blanks_, ++pos_ < end_ || fill()))
        ;
    if (pos_ < end_ && data_[pos_] == '"')
        return readQuoted();

    // Most fields lie whole in the buffer and are handed out as views into it.
    std::size_t start = pos_;
    std::size_t scanned = pos_;
    for (;;) {
        const char* end = findFieldEnd(data_ + scanned, data_ + end_);
        scanned = static_cast<std::size_t>(end - data_);
        if (scanned < end_ || eof_)
            break;
        if (end_ - start > ReadAhead::kHeadroom) {
            // A long field would not fit in front of the next chunk: gather it in field_.
            field_.assign(data_ + start, end_ - start);
            pos_ = end_;
            appendUntil(kFieldEnd.data());
            fill();
            consumeDelimiter();
            return field_;
        }
        if (!refill(start))
            break;  // the end of the file ends the field
        scanned -= start;
        start = 0;
    }
    pos_ = scanned;
    const std::string_view field(data_ + start, scanned - start);
    consumeDelimiter();
    return field;
}
