#pragma once
// Problems found in the diary while it is read: a generation run fails at the first error, a
// check collects them all. The converter and the check report through the same interface, so
// both agree on where a line or a day is.

#include "file_error.h"

#include <cstddef>
#include <string>
#include <vector>

enum class Severity { Error, Warning };

struct DiaryProblem {
    Severity severity = Severity::Error;
    FailureKind kind = FailureKind::NotADate;  // how a run that fails on it names the failure
    long line = 0;                             // in mirelta.txt, 1-based; 0 when unknown
    long column = 1;                           // in characters, 1-based
    std::string message;                       // UTF-8: what is wrong and what to write instead
    bool failsRun = false;                     // a run fails on it (without strict, too)
};

class ProblemReporter {
public:
    virtual ~ProblemReporter() = default;
    virtual void report(const DiaryProblem& problem) = 0;
    // Whether a problem of this severity would be kept with its message; when not, it may be
    // reported without one (it is only counted).
    virtual bool wantsMessage(Severity) const { return true; }
};

// A generation run's reporter: a problem the run fails on (with `strict`, every error) throws
// FileError naming mirelta.txt, the line and the message. The others are kept in file order for
// the run's result, the first kMaxKept of them, followed by a warning that counts the rest.
class FailingReporter final : public ProblemReporter {
public:
    static constexpr std::size_t kMaxKept = 1000;

    explicit FailingReporter(bool strict = false) : strict_(strict) {}
    void report(const DiaryProblem& problem) override;
    bool wantsMessage(Severity severity) const override
    {
        return (strict_ && severity == Severity::Error) || kept_.size() < kMaxKept;
    }
    std::vector<DiaryProblem> takeKept();

private:
    bool strict_;
    std::vector<DiaryProblem> kept_;
    std::size_t dropped_ = 0;
};

// Keeps every problem, in the order reported (for the check and its tests).
class CollectingReporter final : public ProblemReporter {
public:
    void report(const DiaryProblem& problem) override { problems.push_back(problem); }
    std::vector<DiaryProblem> problems;
};
