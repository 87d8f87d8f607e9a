#pragma once
// `mirelta --init`: writes a ready diary folder in UTF-8 (the diary with today's date and one
// paragraph, the five templates, their style.css, mirelta.toml). Nothing that exists is overwritten: when any of
// the files is there, or one cannot be written, nothing is left behind and the status is 1.

#include <ctime>
#include <filesystem>

// Exit status 0 or 1; reports to standard output and standard error. `today` dates the diary.
int writeNewFolder(const std::filesystem::path& folder, std::time_t today);
