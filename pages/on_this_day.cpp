/*
 * Builds the HTML for the "onthisday" mark, only when the index header, month list or index footer
 * uses it. It finds the diary's newest day, then reads the kept diaries of the same calendar month
 * in earlier years whose month page is in this run's pages. It keeps their days with the same day
 * number and writes them as a list of links with each day's opening text. The result goes into
 * context.preparedMarks, and is empty when nothing matches.
 */
#include "on_this_day.h"

#include "feed_writer.h"
#include "page_lines.h"
#include "run_context.h"
#include "template_marks.h"

#include <set>
#include <string_view>

std::optional<TagDay> newestDayOf(const RunContext& context)
{
    std::optional<TagDay> newest;
    readTagDays(context, context.diaryPath(), std::string(page::kDiarySource), false, 0, [&](TagDay&& day) {
        // Compares (month, day). The strict > keeps the first of equal days read.
        if (!newest || std::pair(day.month, day.day) > std::pair(newest->month, newest->day))
            newest = std::move(day);
    });
    return newest;
}

std::vector<TagDay> earlierYearsDays(const RunContext& context, const std::map<PageMonth, KeptMonthDiary>& kept,
                                     const TagDay& newest)
{
    // The run's month page names, used as a set for lookups.
    const std::set<std::string> pages(context.runMonthPages.begin(), context.runMonthPages.end());
    std::vector<TagDay> days;
    // Walks the kept diaries from the map's last key back to its first, so the list follows the
    // reverse of the map's order.
    for (auto at = kept.rbegin(); at != kept.rend(); ++at) {
        // Named, not bound: a lambda below uses the month.
        const PageMonth& month = at->first;
        const KeptMonthDiary& diary = at->second;
        // With a newest day in January 2027, only the January diaries of 2026 and earlier are
        // read. December 2026 and January 2027 are skipped.
        if (month.month != newest.month.month || month.year >= newest.month.year)
            continue;
        // A day whose month page is not there has nothing to link to.
        if (!pages.contains(TagDay{month, 1, {}, {}, false}.pageName()))
            continue;
        // Reads with kOpeningChars so each day carries its opening text, and keeps only days whose
        // day number equals the newest day's.
        readTagDays(context, diary.path, diary.shown, false, kOpeningChars, [&](TagDay&& day) {
            if (day.month == month && day.day == newest.day)
                days.push_back(std::move(day));
        });
    }
    return days;
}

std::string onThisDayHtml(const std::vector<TagDay>& days)
{
    // No earlier day gives an empty mark.
    if (days.empty())
        return {};
    std::string html =
        "<section class=\"onthisday\" aria-label=\"前の年の同じ日\">\r\n<h2>前の年の同じ日</h2>\r\n<ul>\r\n";
    for (const TagDay& day : days) {
        // Links to the day's anchor on its month page.
        html += "<li><a href=\"" + day.pageName() + "#" + day.date() + "\"><time datetime=\"" + day.date() + "\">" +
                std::to_string(day.month.year) + "年" + std::to_string(day.month.month) + "月" +
                std::to_string(day.day) + "日</time></a>";
        // The opening is escaped as XML text, and "…" marks an opening that was cut.
        if (!day.opening.empty()) {
            html += " ";
            feed::appendXmlText(html, day.opening);
            html += day.openingCut ? "…" : "";
        }
        html += "</li>\r\n";
    }
    return html + "</ul>\r\n</section>";
}

void prepareOnThisDay(RunContext& context, const std::map<PageMonth, KeptMonthDiary>& kept)
{
    bool used = false;
    // Once one template part is found to use the mark, the rest are not checked.
    for (const std::string_view name : {page::kIndexHeader, page::kMonthList, page::kIndexFooter})
        used = used || marksUsedBy(context, name).contains("onthisday");
    if (!used)
        return;
    const std::optional<TagDay> newest = newestDayOf(context);
    // The mark is set to an empty string when the diary has no day, so a used mark always has a
    // value.
    context.preparedMarks["onthisday"] = newest ? onThisDayHtml(earlierYearsDays(context, kept, *newest)) : "";
}
