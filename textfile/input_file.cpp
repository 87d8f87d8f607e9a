/*
 * Every reader here opens through openRegular, which opens without blocking, checks on the
 * descriptor that it is a regular file, turns blocking back on, and reports the size and
 * permission bits. InputFile and openInputFile open through sys::openWithinFolder, so a link that
 * leaves the folder is refused. readSmallFile follows links anywhere and returns nothing for a
 * missing file. readFileHead is one InputFile read. inputFolder only asks what stands at a path
 * and reads nothing.
 */
#include "input_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "file_error.h"
#include "message_text.h"

namespace {

// WithinFolder opens through sys::openWithinFolder, whose EXDEV is taken as a link leading out of
// the folder; Anywhere opens through sys::openFile.
enum class Links { Anywhere, WithinFolder };

// Opens `path` for reading as a regular file. Returns false only when `missingIsFine` and it does
// not exist.
bool openRegular(const std::filesystem::path& path, const std::string& name, bool missingIsFine, Links links,
                 UniqueFd& fd, std::uint64_t& size, std::filesystem::perms* permissions = nullptr)
{
    // Without O_NONBLOCK, opening a FIFO would wait for a writer for good.
    const int flags = O_RDONLY | O_NONBLOCK;
    if (const int error =
            links == Links::WithinFolder ? sys::openWithinFolder(path, flags, fd) : sys::openFile(path, flags, 0, fd)) {
        // ENOTDIR counts as missing too: a file standing where a folder on the path should be
        // means no file by that name.
        if (missingIsFine && (error == ENOENT || error == ENOTDIR))
            return false;
        if (error == EXDEV)
            throw FileError(FailureKind::NotAFile, name, 0,
                            MIRELTA_TR("FileError", "a link that leads out of the folder"));
        throw systemError(FailureKind::ReadFailed, name, error);
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        throw systemError(FailureKind::ReadFailed, name, errno);
    // Judged on the open descriptor rather than the path, so the file checked is the one that will
    // be read.
    if (!S_ISREG(info.st_mode))
        throw FileError(FailureKind::NotAFile, name);
    // Reads of a regular file never return EAGAIN, but a file system may honour the flag anyway.
    const int status = ::fcntl(fd.get(), F_GETFL);
    if (status < 0 || ::fcntl(fd.get(), F_SETFL, status & ~O_NONBLOCK) != 0)
        throw systemError(FailureKind::ReadFailed, name, errno);
    size = static_cast<std::uint64_t>(info.st_size);
    if (permissions != nullptr)
        *permissions = static_cast<std::filesystem::perms>(info.st_mode & 0777);
    return true;
}

}  // namespace

UniqueFd openInputFile(const std::filesystem::path& path, const std::string& name, std::uint64_t& size)
{
    UniqueFd fd;
    openRegular(path, name, false, Links::WithinFolder, fd, size);
    return fd;
}

InputFile::InputFile(const std::filesystem::path& path, std::string name) : name_(std::move(name))
{
    openRegular(path, name_, false, Links::WithinFolder, fd_, sizeAtOpen_, &permissions_);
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
    if (!openRegular(path, name, true, Links::Anywhere, fd, size))
        return std::nullopt;
    SmallFile file;
    // The size measured at open settles most large files at once, without reading a byte.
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
        // readFully returns fewer bytes than asked only at the end of the file, so the file is all
        // read.
        if (have < want)
            break;
        if (have > limit) {
            file.bytes.clear();
            file.tooLarge = true;
            return file;
        }
        // Growth stops at limit + 1, so a read that fills the buffer proves the file is over the
        // limit. Example: limit 10, measured 4 gives want 5; if 5 arrive, want becomes min(11, 10)
        // = 10, then 11, and 11 bytes read give tooLarge.
        want = std::min(limit + 1, want * 2);
    }
    file.bytes.resize(have);
    return file;
}

std::string readFileHead(const std::filesystem::path& path, const std::string& name, std::size_t count)
{
    InputFile file(path, name);
    // Filled with NULs, then cut to what read returned, so a shorter file gives fewer bytes.
    std::string head(count, '\0');
    head.resize(file.read(head.data(), head.size()));
    return head;
}

InputFolder inputFolder(const std::filesystem::path& path)
{
    UniqueFd fd;
    // O_PATH needs no read permission and reads nothing. Any other error counts as NotFolder,
    // including ENOTDIR for a file that is not a folder.
    switch (sys::openWithinFolder(path, O_PATH | O_DIRECTORY, fd)) {
        case 0:
            return InputFolder::Folder;
        case ENOENT:
            return InputFolder::Missing;
        case EXDEV:
            return InputFolder::LeadsOut;
        default:
            return InputFolder::NotFolder;
    }
}
