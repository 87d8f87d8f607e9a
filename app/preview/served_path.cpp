#include "served_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <utility>

namespace {

// Closes the descriptor it holds.
struct Descriptor {
    explicit Descriptor(int value) : fd(value) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int release() { return std::exchange(fd, -1); }
    int fd;
};

// Calls f on each part of a '/'-separated path; stops at the first for which it returns false.
template <typename F>
bool eachPart(std::string_view path, F&& f)
{
    size_t start = 0;
    while (start <= path.size()) {
        const auto end = std::min(path.find('/', start), path.size());
        if (!f(path.substr(start, end - start)))
            return false;
        start = end + 1;
    }
    return true;
}

// The part of path below folder (both resolved), or nothing when path is not inside it.
std::optional<std::string_view> below(std::string_view path, std::string_view folder)
{
    if (path == folder)
        return std::string_view();
    if (folder == "/")
        return path.substr(1);
    if (!path.starts_with(folder) || path.size() <= folder.size() || path[folder.size()] != '/')
        return std::nullopt;
    return path.substr(folder.size() + 1);
}

// The path the kernel gives for an open descriptor; empty when it cannot tell.
std::string realPathOf(int fd)
{
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    std::string path(PATH_MAX, '\0');
    const ssize_t length = ::readlink(link.c_str(), path.data(), path.size());
    if (length <= 0 || static_cast<size_t>(length) >= path.size())
        return {};
    path.resize(static_cast<size_t>(length));
    return path;
}

// Whether the file at real (resolved) may be served from folder.
bool allowed(const ServedFolder& folder, std::string_view real)
{
    const auto inOutput = below(real, folder.output);
    if (!inOutput || !eachPart(*inOutput, [](std::string_view part) { return !refusedName(part); }))
        return false;
    if (const auto inWork = below(real, folder.work)) {
        const auto first = inWork->substr(0, inWork->find('/'));
        if (std::find(folder.inputs.begin(), folder.inputs.end(), first) != folder.inputs.end())
            return false;
    }
    return true;
}

}  // namespace

ServedFile::~ServedFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

ServedFile::ServedFile(ServedFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)), size_(other.size_)
{
}

bool refusedName(std::string_view name)
{
    static constexpr std::array<std::string_view, 4> kBackupEndings = {".swp", ".swo", ".swx", ".bak"};
    if (name.starts_with('.') || name.ends_with('~') || (name.size() >= 2 && name.front() == '#' && name.back() == '#'))
        return true;
    return std::any_of(kBackupEndings.begin(), kBackupEndings.end(), [name](std::string_view ending) {
        return name.size() > ending.size() &&
               std::equal(ending.begin(), ending.end(), name.end() - static_cast<long>(ending.size()),
                          [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b); });
    });
}

std::optional<ServedFile> openServed(const ServedFolder& folder, std::string_view requestPath)
{
    if (!requestPath.starts_with('/') || requestPath.find('\0') != std::string_view::npos)
        return std::nullopt;
    const auto relative = requestPath.substr(1);
    // An empty part ("//x", "a//b") would let a later part start from the root; "." and ".." and
    // hidden names all start with a dot. A trailing '/' names a folder.
    const auto named = relative.ends_with('/') ? relative.substr(0, relative.size() - 1) : relative;
    if (!named.empty() && !eachPart(named, [](std::string_view part) { return !part.empty() && !refusedName(part); }))
        return std::nullopt;

    // O_PATH opens no content: a link to a device or a FIFO is judged before anything is read from it.
    const std::string path = named.empty() ? folder.output : folder.output + "/" + std::string(named);
    Descriptor handle(::open(path.c_str(), O_PATH | O_CLOEXEC));
    if (handle.fd < 0)
        return std::nullopt;
    struct stat info {};
    if (::fstat(handle.fd, &info) != 0)
        return std::nullopt;
    if (S_ISDIR(info.st_mode)) {
        Descriptor index(::openat(handle.fd, "index.html", O_PATH | O_CLOEXEC));
        if (index.fd < 0 || ::fstat(index.fd, &info) != 0)
            return std::nullopt;
        std::swap(handle.fd, index.fd);
    }
    if (!S_ISREG(info.st_mode))
        return std::nullopt;
    std::string real = realPathOf(handle.fd);
    if (real.empty() || !real.starts_with('/') || !allowed(folder, real))
        return std::nullopt;

    // The same file, now for reading: through the descriptor, never the path again.
    Descriptor file(
        ::open(("/proc/self/fd/" + std::to_string(handle.fd)).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat opened {};
    if (file.fd < 0 || ::fstat(file.fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_ino != info.st_ino ||
        opened.st_dev != info.st_dev)
        return std::nullopt;
    return ServedFile(file.release(), std::move(real), opened.st_size);
}
