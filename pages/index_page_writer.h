#pragma once
// Writes the index page "index.html": the index header template, the latest days collected
// from the month pages, the month list "tuki.txt", the trailer with "<end>" and the time of
// writing, and the index footer template. The page is left closed and unpublished in `page`.

#include <filesystem>

class LineWriter;
struct RunContext;

class IndexPageWriter {
public:
    // `monthPagePath`: where this run's unpublished month page can be read.
    IndexPageWriter(RunContext& context, std::filesystem::path monthPagePath, LineWriter& page)
        : context_(context), monthPagePath_(std::move(monthPagePath)), page_(page)
    {
    }

    // Throws FileError when a template is missing or unreadable, the latest days cannot be
    // collected, or the page cannot be written.
    void write();

private:
    RunContext& context_;
    std::filesystem::path monthPagePath_;
    LineWriter& page_;
};
