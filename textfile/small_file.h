#pragma once
// A small file written whole: a settings or record file of a few lines, never a page. Writing
// goes through a temporary file in the same folder, synced and renamed, so the file is old or
// new. Failures throw FileError naming `shownName`. (Reading: readSmallFile in input_file.h.)

#include <cstddef>
#include <filesystem>
#include <string>

// Replaces `path` with `bytes` (mode `mode` for a new file, before the umask), creating its
// folder (mode 0700) when missing. A failure leaves the old file and no temporary behind and
// throws FileError (WriteFailed, AccessRefused, ...).
void writeSmallFile(const std::filesystem::path& path, const std::string& bytes, const std::string& shownName,
                    unsigned mode = 0600);
