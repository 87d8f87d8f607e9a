#pragma once
// The tag pages of a run with `[tags] on = true` (folders with marks): a page for each tag
// (tag_name.h) listing its paragraphs, newest day first (a day's paragraphs in their order),
// each with its date linked to the paragraph's anchor and its first line. The pages are framed
// by header_tag.txt and footer_tag.txt, where the mark "tag" is the page's tag. The mark "tags"
// lists every tag with its number of paragraphs, most first. A tag page the output folder holds
// whose tag is no longer written is made again listing nothing, so that no link is left dead.

#include "site_pages.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

class FolderRun;
struct RunContext;

inline constexpr std::string_view kTagHeader = "header_tag.txt";
inline constexpr std::string_view kTagFooter = "footer_tag.txt";

// One tagged paragraph as a tag page lists it.
struct TagEntry {
    std::string date;       // "YYYY-MM-DD"
    std::string page;       // "YYYYMM_1.html"
    std::string anchor;     // "DD-N"
    std::string firstLine;  // plain (UTF-8)
};

// The paragraphs of each tag, newest first (the order of a tag page).
using TagEntries = std::map<std::string, std::vector<TagEntry>>;

// The tags of the run's diary (each day to its own month) and of the kept month diaries of the
// months the diary has no days of, on the month pages of the run (context.runMonthPages: those
// the output folder holds and those the run writes). Throws FileError naming the diary that
// cannot be read.
TagEntries collectTags(RunContext& context, const std::map<PageMonth, KeptMonthDiary>& kept);

// The body of a tag page (UTF-8): the list of `entries`, or a line saying there are none.
std::string tagPageBody(const std::vector<TagEntry>& entries);
// The text of the mark "tags" (UTF-8): every tag linked to its page with its count; empty
// when there is no tag.
std::string tagListHtml(const TagEntries& tags);

// Collects the tags, gives the context the text of the mark "tags" and adds every tag page to
// `run`'s pages. Throws FileError naming the diary that cannot be read, the tag template that
// is missing or holds a bad mark, or the page that cannot be written.
void addTagPages(FolderRun& run, const std::map<PageMonth, KeptMonthDiary>& kept);
