#pragma once
// Converts the diary source mirelta.txt into month-page lines: each "<date>" with the date
// field after it becomes a day separator and an anchored day header, each "<par>" a numbered
// paragraph anchor, and every other field is copied as one line.

#include <string>
#include <string_view>

#include "page_lines.h"

class LineWriter;
struct RunContext;

class DiaryConverter {
public:
    DiaryConverter(RunContext& context, LineWriter& page) : context_(context), page_(page) {}

    // Reads mirelta.txt to its end and writes into the open page. Throws FileError when the
    // diary is missing, a date marker is its last field, or a paragraph counter is no number
    // (a paragraph marker before the first date marker).
    void convert();

private:
    void takeDate(std::string_view dateField);
    void writeParagraphAnchor();

    RunContext& context_;
    LineWriter& page_;
    std::string line_;
    page::AnchorParts anchor_;  // for the day of the last date marker
    bool anchorStale_ = true;
};
