#include "line_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "background_writer.h"
#include "file_error.h"
#include "page_time.h"
#include "system_calls.h"

namespace {

constexpr std::size_t kBufferSize = 256 * 1024;

// memcpy for the few bytes of a short line without a call: two fixed-size copies that overlap
// cover any size between their size and twice it, reading and writing only the n bytes.
[[gnu::always_inline]] inline void copyBytes(char* to, const char* from, std::size_t n)
{
    const auto overlapping = [&]<std::size_t size>() __attribute__((always_inline))
    {
        char head[size];
        char tail[size];
        std::memcpy(head, from, size);
        std::memcpy(tail, from + n - size, size);
        std::memcpy(to, head, size);
        std::memcpy(to + n - size, tail, size);
    };
    if (n > 16)
        std::memcpy(to, from, n);
    else if (n >= 8)
        overlapping.template operator()<8>();
    else if (n >= 4)
        overlapping.template operator()<4>();
    else if (n > 0) {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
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
    try {
        folder_ = folder;
        finalPath_ = folder / name_;
        std::filesystem::path named;
        if (const int error = sys::openTemporary(folder, "." + name_, O_WRONLY, fd_, named))
            throw systemError(FailureKind::WriteFailed, name_, error);
        unnamed_ = named.empty();
        tempPath_ = unnamed_ ? std::filesystem::path("/proc/self/fd/" + std::to_string(fd_.get())) : named;
        buffer_ = {std::make_unique_for_overwrite<char[]>(kBufferSize), 0, kBufferSize};
    } catch (const FileError&) {
        discard();
        throw;
    } catch (const std::exception& cause) {
        discard();
        throw resourceError(name_, 0, cause);
    }
    closed_ = synced_ = false;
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
    try {
        if (!writer_)
            writer_ = std::make_unique<BackgroundWriter>(fd_.get());
        check(writer_->submit(buffer_));
    } catch (const FileError&) {
        throw;
    } catch (const std::exception& cause) {
        throw resourceError(name_, 0, cause);
    }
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
        copyBytes(end, item.data(), item.size());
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
    writeLine(formatPageTime(when, name_));
}

void LineWriter::close()
{
    if (!fd_ || closed_)
        return;
    if (writer_) {
        submit();
        check(writer_->drain());
        writer_.reset();  // the file stays open until sync()
        // The wait for the disk overlaps with what the run does next.
        try {
            syncThread_ = std::thread([this, fd = fd_.get()] { syncError_ = sys::syncFile(fd); });
        } catch (const std::system_error&) {
            // No thread to be had: sync() waits for the disk itself.
        }
    } else {
        check(sys::writeFully(fd_.get(), buffer_.bytes.get(), buffer_.size));
    }
    buffer_ = {};
    closed_ = true;
}

void LineWriter::sync()
{
    if (!fd_ || synced_)
        return;
    close();
    if (syncThread_.joinable())
        syncThread_.join();
    else
        syncError_ = sys::syncFile(fd_.get());
    check(syncError_);
    synced_ = true;
}

const std::filesystem::path& LineWriter::stage()
{
    sync();
    if (!unnamed_ || !stagedPath_.empty())
        return unnamed_ ? stagedPath_ : tempPath_;
    // The page gets a hidden name only for the moment before it replaces the old one.
    try {
        for (int attempt = 0;; ++attempt) {
            std::filesystem::path named = folder_ / ("." + name_ + sys::hiddenSuffix("tmp"));
            const int error = sys::linkUnnamed(fd_.get(), named);
            if (error == 0) {
                stagedPath_ = std::move(named);
                return stagedPath_;
            }
            if (error != EEXIST || attempt > 100)
                throw systemError(FailureKind::WriteFailed, name_, error);
        }
    } catch (const FileError&) {
        throw;
    } catch (const std::exception& cause) {
        throw resourceError(name_, 0, cause);
    }
}

void LineWriter::markPublished() noexcept
{
    tempPath_.clear();
    stagedPath_.clear();
    fd_.reset();
}

void LineWriter::publish()
{
    const std::filesystem::path staged = stage();
    if (const int error = sys::renamePath(staged, finalPath_))
        throw systemError(FailureKind::WriteFailed, name_, error);
    markPublished();
}

void LineWriter::discard() noexcept
{
    writer_.reset();
    if (syncThread_.joinable())
        syncThread_.join();
    fd_.reset();
    buffer_ = {};
    closed_ = false;
    if (!tempPath_.empty() && !unnamed_)
        sys::removePath(tempPath_);
    if (!stagedPath_.empty())
        sys::removePath(stagedPath_);
    tempPath_.clear();
    stagedPath_.clear();
    unnamed_ = synced_ = false;
}

void syncFolder(const std::filesystem::path& folder)
{
    sys::syncFolder(folder);
}
