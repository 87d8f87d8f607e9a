#pragma once
// Notices saves of the files a run reads (the diary, the five templates, mirelta.toml) in one
// folder, including saves that write a new file and rename it over the old one. Pages written by
// a run are not noticed. Setting up fails with std::system_error (no inotify instance left).

#include <filesystem>
#include <string_view>

class FolderWatch {
public:
    explicit FolderWatch(const std::filesystem::path& folder);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Becomes readable when something in the folder changed.
    int descriptor() const { return descriptor_; }

    // Reads every pending notification without waiting; true when one concerns a read file.
    bool inputChanged();
    // Whether the folder itself was removed or moved away: nothing more will be noticed.
    bool folderGone() const { return gone_; }

    // Whether a run reads a file of this name from the working folder.
    static bool isInput(std::string_view name);

private:
    int descriptor_ = -1;
    bool gone_ = false;
};
