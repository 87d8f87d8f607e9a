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

#include <iostream>

namespace {

// Each status message on standard output as it comes; these commands are short and are not
// ended at event points (an ending signal ends the process, whose temporaries vanish with it).
class PrintingHost final : public RunHost {
public:
    void appendStatus(std::string_view message) override { std::cout << message << '\n' << std::flush; }
    void eventPoint(ScratchTexts&) override {}
};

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
        return publishInBatch(result.run);
    } catch (const RunRefused& refusal) {
        std::cerr << "mirelta: " << refusal.what() << '\n';
        return 1;
    } catch (const std::exception& error) {
        std::cerr << "mirelta: " << failureText(error) << "。ページは元のままです\n";
        return 1;
    }
}
