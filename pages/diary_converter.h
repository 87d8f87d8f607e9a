#pragma once
// Converts the diary source mirelta.txt into month-page lines: each "<date>" with the date
// field after it becomes a day separator and an anchored day header, each "<par>" a numbered
// paragraph anchor, and every other field is copied as one line. The lines go to a sink (a
// page, or nothing when the diary is only checked); each field read is handed to a
// DiaryChecker, and problems go to the context's reporter.

#include <optional>
#include <string>
#include <string_view>

#include "converted_days.h"
#include "diary_checker.h"
#include "field_reader.h"
#include "page_lines.h"
#include "run_state.h"

class LatestDaysRecords;
class LineSink;
struct RunContext;

class DiaryConverter {
public:
    // `days`, when given, is told where each day header starts (the page's bytes reach it through
    // `page`).
    DiaryConverter(RunContext& context, LineSink& page, LatestDaysRecords* days = nullptr)
        : context_(context), page_(page), days_(days)
    {
    }

    // Reads mirelta.txt (the context's diary, opened here unless it is open) to its end, writes
    // into `page` and leaves the last date in the run state. Everything the diary check finds
    // goes to the context's reporter as it is read, in file order. Throws FileError when the
    // diary is missing, or the reporter fails on a problem (a run always does on a date marker
    // that is the last field and on a paragraph marker before the first date marker).
    void convert();

    // Records where each day's lines stand in the page and what they may be read back as, into
    // `days` (whose page name the caller sets), as the conversion goes.
    void recordDays(ConvertedDays& days) { recorded_ = &days; }

    // The fields of a date field: characters 1-4, 5-6, 7-8 and the last one.
    static DiaryDate splitDate(std::string_view dateField, const struct RunContext& context);

private:
    std::string_view readField(FieldReader& diary, bool whole = false);
    void writeLine(std::string_view line);  // one line of the page, counted
    void startRecordedDay();
    void takeDate(FieldReader& diary);
    void writeParagraphAnchor(long line);

    RunContext& context_;
    LineSink& page_;
    LatestDaysRecords* days_;
    ConvertedDays* recorded_ = nullptr;
    long pageLines_ = 0;                   // lines written to the page
    long firstDayLine_ = 0;                // of them, before the first day's
    bool splitsLines_ = true;              // the page is read back by the field rules (not whole lines)
    std::optional<DiaryChecker> checker_;  // made when the conversion starts
    std::string line_;
    std::string tagged_;        // a paragraph's first line with its tags linked
    std::string paraNumber_;    // the paragraph counter of the current day
    page::AnchorParts anchor_;  // for the day of the last date marker
    bool anchorStale_ = true;
    bool paragraphStart_ = false;  // with tags on: the next text line is a paragraph's first

    // Where the field last read stands: its column counts the characters of its line before it.
    FieldPlace place_;
    long lineChars_ = 0;  // characters of place_'s line before the next field
    // Whether the reader proves the bytes against the folder's encoding, so that its proof stands
    // for the checker's byte check.
    bool proofStands_ = false;
};
