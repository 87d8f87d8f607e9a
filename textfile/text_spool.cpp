#include "text_spool.h"

#include "file_error.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

constexpr std::size_t kChunk = 256 * 1024;
const char* const kSpoolName = "(一時ファイル)";

int openUnnamedFile()
{
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error)
        folder = "/tmp";
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        // Where unnamed files are not supported: a named one, removed at once.
        std::string name = (folder / "mirelta-spool.XXXXXX").string();
        fd = ::mkstemp(name.data());
        if (fd >= 0)
            ::unlink(name.c_str());
    }
    if (fd < 0)
        throw systemError(FailureKind::WriteFailed, kSpoolName, errno);
    return fd;
}

}  // namespace

TextSpool::TextSpool(std::size_t memoryBytes) : memoryLimit_(memoryBytes) {}

TextSpool::~TextSpool()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void TextSpool::append(std::string_view bytes)
{
    size_ += bytes.size();
    if (memory_.size() < memoryLimit_ && fd_ < 0) {
        const std::size_t room = std::min(bytes.size(), memoryLimit_ - memory_.size());
        memory_.append(bytes.substr(0, room));
        bytes.remove_prefix(room);
        if (bytes.empty())
            return;
    }
    if (fd_ < 0)
        fd_ = openUnnamedFile();
    pending_.append(bytes);
    if (pending_.size() >= kChunk)
        flushFile();
}

void TextSpool::flushFile() const
{
    std::size_t done = 0;
    while (done < pending_.size()) {
        const ssize_t wrote = ::pwrite(fd_, pending_.data() + done, pending_.size() - done,
                                       static_cast<off_t>(written_ + done));
        if (wrote < 0) {
            if (errno == EINTR)
                continue;
            throw systemError(FailureKind::WriteFailed, kSpoolName, errno);
        }
        done += static_cast<std::size_t>(wrote);
    }
    written_ += pending_.size();
    pending_.clear();
}

void TextSpool::visit(std::uint64_t offset, std::uint64_t size, const std::function<void(std::string_view)>& sink) const
{
    if (offset < memory_.size()) {
        const std::size_t inMemory = static_cast<std::size_t>(std::min<std::uint64_t>(size, memory_.size() - offset));
        sink(std::string_view(memory_).substr(static_cast<std::size_t>(offset), inMemory));
        offset += inMemory;
        size -= inMemory;
    }
    if (size == 0)
        return;
    flushFile();
    readBuffer_.resize(kChunk);
    std::uint64_t fileOffset = offset - memory_.size();
    while (size > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size, kChunk));
        const ssize_t got = ::pread(fd_, readBuffer_.data(), want, static_cast<off_t>(fileOffset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            throw FileError(FailureKind::ReadFailed, kSpoolName, 0, got < 0 ? std::strerror(errno) : "short file");
        sink(std::string_view(readBuffer_.data(), static_cast<std::size_t>(got)));
        fileOffset += static_cast<std::uint64_t>(got);
        size -= static_cast<std::uint64_t>(got);
    }
}

void TextSpool::clear()
{
    memory_.clear();
    pending_.clear();
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    written_ = 0;
    size_ = 0;
}
