/*
 * Wraps the file system calls so that each is retried when interrupted and reports failure by
 * returning the errno, with UniqueFd owning every descriptor it opens. openWithinFolder has the
 * kernel keep a final link inside its folder through openat2, and falls back to inspecting the
 * link when that call is missing. hiddenSuffix makes per-process temporary names that
 * parseHiddenName reads back, so that processGone can tell which hidden files belong to a process
 * that no longer exists. openTemporary prefers an unnamed file, which linkUnnamed later names
 * through /proc.
 */
#include "system_calls.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept
{
    if (this != &other)
        reset(other.release());
    return *this;
}

int UniqueFd::release() noexcept
{
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

void UniqueFd::reset(int fd) noexcept
{
    // Resetting to the descriptor already held must not close it.
    if (fd_ >= 0 && fd_ != fd)
        ::close(fd_);
    fd_ = fd;
}

int UniqueFd::close() noexcept
{
    if (fd_ < 0)
        return 0;
    // Linux frees the descriptor even when close() fails: it is never retried.
    const int result = ::close(release());
    // EINTR counts as success, since the descriptor is already gone.
    return result == 0 || errno == EINTR ? 0 : errno;
}

namespace sys {

int openFile(const std::filesystem::path& path, int flags, mode_t mode, UniqueFd& fd) noexcept
{
    int opened;
    do
        opened = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    while (opened < 0 && errno == EINTR);
    if (opened < 0)
        return errno;
    fd.reset(opened);
    return 0;
}

int openWithinFolder(const std::filesystem::path& path, int flags, UniqueFd& fd) noexcept
try {
    const std::filesystem::path folder = path.parent_path();
    // Entries here are /proc links, which RESOLVE_NO_MAGICLINKS would refuse, so they are opened
    // as given.
    if (folder == "/proc/self/fd")
        return openFile(path, flags, 0, fd);
    UniqueFd folderFd;
    if (!folder.empty())
        if (const int error = openFile(folder, O_PATH | O_DIRECTORY, 0, folderFd))
            return error;
    // A bare name has an empty folder and is looked up from the current folder.
    const int at = folderFd ? folderFd.get() : AT_FDCWD;
    const std::string name = path.filename().native();
    // The kernel judges every step of the link, so no swap between a check and the open counts.
    open_how how{};
    how.flags = static_cast<unsigned long long>(flags | O_CLOEXEC);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    long opened;
    int attempts = 0;
    do
        opened = ::syscall(SYS_openat2, at, name.c_str(), &how, sizeof how);
    while (opened < 0 && (errno == EINTR || (errno == EAGAIN && ++attempts < 100)));
    if (opened >= 0) {
        fd.reset(static_cast<int>(opened));
        return 0;
    }
    if (errno != ENOSYS)
        return errno;
    // A kernel without openat2 (before Linux 5.6): a link whose target is absolute or climbs
    // with ".." is taken to lead out.
    char target[4096];
    // readlinkat fails on anything that is not a link, and that case goes straight to the plain
    // open.
    const ssize_t length = ::readlinkat(at, name.c_str(), target, sizeof target);
    if (length >= 0) {
        const std::filesystem::path linked(std::string(target, static_cast<std::size_t>(length)));
        if (linked.is_absolute())
            return EXDEV;
        // Any ".." part is refused, even one like "a/../b" that would stay inside.
        for (const std::filesystem::path& part : linked)
            if (part == "..")
                return EXDEV;
    }
    int plain;
    do
        plain = ::openat(at, name.c_str(), flags | O_CLOEXEC);
    while (plain < 0 && errno == EINTR);
    if (plain < 0)
        return errno;
    fd.reset(plain);
    return 0;
} catch (...) {
    return ENOMEM;  // only the names' memory can run out here
}

int readFully(int fd, char* data, std::size_t size, std::size_t& got) noexcept
{
    got = 0;
    while (got < size) {
        // Pipes and terminals can return fewer bytes than asked, so the loop goes on until `size`
        // or the end; for size 100 and reads of 60 then 0, got is 60 and the result is 0.
        const ssize_t done = ::read(fd, data + got, size - got);
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0)
            return errno;
        if (done == 0)
            break;
        got += static_cast<std::size_t>(done);
    }
    return 0;
}

ssize_t readAt(int fd, char* data, std::size_t size, off_t offset) noexcept
{
    ssize_t done;
    // A single pread, which may return fewer bytes than `size`.
    do
        done = ::pread(fd, data, size, offset);
    while (done < 0 && errno == EINTR);
    return done;
}

namespace {

// Calls `write(data, size, done)` until all of `data` is written; 0 or the errno.
template <typename Write>
int writeAll(const char* data, std::size_t size, Write write) noexcept
{
    for (std::size_t done = 0; done < size;) {
        // The count already written is passed along, so a positional write can advance its offset.
        const ssize_t wrote = write(data + done, size - done, done);
        if (wrote < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        done += static_cast<std::size_t>(wrote);
    }
    return 0;
}

}  // namespace

int writeFully(int fd, const char* data, std::size_t size) noexcept
{
    return writeAll(data, size,
                    [fd](const char* from, std::size_t count, std::size_t) { return ::write(fd, from, count); });
}

int writeFullyAt(int fd, const char* data, std::size_t size, off_t offset) noexcept
{
    return writeAll(data, size, [fd, offset](const char* from, std::size_t count, std::size_t done) {
        // With offset 100 and 30 bytes written, the next write starts at 130.
        return ::pwrite(fd, from, count, offset + static_cast<off_t>(done));
    });
}

int syncFile(int fd) noexcept
{
    int result;
    do
        result = ::fsync(fd);
    while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

int syncFolder(const std::filesystem::path& folder) noexcept
{
    UniqueFd fd;
    if (const int error = openFile(folder, O_RDONLY | O_DIRECTORY, 0, fd))
        return error;
    const int error = syncFile(fd.get());
    // Some file systems cannot sync a folder; their entries are as safe as they get.
    return error == EINVAL || error == EBADF ? 0 : error;
}

int linkUnnamed(int fd, const std::filesystem::path& to) noexcept
{
    char source[40];
    std::snprintf(source, sizeof source, "/proc/self/fd/%d", fd);
    // AT_SYMLINK_FOLLOW makes linkat name the file the /proc entry refers to, not the entry
    // itself.
    return ::linkat(AT_FDCWD, source, AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

int linkPath(const std::filesystem::path& from, const std::filesystem::path& to) noexcept
{
    return ::link(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int renamePath(const std::filesystem::path& from, const std::filesystem::path& to) noexcept
{
    // rename replaces an existing `to` in a single step.
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int removePath(const std::filesystem::path& path) noexcept
{
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

int lockExclusive(int fd, bool wait) noexcept
{
    int result;
    do
        result = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
    while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

std::string hiddenSuffix(const char* kind)
{
    static std::atomic<unsigned> counter{0};
    // The seed, formatted as eight hex digits to match parseHiddenName, is drawn once per process,
    // so a later process that reuses the pid still gets other names; the atomic counter keeps
    // concurrent calls apart.
    static const unsigned seed = std::random_device{}();
    char text[64];
    std::snprintf(text, sizeof text, ".%ld.%08x.%u.%s", static_cast<long>(::getpid()), seed, counter++, kind);
    return text;
}

bool parseHiddenName(const std::string& fileName, long& pid, std::string* name, bool* isOld) noexcept
{
    // From the end: ".tmp" or ".old", the count, eight hex digits, the process id, and a
    // hidden name in front.
    std::string_view rest = fileName;
    if (rest.size() < 2 || rest[0] != '.')
        return false;
    const bool old = rest.ends_with(".old");
    if (!rest.ends_with(".tmp") && !old)
        return false;
    rest.remove_suffix(4);
    auto takePart = [&rest](std::string_view& part) {
        const std::size_t dot = rest.rfind('.');
        // Parts are taken from the right, so dots inside the name survive; dot 0 is the leading
        // dot of a hidden name, not a separator.
        if (dot == std::string_view::npos || dot == 0)
            return false;
        part = rest.substr(dot + 1);
        rest = rest.substr(0, dot);
        return !part.empty();
    };
    std::string_view count, hex, process;
    // ".page.html.1234.00ab12cd.7.tmp" gives count "7", hex "00ab12cd", process "1234" and rest
    // ".page.html", whose name is "page.html".
    if (!takePart(count) || !takePart(hex) || !takePart(process) || rest.size() < 2)
        return false;
    auto all = [](std::string_view text, const char* allowed) {
        return text.find_first_not_of(allowed) == std::string_view::npos;
    };
    // At most nine digits keeps the process id well inside a long.
    if (!all(count, "0123456789") || hex.size() != 8 || !all(hex, "0123456789abcdef") || process.size() > 9 ||
        !all(process, "0123456789"))
        return false;
    long value = 0;
    for (char digit : process)
        value = value * 10 + (digit - '0');
    if (value <= 0)
        return false;
    try {
        if (name != nullptr)
            name->assign(rest.substr(1));
    } catch (...) {
        return false;
    }
    pid = value;
    if (isOld != nullptr)
        *isOld = old;
    return true;
}

bool processGone(long pid) noexcept
{
    // Signal 0 only checks existence; EPERM means the process exists under another user, so only
    // ESRCH counts as gone.
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

int openTemporary(const std::filesystem::path& folder, const std::string& prefix, int flags, UniqueFd& fd,
                  std::filesystem::path& named) noexcept
{
    named.clear();
    int error = openFile(folder, O_TMPFILE | flags, 0666, fd);
    // The unnamed file is kept only when /proc/self/fd can be searched, since linkUnnamed names it
    // through there.
    if (error == 0 && ::access("/proc/self/fd", X_OK) == 0)
        return 0;  // unnamed; it can be given a name through /proc when it is done
    // These are the errors a kernel or file system without unnamed files gives; any other error is
    // returned.
    if (error != 0 && error != EOPNOTSUPP && error != EISDIR && error != EINVAL)
        return error;
    fd.reset();
    // A file system without unnamed files: a hidden name, so that a half-written file never
    // shows among the others.
    try {
        for (int attempt = 0;; ++attempt) {
            named = folder / (prefix + hiddenSuffix("tmp"));
            // O_EXCL never takes over an existing name; on EEXIST each retry draws a new suffix,
            // and the attempts are bounded.
            error = openFile(named, O_CREAT | O_EXCL | flags, 0666, fd);
            if (error == 0)
                return 0;
            if (error != EEXIST || attempt > 100) {
                named.clear();
                return error;
            }
        }
    } catch (...) {
        named.clear();
        return ENOMEM;
    }
}

}  // namespace sys
