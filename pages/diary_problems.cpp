#include "diary_problems.h"

#include "message_text.h"
#include "page_lines.h"

#include <utility>

namespace {

// How a run that fails on a problem names the failure.
FailureKind failureOf(ProblemKind kind)
{
    switch (kind) {
        case ProblemKind::DateMissing:
            return FailureKind::ReadPastEnd;
        case ProblemKind::ParagraphBeforeDate:
            return FailureKind::NotANumber;  // the paragraph has no number
        case ProblemKind::UnsafePageName:
            return FailureKind::UnsafePageName;
        case ProblemKind::InvalidUtf8:
            return FailureKind::NotUtf8;
        default:
            return FailureKind::NotADate;
    }
}

}  // namespace

Severity severityOf(ProblemKind kind)
{
    switch (kind) {
        case ProblemKind::DateMissing:
        case ProblemKind::ParagraphBeforeDate:
        case ProblemKind::UnsafePageName:
        case ProblemKind::SecondFieldNotADate:
        case ProblemKind::NotADate:
        case ProblemKind::NoDate:
        case ProblemKind::InvalidUtf8:
        case ProblemKind::Unreadable:
            return Severity::Error;
        default:
            return Severity::Warning;
    }
}

bool failsRun(const DiaryProblem& problem, bool strict)
{
    // Runs failed on these before the check existed (a UTF-8 folder's reader refuses bytes that
    // are not UTF-8 before they reach the converter); everything else the check finds was
    // accepted then and stays accepted unless the folder asks to be strict.
    if (problem.kind == ProblemKind::DateMissing || problem.kind == ProblemKind::ParagraphBeforeDate ||
        problem.kind == ProblemKind::InvalidUtf8)
        return true;
    return strict && problem.severity == Severity::Error;
}

void FailingReporter::report(const DiaryProblem& problem)
{
    if (failsRun(problem, strict_)) {
        FileError failure(failureOf(problem.kind),
                          problem.file.empty() ? std::string(page::kDiarySource) : problem.file, problem.line,
                          problem.message);
        if (!readOn_)
            throw failure;
        if (!failure_)
            failure_ = std::move(failure);
    }
    if (kept_.size() < kMaxKept)
        kept_.push_back(problem);
    else
        ++dropped_;
}

void FailingReporter::throwIfFailed()
{
    if (failure_)
        throw DiaryFailure(*failure_, takeKept());
}

std::vector<DiaryProblem> FailingReporter::takeKept()
{
    if (dropped_ > 0) {
        kept_.emplace_back(ProblemKind::MoreProblems, 0, 0,
                           page::filledMessage(MIRELTA_TR("DiaryCheck", "%1 more: mirelta --check shows them all"),
                                               {std::to_string(dropped_)}));
        dropped_ = 0;
    }
    return std::move(kept_);
}
