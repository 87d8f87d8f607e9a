#pragma once
// Problems found in the diary while it is read: a generation run fails at the first error, a
// check collects them all. The converter and the check report through the same interface, so
// both agree on where a line or a day is.

#include "file_error.h"

#include <string>

enum class Severity { Error, Warning };

struct DiaryProblem {
    Severity severity = Severity::Error;
    FailureKind kind = FailureKind::NotADate;  // how a run that fails on it names the failure
    long line = 0;                             // in mirelta.txt, 1-based; 0 when unknown
    long column = 1;                           // in characters, 1-based
    std::string message;                       // UTF-8: what is wrong and what to write instead
};

class ProblemReporter {
public:
    virtual ~ProblemReporter() = default;
    virtual void report(const DiaryProblem& problem) = 0;
};

// A generation run's reporter: an error throws FileError naming mirelta.txt, the line and the
// message; warnings pass (the diary check reports them).
class FailingReporter final : public ProblemReporter {
public:
    void report(const DiaryProblem& problem) override;
};
