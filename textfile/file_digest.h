#pragma once
// The SHA-256 digest of a file's bytes, read a piece at a time: what an agreement to a command
// holds of a script the command runs, so that an edit of the script asks again.

#include <filesystem>
#include <string>

// The digest of the regular file `path` as 64 lowercase hex digits. Throws FileError naming
// `shownName`: NotAFile for anything but a regular file, FileNotFound, AccessRefused, ReadFailed.
std::string fileSha256(const std::filesystem::path& path, const std::string& shownName);
