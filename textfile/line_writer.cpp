#include "line_writer.h"

#include "background_writer.h"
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
    folder_ = folder;
    finalPath_ = folder / name_;
    fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ >= 0 && ::access("/proc/self/fd", X_OK) == 0) {
        unnamed_ = true;
        tempPath_ = "/proc/self/fd/" + std::to_string(fd_);
    } else if (fd_ >= 0 || errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
        if (fd_ >= 0)
            ::close(fd_);
        openNamed(folder);  // a file system without unnamed files
    } else {
        throw systemError(FailureKind::WriteFailed, name_, errno);
    }
    buffer_ = {std::make_unique_for_overwrite<char[]>(kBufferSize), 0, kBufferSize};
    closed_ = synced_ = false;
}

void LineWriter::openNamed(const std::filesystem::path& folder)
{
    // Hidden, so that a half-written page never shows among the pages.
    for (int attempt = 0;; ++attempt) {
        tempPath_ = folder / ("." + name_ + uniqueSuffix());
        fd_ = ::open(tempPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0)
            return;
        const int err = errno;
        if (err != EEXIST || attempt > 100) {
            tempPath_.clear();
            throw systemError(FailureKind::WriteFailed, name_, err);
        }
    }
}

void LineWriter::check(int error)
{
    if (error != 0)
        throw systemError(FailureKind::WriteFailed, name_, error);
}

// Hands the full buffer to the writing thread, started with the first one: a page that fits
// in one buffer is written without a thread.
void LineWriter::submit()
{
    if (buffer_.size == 0)
        return;
    if (!writer_)
        writer_ = std::make_unique<BackgroundWriter>(fd_);
    check(writer_->submit(buffer_));
}

void LineWriter::write(std::string_view bytes)
{
    while (bytes.size() > buffer_.capacity - buffer_.size) {
        const std::size_t room = buffer_.capacity - buffer_.size;
        std::memcpy(buffer_.bytes.get() + buffer_.size, bytes.data(), room);
        buffer_.size += room;
        bytes.remove_prefix(room);
        submit();
    }
    std::memcpy(buffer_.bytes.get() + buffer_.size, bytes.data(), bytes.size());
    buffer_.size += bytes.size();
}

void LineWriter::writeLine(std::string_view item)
{
    if (item.size() + 2 <= buffer_.capacity - buffer_.size) {
        char* end = buffer_.bytes.get() + buffer_.size;
        std::memcpy(end, item.data(), item.size());
        std::memcpy(end + item.size(), "\r\n", 2);
        buffer_.size += item.size() + 2;
        return;
    }
    write(item);
    write("\r\n");
}

void LineWriter::writeLine(std::initializer_list<std::string_view> parts)
{
    std::size_t size = 2;
    for (std::string_view part : parts)
        size += part.size();
    if (size > buffer_.capacity - buffer_.size) {
        for (std::string_view part : parts)
            write(part);
        write("\r\n");
        return;
    }
    char* end = buffer_.bytes.get() + buffer_.size;
    for (std::string_view part : parts) {
        std::memcpy(end, part.data(), part.size());
        end += part.size();
    }
    std::memcpy(end, "\r\n", 2);
    buffer_.size += size;
}

void LineWriter::writeLabelValueLine(std::string_view label, std::time_t when)
{
    write(label);
    writeLine(formatPageTime(when));
}

void LineWriter::close()
{
    if (fd_ < 0 || closed_)
        return;
    if (writer_) {
        submit();
        check(writer_->drain());
        writer_.reset();  // the file stays open until sync()
        // The wait for the disk overlaps with what the run does next.
        syncThread_ = std::thread([this, fd = fd_] { syncError_ = ::fsync(fd) == 0 ? 0 : errno; });
    } else {
        check(writeFully(fd_, buffer_.bytes.get(), buffer_.size));
    }
    buffer_ = {};
    closed_ = true;
}

void LineWriter::sync()
{
    if (fd_ < 0 || synced_)
        return;
    close();
    if (syncThread_.joinable())
        syncThread_.join();
    else
        syncError_ = ::fsync(fd_) == 0 ? 0 : errno;
    check(syncError_);
    synced_ = true;
}

void LineWriter::publish()
{
    sync();
    if (unnamed_) {
        // The page gets a hidden name only for the moment before it replaces the old one.
        std::filesystem::path named;
        for (int attempt = 0;; ++attempt) {
            named = folder_ / ("." + name_ + uniqueSuffix());
            if (::linkat(AT_FDCWD, tempPath_.c_str(), AT_FDCWD, named.c_str(), AT_SYMLINK_FOLLOW) == 0)
                break;
            if (errno != EEXIST || attempt > 100)
                throw systemError(FailureKind::WriteFailed, name_, errno);
        }
        if (std::rename(named.c_str(), finalPath_.c_str()) != 0) {
            const int err = errno;
            ::unlink(named.c_str());
            throw systemError(FailureKind::WriteFailed, name_, err);
        }
    } else if (std::rename(tempPath_.c_str(), finalPath_.c_str()) != 0) {
        throw systemError(FailureKind::WriteFailed, name_, errno);
    }
    tempPath_.clear();
    const int fd = fd_;
    fd_ = -1;
    check(::close(fd) == 0 ? 0 : errno);
}

void LineWriter::discard() noexcept
{
    writer_.reset();
    if (syncThread_.joinable())
        syncThread_.join();
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    buffer_ = {};
    closed_ = false;
    if (!tempPath_.empty() && !unnamed_)
        ::unlink(tempPath_.c_str());
    tempPath_.clear();
    unnamed_ = synced_ = false;
}

void syncFolder(const std::filesystem::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
