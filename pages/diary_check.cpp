#include "diary_check.h"

#include "diary_converter.h"
#include "line_sink.h"
#include "message_text.h"
#include "page_lines.h"
#include "run_context.h"
#include "run_setup.h"
#include "site_pages.h"
#include "start_up.h"
#include "template_marks.h"

void checkDiary(const std::filesystem::path& folder, ProblemReporter& reporter)
{
    RunState state;
    QuietHost host;
    ScratchTexts scratch;
    RunContext context(folder, state, host, scratch);
    context.problems = &reporter;
    applyFolderSettings(context);
    // Bytes that are not valid in the folder's encoding are warned about, not fatal.
    FieldReader::Rules rules = context.diary.rules();
    rules.requireUtf8 = false;
    context.diary.setRules(rules);
    readYearMonth(context);
    NullSink nowhere;
    DiaryConverter(context, nowhere).convert();
    context.diary.close();
    // The month pages a run would leave as they are, as the run decides it.
    for (const std::string& name : pagesLeftAsTheyWere(context))
        reporter.report(DiaryProblem(ProblemKind::PageLeftAsItWas, 0, 1,
                                     page::filledMessage(MIRELTA_TR("DiaryCheck", "a run leaves %1 as it is (%2)"),
                                                         {name, leftAsItWasReason()})));
    // A run reads every template whole, by the rules it reads the diary by: a template it
    // cannot read (missing, a folder, not UTF-8 in a UTF-8 folder) fails it, so it is an error
    // here as well.
    FieldReader& input = context.input;
    for (const std::string_view name : page::kInputFiles) {
        if (name == page::kDiarySource)
            continue;
        input.open(folder / name, std::string(name));
        while (!input.atEnd()) {
            input.readField();
            while (input.fieldContinues())
                input.readFieldPart();
        }
        input.close();
    }
    checkTemplateMarks(context);
}

void failOnDiaryErrors(RunContext& context, bool readOn)
{
    ProblemReporter* const runReporter = context.problems;
    FailingReporter strict(true, readOn);
    context.problems = &strict;
    NullSink nowhere;
    DiaryConverter(context, nowhere).convert();
    context.problems = runReporter;
    strict.throwIfFailed();
    context.state.lastDate = DiaryDate{};
    context.diary.rewind();
}

std::string formatProblem(const DiaryProblem& problem, std::string_view fileName)
{
    // Another file of the working folder is named the way the diary is, so that an editor
    // started where the diary's name was given finds it as well.
    std::string text = problem.file.empty() ? std::string(fileName)
                                            : (std::filesystem::path(fileName).parent_path() / problem.file).string();
    if (problem.line > 0)
        text += ":" + std::to_string(problem.line) + ":" + std::to_string(problem.column);
    text += problem.severity == Severity::Error ? ": error: " : ": warning: ";
    text += problem.message;
    return text;
}
