#include "folder_listing.h"

#include "file_error.h"

#include <algorithm>
#include <system_error>

std::vector<std::string> regularFileNames(const std::filesystem::path& folder, const std::string& folderName,
                                          const std::function<bool(std::string_view name)>& wanted)
{
    std::vector<std::string> names;
    std::error_code error;
    std::filesystem::directory_iterator entry(folder, error);
    if (error == std::errc::no_such_file_or_directory)
        return names;
    for (const std::filesystem::directory_iterator end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        // The name is asked about first: most entries of a page folder are not wanted at all.
        std::error_code statError;
        if (wanted(name) && entry->is_regular_file(statError))
            names.push_back(name);
    }
    if (error) {
        const int code = error.value();
        throw systemError(FailureKind::ReadFailed, folderName, code);
    }
    std::sort(names.begin(), names.end());
    return names;
}
