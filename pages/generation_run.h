#pragma once
// One generation run: the month page, then the index page, then (when the folder's settings name a
// site) the feed, then all are published together. A run that fails or is ended leaves the old pages
// exactly as they were and no temporary file.

#include "diary_problems.h"

#include <filesystem>
#include <string>
#include <vector>

class RunHost;
struct RunState;
class ScratchTexts;

// What a run that succeeded leaves for whoever started it.
struct RunResult {
    std::vector<std::filesystem::path> pages;  // the files written, in the order published
    std::vector<DiaryProblem> warnings;        // what the diary check warns about, in file order
    std::filesystem::path folder;              // the working folder the run read
    std::string publish;                       // the folder's publish command (UTF-8), or empty
};

struct RunOptions {
    bool waitForFolder = true;  // false: fail at once (FolderInUse) when another run holds the folder
    bool publish = true;        // false: the result names no publish command (--no-publish)
};

// Every run starts from the files: the settings are read from mirelta.toml, year and month
// again from mirelta.txt, and the scratch texts are emptied.
// Throws FileError on a failure and RunEnded when the host ends the run.
RunResult runGeneration(const std::filesystem::path& folder, RunState& state, RunHost& host, ScratchTexts& scratch,
                        const RunOptions& options = {});
