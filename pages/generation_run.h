#pragma once
// One generation run: the month page, then the index page, then (when the folder's settings name a
// site) the feed, then all are published together. A run that fails or is ended leaves the old pages
// exactly as they were and no temporary file. A run over several diaries (every kept month and the
// diary) publishes all their pages together in the same way.

#include "diary_problems.h"
#include "folder_agreement.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class PageSet;
class RunGate;
class RunHost;
struct RunContext;
struct RunState;
class ScratchTexts;

// What a run that succeeded leaves for whoever started it.
struct RunResult {
    std::vector<std::filesystem::path> pages;  // the files written, in the order published
    std::vector<DiaryProblem> warnings;        // what the diary check warns about, in file order
    std::filesystem::path folder;              // the working folder the run read
    std::filesystem::path output;              // the folder the pages went to, as the settings name it
    std::filesystem::path monthPage;           // the month page of the diary's newest days, which the index shows
    std::string publish;                       // the publish command the gate admitted (UTF-8), or empty
    ReachingSettings reaching;                 // what of the run's settings reached outside, as judged
    // Month pages whose links changed with this run but that no kept month diary could make again:
    // left as they were.
    std::vector<std::string> keptPages;
};

struct RunOptions {
    bool waitForFolder = true;  // false: fail at once (FolderInUse) when another run holds the folder
    bool publish = true;        // false: the result names no publish command (--no-publish)
    // Judges what the settings reach outside before anything is made; nullptr: the agreements
    // recorded with `mirelta --allow` (AgreementFileGate, naming the folder as given).
    RunGate* gate = nullptr;
    // true: a diary the run fails on is read to its end all the same, and the run throws
    // DiaryFailure with every problem found in it (for a host that shows them all at once, as the
    // preview does), instead of FileError at the first.
    bool everyProblem = false;
};

// Every run starts from the files: the settings are read from mirelta.toml (once, under the
// folder's lock, and judged by the options' gate), year and month again from mirelta.txt, and the
// scratch texts are emptied.
// Throws FileError on a failure, RunRefused when the gate refuses the settings and RunEnded when
// the host ends the run.
RunResult runGeneration(const std::filesystem::path& folder, RunState& state, RunHost& host, ScratchTexts& scratch,
                        const RunOptions& options = {});

// A run that holds the folder (and the output folder) from its making to its end, reads its
// settings once, has its gate judge them, and gathers the pages of any number of diaries into one
// page set. Throws as runGeneration does; pages not published when it goes are removed, the old
// ones kept.
class FolderRun {
public:
    FolderRun(const std::filesystem::path& folder, RunState& state, RunHost& host, ScratchTexts& scratch,
              const RunOptions& options = {});
    ~FolderRun();
    FolderRun(const FolderRun&) = delete;
    FolderRun& operator=(const FolderRun&) = delete;

    RunContext& context();
    // Reads `diary` (mirelta.txt when empty) into a month page of the set; with `indexAndFeed`
    // also the index and the feed from it. Returns its warnings. Errors in it name mirelta.txt
    // and its own lines (the caller names another diary).
    std::vector<DiaryProblem> addDiary(const std::filesystem::path& diary, bool indexAndFeed);
    // The run's page set, for pages besides the diaries' (the output folder is made first).
    PageSet& pageSet();
    // The pages made so far, not yet published (their final paths).
    std::vector<std::filesystem::path> pendingPages() const;
    // Publishes every page, all or none, then copies the files of the `copy` setting that
    // changed (listed in the result's pages after them); `warnings` go into the result.
    RunResult publish(std::vector<DiaryProblem> warnings);

private:
    // After the pages: copies the settings' `copy` files that changed to a separate output
    // folder, adding the copies to `pages`.
    void copyBesidePages(std::vector<std::filesystem::path>& pages);

    struct Held;
    std::unique_ptr<Held> held_;
};
