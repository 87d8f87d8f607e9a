#include "small_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "file_error.h"
#include "system_calls.h"

namespace {

namespace fs = std::filesystem;

// Makes `folder` and the folders above it that are missing, each for its owner only: a folder
// of the user's own records is nobody else's to read.
int makeFolders(const fs::path& folder)
{
    struct stat info {};
    if (folder.empty() || ::stat(folder.c_str(), &info) == 0)
        return 0;
    if (errno != ENOENT)
        return errno;
    const fs::path parent = folder.parent_path();
    if (parent != folder)
        if (const int error = makeFolders(parent))
            return error;
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST ? 0 : errno;
}

}  // namespace

std::optional<std::string> readSmallFile(const std::filesystem::path& path, std::size_t limit,
                                         const std::string& shownName)
{
    UniqueFd fd;
    // O_NONBLOCK: a pipe put in the file's place must not hold the program up before the
    // check below refuses it.
    if (const int error = sys::openFile(path, O_RDONLY | O_NONBLOCK, 0, fd)) {
        if (error == ENOENT)
            return std::nullopt;
        throw systemError(FailureKind::ReadFailed, shownName, error);
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        throw systemError(FailureKind::ReadFailed, shownName, errno);
    if (!S_ISREG(info.st_mode))
        throw FileError(FailureKind::NotAFile, shownName);
    const std::string tooLarge = "大きすぎます。上限は " + std::to_string(limit) + " バイトです";
    if (static_cast<unsigned long long>(info.st_size) > limit)
        throw FileError(FailureKind::ReadFailed, shownName, 0, tooLarge);
    // One byte more than the bound is asked for, so a file that grew after fstat is still refused.
    std::string bytes(limit + 1, '\0');
    std::size_t got = 0;
    if (const int error = sys::readFully(fd.get(), bytes.data(), bytes.size(), got))
        throw systemError(FailureKind::ReadFailed, shownName, error);
    if (got > limit)
        throw FileError(FailureKind::ReadFailed, shownName, 0, tooLarge);
    bytes.resize(got);
    return bytes;
}

void writeSmallFile(const std::filesystem::path& path, const std::string& bytes, const std::string& shownName,
                    unsigned mode)
{
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    if (const int error = makeFolders(folder))
        throw systemError(FailureKind::WriteFailed, shownName, error);
    const fs::path temporary = folder / ("." + path.filename().native() + sys::hiddenSuffix("tmp"));
    UniqueFd fd;
    if (const int error = sys::openFile(temporary, O_WRONLY | O_CREAT | O_EXCL, static_cast<mode_t>(mode), fd))
        throw systemError(FailureKind::WriteFailed, shownName, error);
    int error = sys::writeFully(fd.get(), bytes.data(), bytes.size());
    if (error == 0)
        error = sys::syncFile(fd.get());
    if (const int closed = fd.close(); error == 0)
        error = closed;
    if (error == 0)
        error = sys::renamePath(temporary, path);
    if (error != 0) {
        sys::removePath(temporary);
        throw systemError(FailureKind::WriteFailed, shownName, error);
    }
    // The new name lasts only once the folder's entry is on disk too.
    if (const int synced = sys::syncFolder(folder))
        throw systemError(FailureKind::WriteFailed, shownName, synced);
}
