#include "folder_lock.h"

#include <fcntl.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "file_error.h"

namespace {

// Errors of a file system that has no locks (network shares, some containers).
bool locksUnsupported(int error)
{
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOTSUP || error == EINVAL || error == ENOSYS;
}

constexpr auto kPollInterval = std::chrono::milliseconds(20);

}  // namespace

FolderLock::FolderLock(const std::filesystem::path& folder, std::string name, Mode mode,
                       const std::function<void()>& onWait, const std::function<void()>& whileWaiting)
{
    if (const int error = sys::openFile(folder, O_RDONLY | O_DIRECTORY, 0, fd_)) {
        if (error == EACCES)
            return;  // a folder that may be entered but not listed: no lock to be had
        throw systemError(FailureKind::FileNotFound, name, error);
    }
    int error = sys::lockExclusive(fd_.get(), false);
    if (error == EWOULDBLOCK) {
        if (mode == Mode::NoWait)
            throw FileError(FailureKind::FolderInUse, name);
        if (onWait)
            onWait();
        // Polled rather than blocked on, so that a run ended while it waits ends at once.
        do {
            if (whileWaiting)
                whileWaiting();
            std::this_thread::sleep_for(kPollInterval);
            error = sys::lockExclusive(fd_.get(), false);
        } while (error == EWOULDBLOCK);
    }
    if (error == 0) {
        held_ = true;
    } else if (locksUnsupported(error)) {
        fd_.reset();
    } else {
        throw systemError(FailureKind::ReadFailed, name, error);
    }
}
