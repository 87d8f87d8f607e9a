#pragma once
// A small file read or written whole: a settings or record file of a few lines, never a diary.
// Reading refuses anything that is not a regular file or is larger than a bound; writing goes
// through a temporary file in the same folder, synced and renamed, so the file is old or new.
// Failures throw FileError naming `shownName`.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

// The whole of `path`, or nothing when it does not exist. Throws FileError: NotAFile for a
// folder, a pipe or a device; ReadFailed when it is larger than `limit` bytes or reading fails.
std::optional<std::string> readSmallFile(const std::filesystem::path& path, std::size_t limit,
                                         const std::string& shownName);

// Replaces `path` with `bytes` (mode `mode` for a new file, before the umask), creating its
// folder (mode 0700) when missing. A failure leaves the old file and no temporary behind and
// throws FileError (WriteFailed, AccessRefused, ...).
void writeSmallFile(const std::filesystem::path& path, const std::string& bytes, const std::string& shownName,
                    unsigned mode = 0600);
