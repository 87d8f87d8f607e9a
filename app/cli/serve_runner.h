#pragma once
// mirelta --serve: the runs of --watch, with the output folder served on 127.0.0.1 (PreviewServer)
// so that open pages reload after each good run and show the problems of a failed one. The address
// goes to standard output after the first run's messages. Ends as --watch does, on SIGINT, SIGTERM
// or SIGHUP (the pages whole); a port that cannot be bound or an output folder that cannot be made
// ends it at once with status 1, before any run.

#include "diary_problems.h"
#include "generation_run.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// `quiet`: as BatchRunner's (the address is printed all the same). `port`: that port only; without it 8000 or the next
// free one. Returns the exit status of --watch (128 + the ending signal, or 1), or 1 when the preview cannot start or
// when settings reaching outside the folder were not agreed to with `mirelta --allow DIR` (DIR: `folderAsGiven`).
int runServe(const std::filesystem::path& folder, const RunOptions& options, std::optional<int> port,
             const std::string& folderAsGiven, bool quiet = false);

// The text of the preview's problems box after a failed run: the run's message `failure`, then the
// problems the run found in the diary it failed on (read to its end), each once, as --check prints
// them. When the message names one of them (at its place, with its words), the problems' lines
// stand alone, so the problem is not shown twice.
std::string withDiaryProblems(const std::string& failure, const std::vector<DiaryProblem>& problems);
