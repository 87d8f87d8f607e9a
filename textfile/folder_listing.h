#pragma once
// The names of the regular files directly in a folder, for steps that look for pages by name.
// A folder that does not exist holds no files; one that cannot be listed throws FileError.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The names (as bytes) of the regular files in `folder` for which `wanted` is true, sorted.
// A link to a regular file counts as one. Throws FileError (AccessRefused, NotAFile or
// ReadFailed) naming `folderName` when the folder cannot be listed.
std::vector<std::string> regularFileNames(const std::filesystem::path& folder, const std::string& folderName,
                                          const std::function<bool(std::string_view name)>& wanted);
