#pragma once
// A path as the system will reach it: absolute, every link that exists followed, "." and ".."
// applied where they act (after a link, ".." leaves the link's target). Parts that do not exist
// yet are taken as written. Throws FileError (ReadFailed, AccessRefused) when a part cannot be
// examined, such as a loop of links or a folder that may not be searched.

#include <filesystem>

std::filesystem::path resolvedPath(const std::filesystem::path& path);

// Whether `inner` is `outer` or lies under it; both resolved paths.
bool liesWithin(const std::filesystem::path& inner, const std::filesystem::path& outer);
