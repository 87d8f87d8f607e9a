#pragma once
// The system calls of the file layer in one place: an owning file descriptor, and open, read,
// write, sync, link, rename and lock wrapped so that an interrupted call is retried. Every
// call here reports failure by returning the errno (or -1 with errno set); none throws.

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>

// Owns one file descriptor and closes it when it goes; move-only, never throws.
class UniqueFd {
public:
    UniqueFd() noexcept = default;
    explicit UniqueFd(int fd) noexcept : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    ~UniqueFd() { reset(); }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const noexcept { return fd_; }
    explicit operator bool() const noexcept { return fd_ >= 0; }
    int release() noexcept;
    // Closes the descriptor held (if any) and takes `fd`.
    void reset(int fd = -1) noexcept;
    // Closes the descriptor; the errno of a failed close, or 0.
    int close() noexcept;

private:
    int fd_ = -1;
};

namespace sys {

// open(2), retried when interrupted; `fd` holds the result. Returns 0 or the errno.
int openFile(const std::filesystem::path& path, int flags, mode_t mode, UniqueFd& fd) noexcept;
// open(2) of a file of a folder: a symbolic link in the last part of `path` is followed only
// while it stays within the folder `path` names it in; one that leads out fails with EXDEV. This
// process's own open files, named through /proc/self/fd, open as they stand. Returns 0 or the errno.
int openWithinFolder(const std::filesystem::path& path, int flags, UniqueFd& fd) noexcept;
// Reads up to `size` bytes; fewer only at the end of the file. `got` receives the count.
int readFully(int fd, char* data, std::size_t size, std::size_t& got) noexcept;
// pread(2), retried when interrupted: at most `size` bytes at `offset`, -1 with errno set.
ssize_t readAt(int fd, char* data, std::size_t size, off_t offset) noexcept;
// Writes all of [data, data + size); 0 or the errno.
int writeFully(int fd, const char* data, std::size_t size) noexcept;
// Writes all of [data, data + size) at `offset`; 0 or the errno.
int writeFullyAt(int fd, const char* data, std::size_t size, off_t offset) noexcept;
// fsync(2); 0 or the errno.
int syncFile(int fd) noexcept;
// Syncs a folder's entries (names added, renamed or removed); 0 or the errno.
int syncFolder(const std::filesystem::path& folder) noexcept;
// Gives the unnamed file open as `fd` the name `to`; 0 or the errno.
int linkUnnamed(int fd, const std::filesystem::path& to) noexcept;
// A second name `to` for the file `from`; 0 or the errno.
int linkPath(const std::filesystem::path& from, const std::filesystem::path& to) noexcept;
// rename(2); 0 or the errno.
int renamePath(const std::filesystem::path& from, const std::filesystem::path& to) noexcept;
// unlink(2); 0 or the errno.
int removePath(const std::filesystem::path& path) noexcept;
// flock(2) for an exclusive lock; `wait` false fails with EWOULDBLOCK when another holds it.
int lockExclusive(int fd, bool wait) noexcept;

// The name part that marks mirelta's hidden files of this process: ".<pid>.<hex>.<n>" with
// `kind` ("tmp" for a page being written, "old" for an old page kept while pages are
// published) after it. Each call gives a new name.
std::string hiddenSuffix(const char* kind);
// Whether `fileName` is a hidden file of mirelta's naming ("." + name + hiddenSuffix(kind));
// `pid` receives the process that made it, `name` (when given) the name it stands for and
// `isOld` (when given) whether it is an old page kept while publishing.
bool parseHiddenName(const std::string& fileName, long& pid, std::string* name = nullptr,
                     bool* isOld = nullptr) noexcept;
// True when no process `pid` exists any more.
bool processGone(long pid) noexcept;

// A new file for writing in `folder`: an unnamed one where the file system has them
// (`named` stays empty), else a hidden one named `prefix` + hiddenSuffix("tmp") (its path in
// `named`). `flags` are added to O_CLOEXEC; 0 or the errno.
int openTemporary(const std::filesystem::path& folder, const std::string& prefix, int flags, UniqueFd& fd,
                  std::filesystem::path& named) noexcept;

}  // namespace sys
