#pragma once
// Writes a set of new files into a folder, all or none: each is written and synced under a
// temporary first, then all are given their names, and a name that exists is never replaced.
// A process stopped while it writes (a signal, a file size limit) leaves none of the names.

#include <filesystem>
#include <string>
#include <vector>

struct NewFile {
    std::string name;  // a plain file name
    std::string bytes;
};

// Places `files` in `folder`. Returns 0, or the errno of the first failure with `failed` set to the
// name of the file concerned (EEXIST: the name is taken); then no name placed by this call is left.
int placeNewFiles(const std::filesystem::path& folder, const std::vector<NewFile>& files, std::string& failed);

// Gives the file at `staged` (a hidden name written and synced) the second name `to`, never
// replacing a name that exists, and syncs `to`'s folder. Returns 0 or the errno (EEXIST: taken).
int linkNewName(const std::filesystem::path& staged, const std::filesystem::path& to) noexcept;
