#pragma once
// The working folder as a person names it on the command line or picks it in the window. Paths
// stay the bytes given (a folder name that is not UTF-8 works); `.` is the current folder; a name
// of the diary file itself stands for its folder. A name that cannot be used comes back as a
// problem to print, never as an exception.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct FolderChoice {
    std::filesystem::path folder;  // set when `problem` is empty
    std::string problem;           // UTF-8, for a usage message
};

// DIR as given: a folder, or the diary mirelta.txt in one. An empty name, a missing path and
// any other file are problems.
FolderChoice resolveFolder(std::string_view given);

// Whether `folder` holds the diary (a file named mirelta.txt).
bool holdsDiary(const std::filesystem::path& folder);

// The folder as an absolute path; the path as given when that fails.
std::filesystem::path absoluteFolder(const std::filesystem::path& folder);

// A working folder with what the window shows and keeps of it, worked out once.
struct ResolvedFolder {
    std::filesystem::path path;      // as given or picked: what the runs read
    std::filesystem::path absolute;  // remembered between starts, and the base of file addresses
    std::string name;                // the last part of `absolute` (the root stays "/"), escaped UTF-8
    std::string shown;               // `absolute`, escaped UTF-8, for messages
};

ResolvedFolder resolved(const std::filesystem::path& folder);
