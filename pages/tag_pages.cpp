/*
 * Builds the tag pages and the "tags" mark. collectTags gathers tagged paragraphs from the run's
 * diary, and from each kept month diary whose month the diary has no days of, then sorts each
 * tag's entries by date. tagPageBody and tagListHtml turn those entries into UTF-8 html.
 * addTagPages sets preparedMarks["tags"] before any page is written. It then writes one page per
 * tag, plus an empty page for each old tag file in the output folder, setting preparedMarks["tag"]
 * before each page's header is copied.
 */
#include "tag_pages.h"

#include "feed_writer.h"
#include "folder_listing.h"
#include "generation_run.h"
#include "line_writer.h"
#include "page_lines.h"
#include "page_set.h"
#include "run_context.h"
#include "tag_days.h"
#include "tag_name.h"
#include "template_copy.h"
#include "template_marks.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>
#include <system_error>

namespace {

// XML-escapes through feed::appendXmlText, so "うどん & そば" becomes "うどん &amp; そば".
std::string escaped(std::string_view text)
{
    std::string out;
    feed::appendXmlText(out, text);
    return out;
}

// "2027年3月15日" of "2027-03-15".
std::string dateText(std::string_view date)
{
    // Reparsing through stoi drops a leading zero ("03" gives "3"). The date must be "YYYY-MM-DD",
    // or stoi throws.
    const auto number = [&](std::size_t at, std::size_t n) {
        return std::to_string(std::stoi(std::string(date.substr(at, n))));
    };
    return std::string(date.substr(0, 4)) + "年" + number(5, 2) + "月" + number(8, 2) + "日";
}

// A day whose month page neither the output folder holds nor the run writes has no paragraph to link to.
void addDay(TagEntries& tags, const TagDay& day, const std::set<std::string>& pages)
{
    if (!pages.contains(day.pageName()))
        return;
    for (const TaggedParagraph& paragraph : day.tagged) {
        char anchor[24];
        // The anchor is the two-digit day and the paragraph number: day 3, paragraph 1 gives
        // "03-1".
        std::snprintf(anchor, sizeof anchor, "%02d-%d", day.day, paragraph.number);
        for (const std::string& tag : paragraph.tags)
            tags[tag].push_back({day.date(), day.pageName(), anchor, paragraph.firstLine});
    }
}

}  // namespace

TagEntries collectTags(RunContext& context, const std::map<PageMonth, KeptMonthDiary>& kept)
{
    TagEntries tags;
    // A set of the run's month page names, so that each day's page is found by lookup.
    const std::set<std::string> pages(context.runMonthPages.begin(), context.runMonthPages.end());
    std::set<PageMonth> diaryMonths;
    // Records every month the diary has days of, so that kept diaries of those months are skipped
    // below.
    readTagDays(context, context.diaryPath(), std::string(page::kDiarySource), true, 0, [&](TagDay&& day) {
        diaryMonths.insert(day.month);
        addDay(tags, day, pages);
    });
    for (const auto& [month, diary] : kept) {
        if (diaryMonths.contains(month))
            continue;
        context.eventPoint();
        for (const TagDay& day : context.digests.taggedOf(context, month, diary))
            if (day.month == month)  // a kept diary's day of another month is not where its links lead
                addDay(tags, day, pages);
    }
    // ISO dates compare as strings in date order, so ">" puts the newest first ("2027-01-03"
    // before "2026-12-30"). A stable sort keeps one day's paragraphs in their reading order.
    for (auto& [tag, entries] : tags)
        std::stable_sort(entries.begin(), entries.end(),
                         [](const TagEntry& a, const TagEntry& b) { return a.date > b.date; });
    return tags;
}

