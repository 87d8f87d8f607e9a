#pragma once
// The month commands without a window: --new-month (keep the finished month's diary in archive/
// and begin a new one) and --rebuild-all (every kept month again, all pages together). What was
// read and written goes to standard output (only the files written when `quiet`), warnings and
// failures to standard error.

#include "generation_run.h"

#include <filesystem>
#include <string>

// Both refuse, as --batch does, settings that reach outside the folder and were not agreed to
// with `mirelta --allow DIR` (DIR: `folderAsGiven`); --new-month never runs the publish command.
// Exit status: 0 done; 1 refused or failed (nothing changed; the message names the file and line).
int runNewMonth(const std::filesystem::path& folder, RunOptions options, const std::string& folderAsGiven,
                bool quiet = false);
// Exit status: 0 done (and the publish command, when one ran, succeeded); 1 failed.
int runRebuildAll(const std::filesystem::path& folder, RunOptions options, const std::string& folderAsGiven,
                  bool quiet = false);
