#include "input_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "file_error.h"

namespace {

// Opens `path` for reading as a regular file. Returns false only when `missingIsFine` and it does
// not exist.
bool openRegular(const std::filesystem::path& path, const std::string& name, bool missingIsFine, UniqueFd& fd,
                 std::uint64_t& size)
{
    // Without O_NONBLOCK, opening a FIFO would wait for a writer for good.
    if (const int error = sys::openFile(path, O_RDONLY | O_NONBLOCK, 0, fd)) {
        if (missingIsFine && (error == ENOENT || error == ENOTDIR))
            return false;
        throw systemError(FailureKind::ReadFailed, name, error);
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        throw systemError(FailureKind::ReadFailed, name, errno);
    if (!S_ISREG(info.st_mode))
        throw FileError(FailureKind::NotAFile, name);
    // Reads of a regular file never return EAGAIN, but a file system may honour the flag anyway.
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        throw systemError(FailureKind::ReadFailed, name, errno);
    size = static_cast<std::uint64_t>(info.st_size);
    return true;
}

}  // namespace

InputFile::InputFile(const std::filesystem::path& path, std::string name) : name_(std::move(name))
{
    openRegular(path, name_, false, fd_, sizeAtOpen_);
}

std::size_t InputFile::read(char* data, std::size_t size)
{
    std::size_t got = 0;
    if (const int error = sys::readFully(fd_.get(), data, size, got))
        throw FileError(FailureKind::ReadFailed, name_, 0, std::strerror(error));
    return got;
}

std::optional<SmallFile> readSmallFile(const std::filesystem::path& path, const std::string& name, std::size_t limit)
{
    UniqueFd fd;
    std::uint64_t size = 0;
    if (!openRegular(path, name, true, fd, size))
        return std::nullopt;
    SmallFile file;
    if (size > limit) {
        file.tooLarge = true;
        return file;
    }
    // Room for one byte more than the size measured tells a file that grew since; it is read on
    // only up to one byte past the limit.
    std::size_t want = static_cast<std::size_t>(size) + 1;
    std::size_t have = 0;
    for (;;) {
        file.bytes.resize(want);
        std::size_t got = 0;
        if (const int error = sys::readFully(fd.get(), file.bytes.data() + have, want - have, got))
            throw FileError(FailureKind::ReadFailed, name, 0, std::strerror(error));
        have += got;
        if (have < want)
            break;
        if (have > limit) {
            file.bytes.clear();
            file.tooLarge = true;
            return file;
        }
        want = std::min(limit + 1, want * 2);
    }
    file.bytes.resize(have);
    return file;
}

std::string readFileHead(const std::filesystem::path& path, const std::string& name, std::size_t count)
{
    InputFile file(path, name);
    std::string head(count, '\0');
    head.resize(file.read(head.data(), head.size()));
    return head;
}
