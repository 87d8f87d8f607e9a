#pragma once
// Rebuilds every month: each kept month diary (archive/YYYYMM.txt, oldest first) and then the
// diary are run again with today's templates and settings, and every month page, the index and the
// feed are published as one page set, all or none. A month page in the output folder that no kept
// diary makes stays as it was and is named in a status line.

#include "generation_run.h"

#include <string>
#include <utility>
#include <vector>

struct RebuildResult {
    RunResult run;                                               // every page, the diary's warnings
    std::vector<std::string> diaries;                            // the diaries read, as messages name them
    std::vector<std::pair<std::string, DiaryProblem>> warnings;  // each kept diary's warnings, named
    std::vector<std::string> keptPages;                          // month pages left as they were
};

// Throws FileError naming the diary (archive/YYYYMM.txt or mirelta.txt) and the line when one
// fails, or naming archive or the kept diary that is a link out of its folder, and leaves every
// page as it was; RunEnded when the host ends the run.
RebuildResult rebuildAll(const std::filesystem::path& folder, RunState& state, RunHost& host, ScratchTexts& scratch,
                         const RunOptions& options = {});
