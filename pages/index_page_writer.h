#pragma once
// Writes the index page "index.html": the index header template, the latest days collected
// from the month pages, the month list "tuki.txt", the trailer with "<end>" and the time of
// writing, and the index footer template. The page is left closed and unpublished in `page`.

class LineWriter;
struct RunContext;

class IndexPageWriter {
public:
    IndexPageWriter(RunContext& context, const LineWriter& monthPage, LineWriter& page)
        : context_(context), monthPage_(monthPage), page_(page)
    {
    }

    // Throws FileError when a template is missing or unreadable, the latest days cannot be
    // collected, or the page cannot be written.
    void write();

private:
    RunContext& context_;
    const LineWriter& monthPage_;
    LineWriter& page_;
};
