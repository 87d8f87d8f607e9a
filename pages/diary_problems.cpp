#include "diary_problems.h"

#include "page_lines.h"

void FailingReporter::report(const DiaryProblem& problem)
{
    if (problem.severity == Severity::Error)
        throw FileError(problem.kind, std::string(page::kDiarySource), problem.line, problem.message);
}
