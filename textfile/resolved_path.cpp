#include "resolved_path.h"

#include <fcntl.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "file_error.h"
#include "system_calls.h"

namespace {

namespace fs = std::filesystem;

// Links followed at most, as the kernel does before it gives up with ELOOP.
constexpr int kMostLinks = 40;

[[noreturn]] void fail(const fs::path& path, int err)
{
    throw systemError(FailureKind::ReadFailed, path.native(), err);
}

// `resolved` (a resolved path) followed by the parts of `rest`. Each part is looked at in turn,
// as the kernel walks a path: a link is replaced by its target before the next part, so a ".."
// after a link leaves the target's folder and not the link's. std::filesystem::weakly_canonical
// cannot stand in: it applies ".." to the parts that do not exist without looking, and
// "missing/../link" does reach through the link once the run has made "missing".
fs::path follow(fs::path resolved, const fs::path& rest, int& links)
{
    for (const fs::path& part : rest) {
        if (part.empty() || part == "." || part == "/")
            continue;
        if (part == "..") {
            resolved = resolved.parent_path();
            continue;
        }
        fs::path next = resolved / part;
        std::error_code error;
        const fs::file_status status = fs::symlink_status(next, error);
        if (error && error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory)
            fail(next, error.value());
        if (!fs::is_symlink(status)) {
            resolved = std::move(next);
            continue;
        }
        if (++links > kMostLinks)
            fail(next, ELOOP);
        const fs::path target = fs::read_symlink(next, error);
        if (error)
            fail(next, error.value());
        // A link that points nowhere yet still says where the run's folder would be made.
        resolved = follow(target.is_absolute() ? fs::path("/") : resolved, target, links);
    }
    return resolved;
}

}  // namespace

std::filesystem::path resolvedPath(const std::filesystem::path& path)
{
    // The longest part of the path as given that exists is opened, and the kernel says where it
    // is: that works below a folder that may not be searched (the current folder's parent of
    // another user), where looking at each part of the whole path from the root is refused.
    fs::path base = path.is_absolute() ? fs::path("/") : fs::path(".");
    fs::path rest = path.is_absolute() ? path.relative_path() : path;
    for (fs::path prefix = rest; !prefix.empty(); prefix = prefix.parent_path()) {
        UniqueFd fd;
        if (sys::openFile(base / prefix, O_PATH, 0, fd) == 0) {
            base /= prefix;
            rest = rest.lexically_relative(prefix);
            break;
        }
    }
    UniqueFd fd;
    std::error_code error;
    fs::path known;
    if (sys::openFile(base, O_PATH, 0, fd) == 0)
        known = fs::read_symlink("/proc/self/fd/" + std::to_string(fd.get()), error);
    if (fd && !error && known.is_absolute()) {
        int links = 0;
        return follow(known, rest == "." ? fs::path() : rest, links);
    }
    // Without /proc: each part from the root, as the kernel walks a path.
    const fs::path absolute = fs::absolute(path, error);
    if (error)
        fail(path, error.value());
    int links = 0;
    return follow("/", absolute.relative_path(), links);
}

bool liesWithin(const std::filesystem::path& inner, const std::filesystem::path& outer)
{
    const std::string& in = inner.native();
    const std::string& out = outer.native();
    if (!in.starts_with(out))
        return false;
    return in.size() == out.size() || out.ends_with('/') || in[out.size()] == '/';
}
