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
