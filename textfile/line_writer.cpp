#include "line_writer.h"

#include "file_error.h"
#include "page_time.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace {

constexpr std::size_t kBufferSize = 256 * 1024;

std::string uniqueSuffix()
{
    static std::atomic<unsigned> counter{0};
    static const unsigned seed = std::random_device{}();
    char text[40];
    std::snprintf(text, sizeof text, ".%d.%08x.%u.tmp", static_cast<int>(getpid()), seed, counter++);
    return text;
}

}  // namespace

LineWriter::LineWriter() = default;

LineWriter::~LineWriter()
{
    discard();
}

void LineWriter::open(const std::filesystem::path& folder, std::string name)
{
    discard();
    name_ = std::move(name);
    finalPath_ = folder / name_;
    // Hidden, so that a half-written page never shows among the pages.
    for (int attempt = 0;; ++attempt) {
        tempPath_ = folder / ("." + name_ + uniqueSuffix());
        fd_ = ::open(tempPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0)
            break;
        const int err = errno;
        if (err != EEXIST || attempt > 100) {
            tempPath_.clear();
            throw systemError(FailureKind::WriteFailed, name_, err);
        }
    }
    buffer_.resize(kBufferSize);
    used_ = 0;
}

void LineWriter::writeAll(const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t done = ::write(fd_, data, size);
        if (done < 0) {
            if (errno == EINTR)
                continue;
            throw systemError(FailureKind::WriteFailed, name_, errno);
        }
        data += done;
        size -= static_cast<std::size_t>(done);
    }
}

void LineWriter::flush()
{
    if (used_ > 0) {
        const std::size_t size = used_;
        used_ = 0;
        writeAll(buffer_.data(), size);
    }
}

void LineWriter::write(std::string_view bytes)
{
    if (bytes.size() > buffer_.size() - used_) {
        flush();
        if (bytes.size() >= buffer_.size()) {
            writeAll(bytes.data(), bytes.size());
            return;
        }
    }
    std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
}

void LineWriter::writeLine(std::string_view item)
{
    write(item);
    write("\r\n");
}

void LineWriter::writeLabelValueLine(std::string_view label, std::time_t when)
{
    write(label);
    writeLine(formatPageTime(when));
}

void LineWriter::close()
{
    if (fd_ < 0)
        return;
    flush();
    const int fd = fd_;
    fd_ = -1;
    const bool synced = ::fsync(fd) == 0;
    const int syncErr = errno;
    if (::close(fd) != 0 && synced)
        throw systemError(FailureKind::WriteFailed, name_, errno);
    if (!synced)
        throw systemError(FailureKind::WriteFailed, name_, syncErr);
}

void LineWriter::publish()
{
    close();
    if (std::rename(tempPath_.c_str(), finalPath_.c_str()) != 0)
        throw systemError(FailureKind::WriteFailed, name_, errno);
    tempPath_.clear();
}

void LineWriter::discard() noexcept
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    used_ = 0;
    if (!tempPath_.empty())
        ::unlink(tempPath_.c_str());
    tempPath_.clear();
}

void syncFolder(const std::filesystem::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
