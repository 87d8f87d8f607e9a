#include "folder_listing.h"

#include "file_error.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// Whether the entry is a regular file, or a link to one. The entry's own type is trusted where
// the file system gives it, so a folder of pages is listed without a stat for each page.
bool isRegularFile(DIR* dir, const dirent& entry)
{
    if (entry.d_type == DT_REG)
        return true;
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN)
        return false;
    struct stat status {};
    return ::fstatat(::dirfd(dir), entry.d_name, &status, 0) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

std::vector<std::string> regularFileNames(const std::filesystem::path& folder, const std::string& folderName,
                                          const std::function<bool(std::string_view name)>& wanted)
{
    std::vector<std::string> names;
    const std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
    if (!dir) {
        if (errno == ENOENT)
            return names;
        throw systemError(FailureKind::ReadFailed, folderName, errno);
    }
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (!entry) {
            if (errno != 0)
                throw systemError(FailureKind::ReadFailed, folderName, errno);
            break;
        }
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        // The name is asked about first: most entries of a page folder are not wanted at all.
        if (wanted(name) && isRegularFile(dir.get(), *entry))
            names.emplace_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}
