#include "field_reader.h"

#include "file_error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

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
    pos_ = end_ = 0;
    eof_ = false;
    line_ = 1;
    fieldLine_ = 0;
}

void FieldReader::openBytes(std::string bytes, std::string name)
{
    close();
    name_ = std::move(name);
    buffer_.assign(bytes.begin(), bytes.end());
    pos_ = 0;
    end_ = buffer_.size();
    eof_ = true;
    line_ = 1;
    fieldLine_ = 0;
}

void FieldReader::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    pos_ = end_ = 0;
    eof_ = true;
}

bool FieldReader::fill()
{
    if (pos_ < end_)
        return true;
    if (eof_)
        return false;
    pos_ = end_ = 0;
    for (;;) {
        const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
        if (got > 0) {
            end_ = static_cast<std::size_t>(got);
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

bool FieldReader::atEnd()
{
    return !fill();
}

// Appends bytes to the field up to (not including) the next byte in `stops` or the end.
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

const std::string& FieldReader::readField()
{
    if (!fill())
        throw FileError(FailureKind::ReadPastEnd, name_, line_);
    fieldLine_ = line_;
    field_.clear();
    while (fill() && buffer_[pos_] == ' ')
        ++pos_;
    if (fill() && buffer_[pos_] == '"') {
        ++pos_;
        appendUntil(kQuotedEnd.data());
        if (fill() && buffer_[pos_] == '"')
            ++pos_;
    }
    appendUntil(kFieldEnd.data());
    if (!fill())
        return field_;
    const char delimiter = buffer_[pos_++];
    if (delimiter == '\r') {
        ++line_;
        if (fill() && buffer_[pos_] == '\n')
            ++pos_;
    } else if (delimiter == '\n') {
        ++line_;
    }
    return field_;
}
