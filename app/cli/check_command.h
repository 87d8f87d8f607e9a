#pragma once
// mirelta --check [DIR]: checks the diary of DIR (or of the current folder; DIR may also name
// mirelta.txt itself) and prints each problem as "mirelta.txt:LINE:COLUMN: error|warning:
// message" on standard output, in file order, then a summary line. Writes no file.

#include <filesystem>

// `folder` is the working folder; `named` says whether the person named it, so that the
// problems name the diary by the path they gave. Exit status: 0 without errors, 1 with one
// (also when the diary or the settings cannot be read).
int runCheckCommand(const std::filesystem::path& folder, bool named);
