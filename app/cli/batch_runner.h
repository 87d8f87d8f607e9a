#pragma once
// Runs without a window: the start-up and one generation run (--batch), or one run now and one
// after each burst of saves (--watch). Standard output tells the diary read, the files written and
// the time taken (RunReport); a failure of any kind goes to standard error. A folder whose settings reach outside it
// without the user's agreement is refused before anything is written. SIGINT, SIGTERM and SIGHUP end a run at its next
// event point, keeping the old pages, stop a publish command that runs, and end the watching.

#include "generation_run.h"
#include "run_host.h"
#include "run_report.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class BatchRunner : public RunHost {
public:
    // Each run with `options`: whether it waits for another run in the same folder (the default)
    // or fails at once, and whether the publish command runs. `folderAsGiven` is the folder as the
    // user named it, for the `mirelta --allow DIR` of a refusal; empty: the current folder.
    explicit BatchRunner(std::filesystem::path folder, const RunOptions& options = {}, std::string folderAsGiven = {})
        : folder_(std::move(folder)), options_(options), folderAsGiven_(std::move(folderAsGiven))
    {
    }

    // Quiet: problems still go to standard error and, once a run wrote its pages, the files
    // written to standard output, one path a line; nothing else.
    void setQuiet(bool quiet) { report_.setQuiet(quiet); }

    // Called after each run of watch(): the result of a run that succeeded (pages written and
    // published; its output folder is the one the gate judged), nullptr for one that failed, and
    // the problems of the run, one a line as --check prints them (UTF-8; warnings of a good run too).
    // `failedDiary`: when the run failed on a diary and its options asked for every problem
    // (RunOptions::everyProblem), all that the run found in that diary; else empty.
    using AfterRun = std::function<void(const RunResult* good, const std::string& problems,
                                        const std::vector<DiaryProblem>& failedDiary)>;
    void setAfterRun(AfterRun afterRun) { afterRun_ = std::move(afterRun); }

    // Exit status: 0 done, 1 failed, 128 + the signal when ended by one (130 SIGINT, 143 SIGTERM).
    int run();

    // Runs once, then again after each change of a read file once it has been quiet for
    // `quietMs`; a blank line between runs, each begun with the time of day; a failed run does
    // not end the watching.
    // Exit status: 128 + the ending signal, or 1 when the folder cannot be watched or is gone.
    int watch(int quietMs = 300);

    void appendStatus(std::string_view message) override;
    void eventPoint(ScratchTexts& scratch) override;
    unsigned fieldsPerEventPoint() const override { return kFieldsPerSignalLook; }

private:
    // One start-up, run (its settings judged by the agreements' gate) and publish; 0, 1, or 128 +
    // the signal that ended it. `problems` gets the run's problems as --check lines; `result` the
    // result of a run that succeeded; `failedDiary` the problems a DiaryFailure carried.
    int runOnce(std::string& problems, std::optional<RunResult>& result, std::vector<DiaryProblem>& failedDiary);

    std::filesystem::path folder_;
    RunOptions options_;
    std::string folderAsGiven_;
    RunReport report_;
    AfterRun afterRun_;
};
