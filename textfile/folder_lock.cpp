#include "folder_lock.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <thread>
#include <utility>

#include "file_error.h"

namespace {

// Errors of a file system that has no locks (network shares, some containers).
bool locksUnsupported(int error)
{
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOTSUP || error == EINVAL || error == ENOSYS;
}

constexpr auto kPollInterval = std::chrono::milliseconds(20);

// Where a folder stands in the lock order.
std::optional<std::pair<dev_t, ino_t>> orderOf(const UniqueFd& fd)
{
    struct stat info {};
    if (!fd || ::fstat(fd.get(), &info) != 0)
        return std::nullopt;
    return std::pair(info.st_dev, info.st_ino);
}

}  // namespace

FolderLock::FolderLock(const std::filesystem::path& folder, std::string name, Mode mode,
                       const std::function<void()>& onWait, const std::function<void()>& whileWaiting)
    : folder_(folder), name_(std::move(name)), onWait_(onWait), whileWaiting_(whileWaiting)
{
    openFolder();
    take(mode);
}

FolderLock::FolderLock(FolderLock& held, const std::filesystem::path& folder, std::string name, Mode mode,
                       const std::function<void()>& onWait, const std::function<void()>& whileWaiting)
    : folder_(folder), name_(std::move(name)), onWait_(onWait), whileWaiting_(whileWaiting)
{
    openFolder();
    const auto order = orderOf(fd_);
    const auto heldOrder = held.held_ ? orderOf(held.fd_) : std::nullopt;
    if (order && heldOrder && *order == *heldOrder) {
        fd_.reset();  // a second descriptor of one folder would wait for its own lock
        return;
    }
    if (!order || !heldOrder || *heldOrder < *order) {
        take(mode);
        return;
    }
    // Waiting here while holding a folder that comes later could wait forever on a run that
    // holds this one and waits for that one: the held lock is let go while this one is waited for.
    const int error = sys::lockExclusive(fd_.get(), false);
    if (error != EWOULDBLOCK || mode == Mode::NoWait) {
        settle(error);
        return;
    }
    held.fd_.reset();
    held.held_ = false;
    take(Mode::Wait);
    try {
        held.openFolder();
        held.take(Mode::Wait);
    } catch (...) {
        fd_.reset();
        throw;
    }
}

void FolderLock::openFolder()
{
    if (const int error = sys::openFile(folder_, O_RDONLY | O_DIRECTORY, 0, fd_)) {
        if (error == EACCES)
            return;  // a folder that may be entered but not listed: no lock to be had
        throw systemError(FailureKind::FileNotFound, name_, error);
    }
}

void FolderLock::take(Mode mode)
{
    if (!fd_)
        return;
    int error = sys::lockExclusive(fd_.get(), false);
    if (error == EWOULDBLOCK && mode == Mode::Wait) {
        if (onWait_)
            onWait_();
        // Polled rather than blocked on, so that a run ended while it waits ends at once.
        do {
            if (whileWaiting_)
                whileWaiting_();
            std::this_thread::sleep_for(kPollInterval);
            error = sys::lockExclusive(fd_.get(), false);
        } while (error == EWOULDBLOCK);
    }
    settle(error);
}

void FolderLock::settle(int error)
{
    if (error == 0) {
        held_ = true;
    } else if (error == EWOULDBLOCK) {
        throw FileError(FailureKind::FolderInUse, name_);
    } else if (locksUnsupported(error)) {
        fd_.reset();
    } else {
        throw systemError(FailureKind::ReadFailed, name_, error);
    }
}
