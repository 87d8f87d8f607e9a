#include "month_commands.h"

#include "diary_check.h"
#include "failure_text.h"
#include "message_catalogue.h"
#include "new_month.h"
#include "page_lines.h"
#include "publish_step.h"
#include "rebuild_all.h"
#include "run_gate.h"
#include "run_host.h"
#include "run_report.h"
#include "run_state.h"

#include <csignal>
#include <iostream>

namespace {

volatile std::sig_atomic_t endingSignal = 0;

extern "C" void endMonthCommand(int signal)
{
    endingSignal = signal;
}

// Says on standard output what the run read and wrote (RunReport), not the window's status lines. SIGINT, SIGTERM and
// SIGHUP end the run at its next event point, as they end a batch run: the old pages and the diary stay, and no
// temporary file is left (a signal that ended the process between two renames would leave
// half a page set).
class PrintingHost final : public RunHost {
public:
    PrintingHost(const std::filesystem::path& diary, bool quiet) : diary_(diary)
    {
        report.setQuiet(quiet);
        report.begin();
        struct sigaction action {};
        action.sa_handler = endMonthCommand;
        sigemptyset(&action.sa_mask);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP})
            sigaction(signal, &action, nullptr);
        std::signal(SIGPIPE, SIG_IGN);
    }
    // The first status line comes once the gate admitted the run; without a diary (--rebuild-all)
    // the run's notices name each diary it reads.
    void appendStatus(std::string_view message) override
    {
        if (!diary_.empty())
            report.reading(diary_);
        report.status(message);
    }
    void eventPoint(ScratchTexts&) override
    {
        if (endingSignal != 0)
            throw RunEnded();
    }
    unsigned fieldsPerEventPoint() const override { return kFieldsPerSignalLook; }

    RunReport report;

private:
    std::filesystem::path diary_;
};

// The exit status of a run ended by a signal, said on stderr with what was kept.
int ended(const std::string& kept)
{
    std::cerr << "mirelta: " << kept << '\n';
    return 128 + endingSignal;
}

void printWarnings(const std::vector<DiaryProblem>& warnings, std::string_view file)
{
    for (const DiaryProblem& problem : warnings)
        std::cerr << formatProblem(problem, file) << '\n';
}

}  // namespace

int runNewMonth(const std::filesystem::path& folder, RunOptions options, const std::string& folderAsGiven, bool quiet)
{
    PrintingHost host(folder / page::kDiarySource, quiet);
    RunState state;
    ScratchTexts scratch;
    options.publish = false;  // its own steps never run a command
    AgreementFileGate gate(folderAsGiven);
    options.gate = &gate;
    try {
        const NewMonthResult result = startNewMonth(folder, state, host, scratch, options);
        printWarnings(result.run.warnings, page::kDiarySource);
        host.report.written(result.run.pages);
        return 0;
    } catch (const RunEnded&) {
        return ended(translate("MonthCommands", "ended; mirelta.txt and the pages are as they were"));
    } catch (const MonthRefused& refusal) {
        std::cerr << "mirelta: " << refusal.what() << '\n';
        return 1;
    } catch (const RunRefused& refusal) {
        std::cerr << "mirelta: " << refusal.what() << '\n';
        return 1;
    } catch (const std::exception& error) {
        std::cerr << "mirelta: "
                  << filled(translate("MonthCommands", "%1; mirelta.txt is as it was"), {failureText(error)}) << '\n';
        return 1;
    }
}

int runRebuildAll(const std::filesystem::path& folder, RunOptions options, const std::string& folderAsGiven, bool quiet)
{
    PrintingHost host({}, quiet);
    RunState state;
    ScratchTexts scratch;
    AgreementFileGate gate(folderAsGiven);
    options.gate = &gate;
    try {
        const RebuildResult result = rebuildAll(folder, state, host, scratch, options);
        for (const auto& [file, problem] : result.warnings)
            std::cerr << formatProblem(problem, file) << '\n';
        printWarnings(result.run.warnings, page::kDiarySource);
        host.report.written(result.run.pages);  // before the publish command's own output
        // A command that fails says so on standard error itself.
        return publishUntilSignal(result.run, [] { return int(endingSignal); }).status;
    } catch (const RunEnded&) {
        return ended(translate("MonthCommands", "ended; the pages are as they were"));
    } catch (const RunRefused& refusal) {
        std::cerr << "mirelta: " << refusal.what() << '\n';
        return 1;
    } catch (const std::exception& error) {
        std::cerr << "mirelta: "
                  << filled(translate("MonthCommands", "%1; the pages are as they were"), {failureText(error)}) << '\n';
        return 1;
    }
}
