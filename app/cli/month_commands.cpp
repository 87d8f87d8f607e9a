#include "month_commands.h"

#include "diary_check.h"
#include "failure_text.h"
#include "new_month.h"
#include "page_lines.h"
#include "publish_step.h"
#include "rebuild_all.h"
#include "run_gate.h"
#include "run_host.h"
#include "run_state.h"

#include <csignal>
#include <iostream>

namespace {

volatile std::sig_atomic_t endingSignal = 0;

extern "C" void endMonthCommand(int signal)
{
    endingSignal = signal;
}

// Each status message on standard output as it comes. SIGINT, SIGTERM and SIGHUP end the run
// at its next event point, as they end a batch run: the old pages and the diary stay, and no
// temporary file is left (a signal that ended the process between two renames would leave
// half a page set).
class PrintingHost final : public RunHost {
public:
    PrintingHost()
    {
        struct sigaction action {};
        action.sa_handler = endMonthCommand;
        sigemptyset(&action.sa_mask);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP})
            sigaction(signal, &action, nullptr);
        std::signal(SIGPIPE, SIG_IGN);
    }
    void appendStatus(std::string_view message) override { std::cout << message << '\n' << std::flush; }
    void eventPoint(ScratchTexts&) override
    {
        if (endingSignal != 0)
            throw RunEnded();
    }
};

// The exit status of a run ended by a signal, said on stderr.
int ended(const char* kept)
{
    std::cerr << "mirelta: 中断しました。" << kept << '\n';
    return 128 + endingSignal;
}

void printWarnings(const std::vector<DiaryProblem>& warnings, std::string_view file)
{
    for (const DiaryProblem& problem : warnings)
        std::cerr << formatProblem(problem, file) << '\n';
}

}  // namespace

int runNewMonth(const std::filesystem::path& folder, RunOptions options, const std::string& folderAsGiven)
{
    PrintingHost host;
    RunState state;
    ScratchTexts scratch;
    options.publish = false;  // its own steps never run a command
    AgreementFileGate gate(folderAsGiven);
    options.gate = &gate;
    try {
        const NewMonthResult result = startNewMonth(folder, state, host, scratch, options);
        printWarnings(result.run.warnings, page::kDiarySource);
        return 0;
    } catch (const RunEnded&) {
        return ended("mirelta.txt もページも元のままです");
    } catch (const MonthRefused& refusal) {
        std::cerr << "mirelta: " << refusal.what() << '\n';
        return 1;
    } catch (const RunRefused& refusal) {
        std::cerr << "mirelta: " << refusal.what() << '\n';
        return 1;
    } catch (const std::exception& error) {
        std::cerr << "mirelta: " << failureText(error) << "。mirelta.txt は元のままです\n";
        return 1;
    }
}

int runRebuildAll(const std::filesystem::path& folder, RunOptions options, const std::string& folderAsGiven)
{
    PrintingHost host;
    RunState state;
    ScratchTexts scratch;
    AgreementFileGate gate(folderAsGiven);
    options.gate = &gate;
    try {
        const RebuildResult result = rebuildAll(folder, state, host, scratch, options);
        for (const auto& [file, problem] : result.warnings)
            std::cerr << formatProblem(problem, file) << '\n';
        printWarnings(result.run.warnings, page::kDiarySource);
        // A command that fails says so on standard error itself.
        return publishUntilSignal(result.run, [] { return int(endingSignal); }).status;
    } catch (const RunEnded&) {
        return ended("ページは元のままです");
    } catch (const RunRefused& refusal) {
        std::cerr << "mirelta: " << refusal.what() << '\n';
        return 1;
    } catch (const std::exception& error) {
        std::cerr << "mirelta: " << failureText(error) << "。ページは元のままです\n";
        return 1;
    }
}
