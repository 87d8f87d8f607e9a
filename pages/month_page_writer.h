#pragma once
// Writes the month page (year + month + "_1.html"): the month header template, the month
// heading, the converted diary, the trailer with "<end>" and the time of writing, and the
// month footer template. The page is left closed and unpublished in `page`.

class LineWriter;
struct RunContext;

class MonthPageWriter {
public:
    MonthPageWriter(RunContext& context, LineWriter& page) : context_(context), page_(page) {}

    // Throws FileError when the page name holds "/", "\" or NUL, a template or the diary is
    // missing or unreadable, or the page cannot be written.
    void write();

private:
    RunContext& context_;
    LineWriter& page_;
};
