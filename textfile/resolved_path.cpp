#include "resolved_path.h"

#include <cerrno>
#include <system_error>

#include "file_error.h"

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
    std::error_code error;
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