std::string tagPageBody(const std::vector<TagEntry>& entries)
{
    if (entries.empty())
        return "<p class=\"tag-none\">このタグの段落はありません。</p>";
    // The count line heads the list; with three entries it reads "3 段落".
    std::string body = "<p class=\"tag-count\">" + std::to_string(entries.size()) + " 段落</p>\r\n";
    body += "<ul class=\"tag-paragraphs\">\r\n";
    for (const TagEntry& entry : entries) {
        // The link is the month page plus the anchor, for example "202701_1.html#03-1". The time
        // element keeps the ISO date, and its visible text comes from dateText.
        body += "<li><a href=\"" + entry.page + "#" + entry.anchor + "\"><time datetime=\"" + entry.date + "\">" +
                dateText(entry.date) + "</time></a>";
        // An empty first line adds no trailing space.
        if (!entry.firstLine.empty())
            body += " " + escaped(entry.firstLine);
        body += "</li>\r\n";
    }
    return body + "</ul>";
}

std::string tagListHtml(const TagEntries& tags)
{
    // An empty text makes the "tags" mark render as nothing.
    if (tags.empty())
        return {};
    // Pointers into the map avoid copying the entry vectors. A stable sort by count, largest
    // first, keeps the map's order by tag name among equal counts.
    std::vector<const TagEntries::value_type*> order;
    for (const auto& entry : tags)
        order.push_back(&entry);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto* a, const auto* b) { return a->second.size() > b->second.size(); });
    std::string list = "<nav class=\"tags\" aria-label=\"タグ\">\r\n<h2>タグ</h2>\r\n<ul>\r\n";
    for (const auto* entry : order)
        list += "<li><a href=\"" + tagFileName(entry->first) + "\">" + escaped(entry->first) + "</a> (" +
                std::to_string(entry->second.size()) + ")</li>\r\n";
    return list + "</ul>\r\n</nav>";
}

void addTagPages(FolderRun& run, const std::map<PageMonth, KeptMonthDiary>& kept)
{
    RunContext& context = run.context();
    const TagEntries tags = collectTags(context, kept);
    context.preparedMarks["tags"] = tagListHtml(tags);

    // Each page under its file name; the pages of tags that are gone list nothing.
    std::map<std::string, std::pair<std::string, const std::vector<TagEntry>*>> pages;
    for (const auto& [tag, entries] : tags)
        pages[tagFileName(tag)] = {tag, &entries};
    std::error_code error;
    // The error_code overload turns a missing or unreadable output folder into "no old pages"
    // instead of an exception.
    if (std::filesystem::is_directory(context.output, error)) {
        for (const std::string& name :
             regularFileNames(context.output, context.settings.output.string(),
                              [](std::string_view name) { return tagOfFileName(name).has_value(); }))
            if (!pages.contains(name))
                pages[name] = {*tagOfFileName(name), nullptr};
    }
    static const std::vector<TagEntry> none;
    // Empty year and month give no page month, so "prev" and "next" render empty on tag pages.
    const TemplateMarks marks(context, "", "");
    // Both callbacks read preparedMarks only when a mark is copied, so one pair serves every page
    // with the "tag" value set in the loop.
    const MarkText header = marks.forTemplate(std::string(kTagHeader));
    const MarkText footer = marks.forTemplate(std::string(kTagFooter));
    for (const auto& [name, tag] : pages) {
        context.eventPoint();
        // This must be set before copyHeaderTemplate, whose header holds the "tag" mark.
        context.preparedMarks["tag"] = escaped(tag.first);
        LineWriter& page = run.pageSet().add();
        copyHeaderTemplate(context.input, context.folder, std::string(kTagHeader), page, context.output, name, &header);
        // The body is built in UTF-8 and converted to the folder's encoding before writing.
        page.write(context.text().fromUtf8(tagPageBody(tag.second ? *tag.second : none)));
        page.write(page::kCrlf);
        copyTemplate(context.input, context.folder, std::string(kTagFooter), page, &footer);
        page.close();
    }
    // Once removed, the "tag" mark renders empty on pages written later.
    context.preparedMarks.erase("tag");
}
