#include "batch_runner.h"

#include "diary_check.h"
#include "failure_text.h"
#include "folder_watch.h"
#include "page_lines.h"
#include "publish_step.h"
#include "run_state.h"
#include "start_up.h"

#include <poll.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <system_error>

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

// What the diary check says about a run that succeeded, after its messages, on stderr.
void printWarnings(const std::vector<DiaryProblem>& warnings)
{
    for (const DiaryProblem& problem : warnings)
        std::cerr << formatProblem(problem, page::kDiarySource) << '\n';
}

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
    std::cout << message << '\n' << std::flush;
}

void BatchRunner::eventPoint(ScratchTexts&)
{
    if (endingSignal != 0)
        throw RunEnded();
}

int BatchRunner::runOnce()
{
    RunState state;
    ScratchTexts scratch;
    problems_.clear();
    try {
        appendStatus(startUp(folder_).message);
        const RunResult result = runGeneration(folder_, state, *this, scratch, options_);
        printWarnings(result.warnings);
        for (const DiaryProblem& problem : result.warnings)
            problems_ += formatProblem(problem, page::kDiarySource) + '\n';
        const int status = publishInBatch(result);
        if (status != 0)
            problems_ += "mirelta: 公開のコマンドが失敗しました（標準エラーを見てください）\n";
        return status;
    } catch (const RunEnded&) {
        std::cerr << "mirelta: 中断しました。ページは元のままです\n";
        return 128 + endingSignal;
    } catch (const std::exception& error) {
        problems_ = "mirelta: " + failureText(error) + '\n';
        std::cerr << problems_;
        return 1;
    }
}

int BatchRunner::run()
{
    catchEndingSignals();
    return runOnce();
}

int BatchRunner::watch(int quietMs)
{
    catchEndingSignals();
    try {
        FolderWatch watch(folder_);
        for (bool first = true;; first = false) {
            if (!first)
                std::cout << '\n' << std::flush;
            const int status = runOnce();
            if (endingSignal != 0)
                return 128 + endingSignal;
            // A failed run was reported; the next save gets another chance.
            if (afterRun_)
                afterRun_(status == 0, problems_);
            if (!waitForChange(watch, quietMs))
                return 128 + endingSignal;
            if (watch.folderGone()) {
                std::cerr << "mirelta: フォルダがなくなりました。見張りを終えます\n";
                return 1;
            }
        }
    } catch (const std::exception& error) {
        std::cerr << "mirelta: 保存を見張れません: " << failureText(error) << '\n';
        return 1;
    }
}
