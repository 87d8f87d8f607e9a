#include "diary_check.h"

#include "diary_converter.h"
#include "line_sink.h"
#include "run_context.h"
#include "start_up.h"

namespace {

// A check shows no status messages and has no window to serve.
class QuietHost final : public RunHost {
public:
    void appendStatus(std::string_view) override {}
    void eventPoint(ScratchTexts&) override {}
};

}  // namespace

void checkDiary(const std::filesystem::path& folder, ProblemReporter& reporter)
{
    RunState state;
    QuietHost host;
    ScratchTexts scratch;
    RunContext context(folder, state, host, scratch);
    context.settings = loadFolderSettings(folder);
    context.output = context.settings.outputFolder(folder);
    context.problems = &reporter;
    readYearMonth(context);
    NullSink nowhere;
    DiaryConverter(context, nowhere).convert();
}

void failOnDiaryErrors(RunContext& context)
{
    ProblemReporter* const runReporter = context.problems;
    FailingReporter strict(true);
    context.problems = &strict;
    NullSink nowhere;
    DiaryConverter(context, nowhere).convert();
    context.problems = runReporter;
    context.state.lastDate = DiaryDate{};
    context.diary.rewind();
}

std::string formatProblem(const DiaryProblem& problem, std::string_view fileName)
{
    std::string text(fileName);
    if (problem.line > 0)
        text += ":" + std::to_string(problem.line) + ":" + std::to_string(problem.column);
    text += problem.severity == Severity::Error ? ": error: " : ": warning: ";
    text += problem.message;
    return text;
}
