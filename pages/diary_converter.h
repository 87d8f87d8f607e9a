#pragma once
// Converts the diary source mirelta.txt into month-page lines: each "<date>" with the date
// field after it becomes a day separator and an anchored day header, each "<par>" a numbered
// paragraph anchor, and every other field is copied as one line. The lines go to a sink (a
// page, or nothing when the diary is only checked) and problems to the context's reporter.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "diary_problems.h"
#include "page_lines.h"
#include "run_state.h"

class FieldReader;
class LineSink;
struct RunContext;

class DiaryConverter {
public:
    DiaryConverter(RunContext& context, LineSink& page) : context_(context), page_(page) {}

    // Reads mirelta.txt (the context's diary, opened here unless it is open) to its end, writes
    // into `page` and leaves the last date in the run state. Everything the diary check finds
    // goes to the context's reporter as it is read, in file order. Throws FileError when the
    // diary is missing, or the reporter fails on a problem (a date marker that is the last
    // field, a paragraph marker before the first date marker).
    void convert();

    // The fields of a date field: characters 1-4, 5-6, 7-8 and the last one.
    static DiaryDate splitDate(std::string_view dateField, const struct RunContext& context);

private:
    std::string_view readField(FieldReader& diary, bool whole = false);
    void takeDate(FieldReader& diary);
    void writeParagraphAnchor(long line);
    void checkSecondField(std::string_view field, bool isDateField);
    void checkDate(std::string_view field, long line);
    void checkContent(std::string_view field, const FieldReader& diary);
    void checkFieldRules(std::string_view field, const FieldReader& diary);
    void checkBytes(std::string_view field, long line);
    void report(Severity severity, FailureKind kind, long line, long column,
                const std::function<std::string()>& message);
    std::string shown(std::string_view bytes) const;

    RunContext& context_;
    LineSink& page_;
    std::string line_;
    std::string paraNumber_;    // the paragraph counter of the current day
    page::AnchorParts anchor_;  // for the day of the last date marker
    bool anchorStale_ = true;

    // Where the field last read stands: its column counts the characters of its line before it.
    long columnLine_ = 0;  // the line that lineChars_ counts
    long lineChars_ = 0;   // characters of that line before the next field
    long column_ = 1;      // of the field last read (its first character, or its opening quote)
    int fieldsRead_ = 0;   // counted up to the second field
    long ruleWarnedLine_ = 0;
    bool pageDated_ = false;  // the page is named from a date, so days can be compared with it
    std::optional<std::chrono::sys_days> previousDay_;
    long previousDayLine_ = 0;
    std::string fullWidthLess_;  // ＜ in the folder's encoding
};
