#pragma once
// The marks a template may hold when the folder's settings say `marks = true`, and their texts
// for one page: "months" (every month page, newest first, one a line), "month" (the page's
// month), "prev" and "next" (links to the nearest month pages around it) and "feed" (the feed's
// link), "title" (the site's title, `[site] title`, or 日記 without one) and "search" (the search
// box and its script, with `[search] on = true`; nothing without), "tags" (every tag with its count,
// tag_pages.h), "tag" (a tag page's tag) and "onthisday" (the days of earlier years on the newest
// day's date, on_this_day.h). Texts are in the folder's encoding. An unknown or unclosed mark, and
// "tags" or "onthisday" in a month template (whose pages are not all made again when they change),
// throws FileError naming the template and its line, in a run and in the check alike.

#include "template_copy.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>

struct RunContext;

// The names a template may use, in the order messages list them.
inline constexpr std::string_view kMarkNames[] = {"feed", "month",  "months", "next", "onthisday",
                                                  "prev", "search", "tag",    "tags", "title"};

// A year and month, as a month page "YYYYMM_1.html" names it.
struct PageMonth {
    int year = 0;
    int month = 0;
    auto operator<=>(const PageMonth&) const = default;
};

// The month of a name of exactly "YYYYMM_1.html" with a month 01-12 and a year 0001-9999.
std::optional<PageMonth> monthOfPageName(std::string_view name);

class TemplateMarks {
public:
    // For a page of `year` and `month` (texts as the diary gives them): the month pages in the
    // output folder and this run's month page. Throws FileError when the folder cannot be listed.
    TemplateMarks(const RunContext& context, std::string_view year, std::string_view month);

    // The text of `mark` in the template `templateName`; throws FileError (BadSetting) naming the
    // template and the line for a mark that is unknown or not closed.
    std::string text(const TemplateMark& mark, const std::string& templateName) const;
    // What copyTemplate takes for the template `templateName`.
    MarkText forTemplate(std::string templateName) const;

private:
    const RunContext& context_;
    std::string monthText_;           // "YYYY年M月" of the page
    std::optional<PageMonth> month_;  // the page's month, when it is one
    std::set<PageMonth> monthPages_;  // in the output folder and this run's
};

// The names of the marks the template `templateName` holds (closed or not, known or not). Throws
// FileError when the template cannot be read.
std::set<std::string> marksUsedBy(RunContext& context, std::string_view templateName);

// For a run with `marks = true`: copies every template into nothing, so that a mark that is
// unknown or not closed throws FileError naming the template and its line. Does nothing when
// marks are off. Throws FileError as well when a template cannot be read.
void checkTemplateMarks(RunContext& context);
