#include "field_reader.h"

#include "file_error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::size_t kBufferSize = 256 * 1024;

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
    buffer_.resize(kBufferSize);
    eof_ = false;
}

void FieldReader::openBytes(std::string bytes, std::string name)
{
    close();
    name_ = std::move(name);
    buffer_.assign(bytes.begin(), bytes.end());
    end_ = buffer_.size();
}

void FieldReader::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    pos_ = end_ = 0;
    eof_ = true;
    skipLf_ = false;
    line_ = 1;
    fieldLine_ = 0;
}

// Moves the bytes from `keep` on to the front of the buffer and reads more after them.
// False when the file has nothing more.
bool FieldReader::refill(std::size_t keep)
{
    if (eof_)
        return false;
    const std::size_t kept = end_ - keep;
    if (kept > 0 && keep > 0)
        std::memmove(buffer_.data(), buffer_.data() + keep, kept);
    pos_ -= keep;
    end_ = kept;
    for (;;) {
        const ssize_t got = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
        if (got > 0) {
            end_ += static_cast<std::size_t>(got);
            return true;
        }
        if (got == 0) {
            eof_ = true;
            return false;
        }
        if (errno != EINTR)
            throw FileError(FailureKind::ReadFailed, name_, line_, std::strerror(errno));
    }
}

// Makes at least one byte available at pos_; false at the end of the file.
bool FieldReader::fill()
{
    for (;;) {
        if (pos_ < end_) {
            if (!skipLf_)
                return true;
            skipLf_ = false;
            if (buffer_[pos_] == '\n')
                ++pos_;
            continue;
        }
        if (!refill(end_))
            return false;
    }
}

bool FieldReader::atEnd()
{
    return !fill();
}

void FieldReader::consumeDelimiter()
{
    if (pos_ >= end_)
        return;  // the end of the file ended the field
    const char delimiter = buffer_[pos_++];
    if (delimiter == '\r') {
        ++line_;
        skipLf_ = true;
    } else if (delimiter == '\n') {
        ++line_;
    }
}

// Appends bytes to field_ up to (not including) the next byte in `stops` or the end.
void FieldReader::appendUntil(const bool* stops)
{
    while (fill()) {
        const char* start = buffer_.data() + pos_;
        const char* stop = buffer_.data() + end_;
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
    appendUntil(kQuotedEnd.data());
    if (fill() && buffer_[pos_] == '"')
        ++pos_;
    appendUntil(kFieldEnd.data());
    fill();
    consumeDelimiter();
    return field_;
}

std::string_view FieldReader::readField()
{
    if (!fill())
        throw FileError(FailureKind::ReadPastEnd, name_, line_);
    fieldLine_ = line_;
    while (fill() && buffer_[pos_] == ' ')
        ++pos_;
    if (pos_ < end_ && buffer_[pos_] == '"')
        return readQuoted();

    // Most fields lie whole in the buffer and are handed out as views into it.
    std::size_t start = pos_;
    std::size_t scanned = pos_;
    for (;;) {
        const char* end = findFieldEnd(buffer_.data() + scanned, buffer_.data() + end_);
        scanned = static_cast<std::size_t>(end - buffer_.data());
        if (scanned < end_ || eof_)
            break;
        if (start == 0 && end_ == buffer_.size()) {
            // A field longer than the buffer: gather it in field_.
            field_.assign(buffer_.data(), end_);
            pos_ = end_;
            appendUntil(kFieldEnd.data());
            fill();
            consumeDelimiter();
            return field_;
        }
        const std::size_t shift = start;
        const bool more = refill(start);
        start = 0;
        scanned -= shift;
        if (!more)
            break;
    }
    pos_ = scanned;
    const std::string_view field(buffer_.data() + start, scanned - start);
    consumeDelimiter();
    return field;
}
