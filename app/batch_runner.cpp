/*
 * Runs the start-up and one generation run with no window, printing each status message to
 * standard output and turning failures and ending signals into exit statuses. The signal handler
 * only records the signal number in a shared flag. eventPoint, called by the run, checks that flag
 * and throws RunEnded, which run() catches once the run has unwound. run() installs the handlers
 * first, so a signal during start-up is seen too.
 */
#include "batch_runner.h"

#include "diary_check.h"
#include "file_error.h"
#include "generation_run.h"
#include "publish_step.h"
#include "run_context.h"
#include "start_up.h"

#include <csignal>
#include <cstdio>
#include <iostream>

namespace {

// Zero until an ending signal arrives, then that signal's number. It is volatile sig_atomic_t so
// the handler may write it and the run may read it.
volatile std::sig_atomic_t endingSignal = 0;

extern "C" void onEndingSignal(int signal)
{
    endingSignal = signal;
}

void catchEndingSignals()
{
    // No SA_RESTART flag is set, so a blocking call interrupted by one of these signals fails with
    // EINTR instead of resuming.
    struct sigaction action {};
    action.sa_handler = onEndingSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    // A reader of the messages that goes away (`mirelta --batch | head -1`) does not end the run.
    std::signal(SIGPIPE, SIG_IGN);
}

// What the diary check says about a run that succeeded, after its messages, on stderr.
void printWarnings(const std::vector<DiaryProblem>& warnings)
{
    for (const DiaryProblem& problem : warnings)
        std::cerr << formatProblem(problem, "mirelta.txt") << '\n';
}

}  // namespace

void BatchRunner::appendStatus(std::string_view message)
{
    // Flushed at once, so each message reaches a pipe or terminal as it comes.
    std::cout << message << '\n' << std::flush;
}

void BatchRunner::eventPoint(ScratchTexts&)
{
    if (endingSignal != 0)
        throw RunEnded();
}

int BatchRunner::run()
{
    catchEndingSignals();
    RunState state;
    ScratchTexts scratch;
    try {
        RunContext context(folder_, state, *this, scratch);
        startUp(context);
        const RunResult result = runGeneration(folder_, state, *this, scratch);
        printWarnings(result.warnings);
        return publishInBatch(result);
    } catch (const FileError& error) {
        std::cerr << "mirelta: " << error.what() << '\n';
        return 1;
    } catch (const RunEnded&) {
        std::cerr << "mirelta: 中断しました。ページは元のままです\n";
        // The number is read after unwinding: SIGINT (2) gives 130, SIGTERM (15) gives 143.
        return 128 + endingSignal;
    }
}
