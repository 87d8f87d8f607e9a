#include "diary_problems.h"

#include "page_lines.h"

#include <utility>

void FailingReporter::report(const DiaryProblem& problem)
{
    if (problem.failsRun || (strict_ && problem.severity == Severity::Error))
        throw FileError(problem.kind, std::string(page::kDiarySource), problem.line, problem.message);
    if (kept_.size() < kMaxKept)
        kept_.push_back(problem);
    else
        ++dropped_;
}

std::vector<DiaryProblem> FailingReporter::takeKept()
{
    if (dropped_ > 0) {
        DiaryProblem more{Severity::Warning, FailureKind::NotADate, 0, 0, {}};
        more.message = "ほかに" + std::to_string(dropped_) + "件あります: mirelta --check ですべて見られます";
        kept_.push_back(std::move(more));
        dropped_ = 0;
    }
    return std::move(kept_);
}
