/*
 * Takes the place of the library's fsync and fdatasync. While a SyncLog exists, each call records
 * "sync device:inode" for its descriptor, and then the real system call runs. One mutex guards
 * both the recording flag and the list. The log's constructor clears the list and turns recording
 * on, its destructor turns it off, and add and events share the same state.
 */
#include "sync_log.h"

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <mutex>

namespace {

std::mutex logMutex;
bool recording = false;
std::vector<std::string> recorded;

std::string keyOf(const struct stat& info)
{
    return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

void noteSync(int fd)
{
    struct stat info {};
    // fstat runs before the lock is taken. A descriptor it cannot read is recorded as "sync ?".
    const bool seen = ::fstat(fd, &info) == 0;
    const std::lock_guard<std::mutex> lock(logMutex);
    if (recording)
        recorded.push_back("sync " + (seen ? keyOf(info) : std::string("?")));
}

}  // namespace

// The program's own calls land here, before the system's (pages are synced on threads of their
// own too, hence the lock); the call itself is passed on unchanged.
extern "C" int fsync(int fd)
{
    noteSync(fd);
    // Calling the system call by number avoids the library function that this definition replaces.
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" int fdatasync(int fd)
{
    noteSync(fd);
    return static_cast<int>(::syscall(SYS_fdatasync, fd));
}

std::string fileKey(const std::filesystem::path& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? keyOf(info) : std::string();
}

SyncLog::SyncLog()
{
    const std::lock_guard<std::mutex> lock(logMutex);
    recorded.clear();
    recording = true;
}

SyncLog::~SyncLog()
{
    const std::lock_guard<std::mutex> lock(logMutex);
    recording = false;
    recorded.clear();
}

void SyncLog::add(std::string event)
{
    const std::lock_guard<std::mutex> lock(logMutex);
    recorded.push_back(std::move(event));
}

std::vector<std::string> SyncLog::events() const
{
    const std::lock_guard<std::mutex> lock(logMutex);
    return recorded;
}
