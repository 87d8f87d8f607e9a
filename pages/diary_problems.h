#pragma once
// Problems found in the diary while it is read: a generation run fails at the first problem it
// fails on, a check collects them all. The converter and the diary checker report through the
// same interface, so both agree on where a line or a day is. Whether a run fails on a problem is
// decided here, by its kind, and nowhere else.

#include "file_error.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

enum class Severity { Error, Warning };

// What is wrong, one kind for each rule.
enum class ProblemKind {
    // The page cannot be made: every run fails.
    DateMissing,          // "<date>" is the diary's last field
    ParagraphBeforeDate,  // "<par>" before the first "<date>"
    // Errors: a run with strict = true fails.
    UnsafePageName,       // the second field names no page that can be written
    SecondFieldNotADate,  // the page is named from a field that is no date
    NotADate,             // a date field that holds no date
    NoDate,               // no "<date>" at all: the index has no last day to show
    InvalidUtf8,          // bytes that are not UTF-8 in a UTF-8 folder (every run fails on them)
    // Warnings.
    SameDay,          // a day already written
    EarlierDay,       // a day before the one written last
    OtherMonth,       // a day of another month than the page's
    WeekdayMissing,   // no weekday after the date
    WrongWeekday,     // a weekday that is not the date's
    LeadingBlank,     // blanks at the start of a line, dropped by the field rules
    QuoteLost,        // a double quote dropped by the field rules
    SplitAtComma,     // a line the field rules split at a comma
    EndMarkerInText,  // a text line "<end>", which ends the index's days
    DayHeaderInText,  // a text line starting "<h4>", taken for a day header by the index
    MarkerWithText,   // "<date>" or "<par>" with more on its line
    MarkerLookalike,  // a line that looks like a marker but is none
    UnclosedTag,      // a "[" that starts a paragraph's tags and is not closed on its line
    InvalidBytes,     // bytes that are no characters of code page 932 (they pass through)
    MoreProblems,     // how many more problems a run found than it keeps
    PageLeftAsItWas,  // a month page whose links change that a run leaves as it was (no kept diary)
    // Warnings about a header template.
    CharsetDiffers,    // a declared charset that is not the encoding the pages are written in
    CharsetsDisagree,  // a declared charset other than one declared before it
    // A file that could not be read (a FileError), shown in the check's form.
    Unreadable,
};

// Error or warning: fixed by the kind (Unreadable is an error).
Severity severityOf(ProblemKind kind);

struct DiaryProblem {
    DiaryProblem() = default;
    DiaryProblem(ProblemKind problemKind, long atLine, long atColumn, std::string text)
        : severity(severityOf(problemKind)), kind(problemKind), line(atLine), column(atColumn), message(std::move(text))
    {
    }
    // A FileError shown in the check's form: the kind is Unreadable.
    DiaryProblem(Severity problemSeverity, FailureKind, long atLine, long atColumn, std::string text)
        : severity(problemSeverity),
          kind(ProblemKind::Unreadable),
          line(atLine),
          column(atColumn),
          message(std::move(text))
    {
    }

    Severity severity = Severity::Error;
    ProblemKind kind = ProblemKind::Unreadable;
    long line = 0;        // in `file`, 1-based; 0 when unknown
    long column = 1;      // in characters, 1-based
    std::string message;  // UTF-8: what is wrong and what to write instead
    std::string file;     // the file of the working folder the line is in; empty for mirelta.txt
};

// Whether a generation run fails on `problem`: always on a page that cannot be made or bytes
// that are not UTF-8 in a UTF-8 folder, on every error when `strict`. The one place this is
// decided.
bool failsRun(const DiaryProblem& problem, bool strict);

class ProblemReporter {
public:
    virtual ~ProblemReporter() = default;
    virtual void report(const DiaryProblem& problem) = 0;
    // Whether a problem of this severity would be kept with its message; when not, it may be
    // reported without one (it is only counted).
    virtual bool wantsMessage(Severity) const { return true; }
    // A problem reported after wantsMessage() said no to its severity: without a message, and
    // without one being made (a diary may have a warning on every line).
    virtual void reportWithoutMessage(ProblemKind kind, long line, long column)
    {
        report(DiaryProblem(kind, line, column, std::string()));
    }
};

// A run that failed on its diary, for a host that asked for every problem (RunOptions::everyProblem):
// the failure is the first problem the run fails on, and `problems` all that the diary reading
// found, in file order (that one among them, with its column), as the run keeps them.
class DiaryFailure : public FileError {
public:
    DiaryFailure(const FileError& failure, std::vector<DiaryProblem> found)
        : FileError(failure), problems(std::move(found))
    {
    }
    std::vector<DiaryProblem> problems;
};

// A generation run's reporter: a problem the run fails on (see failsRun) throws FileError naming
// its file (mirelta.txt unless it names another), the line and the message. The others are kept in file order for the
// run's result, the first kMaxKept of them, followed by a warning that counts the rest.
// Reading on: the failing problem is kept too and the diary read to its end; throwIfFailed()
// then throws DiaryFailure for the first one, carrying everything kept.
class FailingReporter final : public ProblemReporter {
public:
    static constexpr std::size_t kMaxKept = 1000;

    explicit FailingReporter(bool strict = false, bool readOn = false) : strict_(strict), readOn_(readOn) {}
    void report(const DiaryProblem& problem) override;
    // Errors have their message even past the limit: one of them may be the run's failure.
    bool wantsMessage(Severity severity) const override
    {
        return severity == Severity::Error || kept_.size() < kMaxKept;
    }
    // A warning past the limit is only counted.
    void reportWithoutMessage(ProblemKind kind, long line, long column) override
    {
        if (kept_.size() >= kMaxKept && severityOf(kind) == Severity::Warning)
            ++dropped_;
        else
            report(DiaryProblem(kind, line, column, std::string()));
    }
    // Throws DiaryFailure when reading on met a problem the run fails on; else returns.
    void throwIfFailed();
    std::vector<DiaryProblem> takeKept();

private:
    bool strict_;
    bool readOn_;
    std::vector<DiaryProblem> kept_;
    std::size_t dropped_ = 0;
    std::optional<FileError> failure_;
};

// Keeps every problem, in the order reported (for the check and its tests).
class CollectingReporter final : public ProblemReporter {
public:
    void report(const DiaryProblem& problem) override { problems.push_back(problem); }
    std::vector<DiaryProblem> problems;
};
