#pragma once
// Converts the diary source mirelta.txt into month-page lines: each "<date>" with the date
// field after it becomes a day separator and an anchored day header, each "<par>" a numbered
// paragraph anchor, and every other field is copied as one line. The lines go to a sink (a
// page, or nothing when the diary is only checked) and problems to the context's reporter.

#include <string>
#include <string_view>

#include "page_lines.h"
#include "run_state.h"

class FieldReader;
class LineSink;
struct RunContext;

class DiaryConverter {
public:
    DiaryConverter(RunContext& context, LineSink& page) : context_(context), page_(page) {}

    // Reads mirelta.txt (the context's diary, opened here unless it is open) to its end, writes
    // into `page` and leaves the last date in the run state. Throws FileError when the diary is
    // missing, a date marker is its last field, or the reporter fails on a problem (a paragraph
    // marker before the first date marker).
    void convert();

    // The fields of a date field: characters 1-4, 5-6, 7-8 and the last one.
    static DiaryDate splitDate(std::string_view dateField, const struct RunContext& context);

private:
    void takeDate(FieldReader& diary);
    void writeParagraphAnchor(long line);

    RunContext& context_;
    LineSink& page_;
    std::string line_;
    std::string paraNumber_;     // the paragraph counter of the current day
    page::AnchorParts anchor_;   // for the day of the last date marker
    bool anchorStale_ = true;
};
