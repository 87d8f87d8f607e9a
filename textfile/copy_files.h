#pragma once
// Copies files and folders of a working folder to the folder its pages go to, only those that
// changed (another size or time, and other bytes), each under a temporary then renamed over the
// old copy, keeping the time and the permissions of the original (a copy whose permissions
// differ is written again). A link is never followed: it is left out and
// reported. A failure to read or write throws FileError naming the path as the list gives it.

#include <filesystem>
#include <string>
#include <vector>

struct CopyReport {
    std::vector<std::filesystem::path> copied;  // the copies written, as paths in the target folder
    std::vector<std::string> skipped;           // what was left out and why (UTF-8), one a line
};

// Copies `names` (paths relative to `from`, checked by the caller to stay inside it) to the same
// places in `to`; a folder with all it holds. Nothing inside `leaveOut` (the target folder, when
// it lies in `from`) is copied. A name that does not exist is reported as skipped.
CopyReport copyChangedFiles(const std::filesystem::path& from, const std::filesystem::path& to,
                            const std::vector<std::string>& names, const std::filesystem::path& leaveOut = {});

// Whether the files `a` and `b` hold the same bytes, read in pieces. Throws FileError (as
// InputFile does) naming `nameA` or `nameB`.
bool sameBytes(const std::filesystem::path& a, const std::string& nameA, const std::filesystem::path& b,
               const std::string& nameB);
