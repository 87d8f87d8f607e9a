/*
 * Turns a folder name from the command line or the window into a usable folder, checks it for the
 * diary, and works out its absolute path and the escaped texts shown of it. Every check uses stat
 * on the raw path bytes, so names that are not UTF-8 keep working.
 */
#include "folder_path.h"

#include "display_text.h"
#include "message_text.h"
#include "page_lines.h"

#include <sys/stat.h>

FolderChoice resolveFolder(std::string_view given)
{
    if (given.empty())
        return {{}, MIRELTA_TR("Folder", "the folder name is empty")};
    const std::filesystem::path path(given);
    struct stat status {};
    // stat follows symbolic links, so a link to a folder or to the diary counts as what it points
    // to.
    if (::stat(path.c_str(), &status) != 0)
        return {{}, page::filledMessage(MIRELTA_TR("Folder", "no such folder: %1"), {escapedText(given)})};
    if (S_ISDIR(status.st_mode))
        return {path, {}};
    // Only a regular file named exactly as the diary stands for its folder. A bare "mirelta.txt"
    // has an empty parent, hence ".".
    if (S_ISREG(status.st_mode) && path.filename() == page::kDiarySource) {
        const std::filesystem::path parent = path.parent_path();
        return {parent.empty() ? std::filesystem::path(".") : parent, {}};
    }
    return {{},
            page::filledMessage(MIRELTA_TR("Folder", "neither a folder nor mirelta.txt: %1"), {escapedText(given)})};
}

bool holdsDiary(const std::filesystem::path& folder)
{
    struct stat status {};
    // A missing entry or a folder of that name is no diary; any other kind of entry counts.
    return ::stat((folder / page::kDiarySource).c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

std::filesystem::path absoluteFolder(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(folder, error);
    if (error)
        return folder;
    absolute = absolute.lexically_normal();
    // lexically_normal keeps a trailing separator, so "/a/b/." becomes "/a/b/". The root "/" has
    // no relative path and is left as it is.
    if (!absolute.has_filename() && absolute.has_relative_path())
        absolute = absolute.parent_path();  // "/a/b/" of "/a/b/." is "/a/b"
    return absolute;
}

ResolvedFolder resolved(const std::filesystem::path& folder)
{
    ResolvedFolder result{folder, absoluteFolder(folder), {}, {}};
    const std::string name = result.absolute.filename().string();
    // The root's filename is empty, so its name falls back to the whole path, "/".
    result.name = escapedText(name.empty() ? result.absolute.native() : name);
    result.shown = escapedText(result.absolute.native());
    return result;
}
