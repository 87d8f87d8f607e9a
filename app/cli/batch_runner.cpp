#include "batch_runner.h"

#include "diary_check.h"
#include "failure_text.h"
#include "file_error.h"
#include "folder_watch.h"
#include "message_catalogue.h"
#include "page_lines.h"
#include "publish_step.h"
#include "run_gate.h"
#include "run_state.h"
#include "start_up.h"

#include <poll.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <system_error>
#include <utility>

namespace {

volatile std::sig_atomic_t endingSignal = 0;

extern "C" void onEndingSignal(int signal)
{
    endingSignal = signal;
}

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

void catchEndingSignals()
{
    struct sigaction action {};
    action.sa_handler = onEndingSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : kEndingSignals)
        sigaction(signal, &action, nullptr);
    // A reader of the messages that goes away (`mirelta --batch | head -1`) does not end the run.
    std::signal(SIGPIPE, SIG_IGN);
}

// Each problem goes to stderr as it is found and is kept, one a line, for whoever follows the runs.
class Problems {
public:
    void add(const std::string& printed, const std::string& line)
    {
        std::cerr << printed << '\n' << std::flush;
        text_ += line + '\n';
    }
    // What the diary check says about a run that succeeded, written at once (there may be a
    // thousand lines).
    void addWarnings(const std::vector<DiaryProblem>& warnings)
    {
        std::string lines;
        for (const DiaryProblem& problem : warnings)
            lines += formatProblem(problem, page::kDiarySource) + '\n';
        std::cerr << lines << std::flush;
        text_ += lines;
    }
    // A failure: its message, and the line --check prints for it (file, line, "error").
    void addFailure(const std::exception& error)
    {
        const std::string message = failureText(error);
        const auto* failure = dynamic_cast<const FileError*>(&error);
        add("mirelta: " + message, failure != nullptr
                                       ? formatProblem({Severity::Error, failure->kind(), failure->line(), 1, message},
                                                       failure->file().empty() ? page::kDiarySource : failure->file())
                                       : "mirelta: error: " + message);
    }
    std::string take() { return std::exchange(text_, {}); }

private:
    std::string text_;
};

// Blocks the ending signals while it lives; `unblocked()` is the mask to wait with.
class EndingSignalsBlocked {
public:
    EndingSignalsBlocked()
    {
        sigset_t blocked;
        sigemptyset(&blocked);
        for (int signal : kEndingSignals)
            sigaddset(&blocked, signal);
        sigprocmask(SIG_BLOCK, &blocked, &previous_);
    }
    ~EndingSignalsBlocked() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
    const sigset_t* unblocked() const { return &previous_; }

private:
    sigset_t previous_;
};

// Waits until a read file changed and the folder then stayed quiet for `quietMs`; false when an
// ending signal came first. The signals are let in only while waiting, so none is missed. Also
// returns when the folder itself is gone.
bool waitForChange(FolderWatch& watch, int quietMs)
{
    const EndingSignalsBlocked blocked;
    bool changed = false;
    for (;;) {
        if (endingSignal != 0)
            return false;
        pollfd ready{watch.descriptor(), POLLIN, 0};
        const timespec quiet{quietMs / 1000, (quietMs % 1000) * 1000000L};
        const int count = ::ppoll(&ready, 1, changed ? &quiet : nullptr, blocked.unblocked());
        if (count < 0 && errno != EINTR)
            throw std::system_error(errno, std::generic_category(), "ppoll");
        if (count == 0)
            return true;  // quiet since the last change
        if (count > 0 && watch.inputChanged())
            changed = true;
        if (watch.folderGone())
            return true;  // the caller reports it
    }
}

}  // namespace

void BatchRunner::appendStatus(std::string_view message)
{
    // The first status line comes after the gate admitted the run's settings, so a refused run
    // prints nothing on standard output.
    report_.reading(folder_ / page::kDiarySource);
    report_.status(message);
}

void BatchRunner::eventPoint(ScratchTexts&)
{
    if (endingSignal != 0)
        throw RunEnded();
}

int BatchRunner::runOnce(std::string& problemText, std::optional<RunResult>& good,
                         std::vector<DiaryProblem>& failedDiary)
{
    RunState state;
    ScratchTexts scratch;
    Problems problems;
    const auto ended = [&problems, &problemText] {
        std::cerr << "mirelta: " << translate("BatchRunner", "ended; the pages are as they were") << '\n';
        problemText = problems.take();
        return 128 + endingSignal;
    };
    try {
        report_.begin();
        startUp(folder_);
        AgreementFileGate gate(folderAsGiven_);
        RunOptions options = options_;
        options.gate = &gate;
        RunResult result = runGeneration(folder_, state, *this, scratch, options);
        problems.addWarnings(result.warnings);
        report_.written(result.pages);  // before the publish command's own output
        const BatchPublish published = publishUntilSignal(result, [] { return int(endingSignal); });
        if (!published.problem.empty())
            problemText = problems.take() + "mirelta: error: " + published.problem + '\n';
        else
            problemText = problems.take();
        if (published.status == 0)
            good = std::move(result);
        return published.status;
    } catch (const RunEnded&) {
        return ended();
    } catch (const RunRefused& refusal) {
        problems.add(std::string("mirelta: ") + refusal.what(), std::string("mirelta: error: ") + refusal.what());
        problemText = problems.take();
        return 1;
    } catch (const std::exception& error) {
        problems.addFailure(error);
        problemText = problems.take();
        if (const auto* diaryFailure = dynamic_cast<const DiaryFailure*>(&error))
            failedDiary = diaryFailure->problems;
        return 1;
    }
}

int BatchRunner::run()
{
    catchEndingSignals();
    std::string problems;
    std::optional<RunResult> result;
    std::vector<DiaryProblem> failedDiary;
    return runOnce(problems, result, failedDiary);
}

int BatchRunner::watch(int quietMs)
{
    catchEndingSignals();
    try {
        FolderWatch watch(folder_);
        report_.setTimeOfDay(true);
        for (bool first = true;; first = false) {
            if (!first)
                report_.say("");
            std::string problems;
            std::optional<RunResult> result;
            std::vector<DiaryProblem> failedDiary;
            runOnce(problems, result, failedDiary);
            if (afterRun_)
                afterRun_(result ? &*result : nullptr, problems, failedDiary);
            if (endingSignal != 0)
                return 128 + endingSignal;
            // A failed run was reported; the next save gets another chance.
            if (!waitForChange(watch, quietMs))
                return 128 + endingSignal;
            if (watch.folderGone()) {
                std::cerr << "mirelta: " << translate("BatchRunner", "the folder is gone; watching ends") << '\n';
                return 1;
            }
        }
    } catch (const std::exception& error) {
        std::cerr << "mirelta: " << filled(translate("BatchRunner", "cannot watch for saves: %1"), {failureText(error)})
                  << '\n';
        return 1;
    }
}
