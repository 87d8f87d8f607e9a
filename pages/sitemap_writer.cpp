/*
 * Writes sitemap.xml for a run with a site address: one <url> per page, the index first and then
 * the month pages newest first, each with a last change time. addSitemapPage() works out which
 * months come from the diary, takes each page's time from the diary, its kept diary or the page
 * itself, and passes the list to writeSitemap(). writeSitemap() formats the lines into a new page
 * of the run's page set.
 */
#include "sitemap_writer.h"

#include "feed_writer.h"
#include "generation_run.h"
#include "line_writer.h"
#include "page_lines.h"
#include "page_set.h"
#include "run_context.h"
#include "search_index.h"
#include "search_pages.h"

#include <sys/stat.h>
#include <cstdio>
#include <set>

namespace {

// The change time of `path`, or 0 when it cannot be read.
std::time_t changeTimeOf(const std::filesystem::path& path)
{
    struct stat status {};
    // A file that cannot be read gives 0, which w3cTime() writes as 1970-01-01T00:00:00Z.
    return ::stat(path.c_str(), &status) == 0 ? status.st_mtime : 0;
}

// The W3C datetime of `when` in UTC, such as "2026-12-08T09:30:00Z".
std::string w3cTime(std::time_t when)
{
    std::tm parts{};
    // The reentrant gmtime_r, which fills parts in UTC.
    gmtime_r(&when, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// `url` with its bytes outside ASCII percent-encoded, as the protocol asks of addresses.
std::string asciiUrl(std::string_view url)
{
    std::string out;
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
            continue;
        }
        char escaped[4];
        // Byte 0xE6 becomes "%E6"; its three characters and the NUL fill escaped.
        std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
        out += escaped;
    }
    return out;
}

}  // namespace

void writeSitemap(LineSink& out, std::string_view url, const std::vector<SitemapEntry>& entries)
{
    out.writeLine("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    out.writeLine("<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">");
    for (const SitemapEntry& entry : entries) {
        std::string line = "<url><loc>";
        feed::appendXmlText(line, asciiUrl(feed::joinUrl(url, entry.page)));
        line += "</loc><lastmod>" + w3cTime(entry.lastChange) + "</lastmod></url>";
        out.writeLine(line);
    }
    out.writeLine("</urlset>");
}

void addSitemapPage(FolderRun& run, const std::map<PageMonth, KeptMonthDiary>& kept)
{
    RunContext& context = run.context();
    const std::time_t diaryChanged = changeTimeOf(context.diaryPath());
    std::set<PageMonth> diaryMonths;
    // A month counts as the diary's when one of its days falls in it, or when it is the month of
    // the diary's year and month.
    for (const SearchDay& day :
         diaryDaysOf(diaryReadingOf(context), context.diaryPath(), std::string(page::kDiarySource)))
        if (const auto month = monthOfDay(day))
            diaryMonths.insert(*month);
    if (const auto month = diaryMonthOf(context.state.year, context.state.month))
        diaryMonths.insert(*month);

    std::vector<SitemapEntry> entries{{"index.html", diaryChanged}};
    // runMonthPages is filled from a sorted set in addSitePages(), so walking it backwards lists
    // the newest month first.
    for (auto name = context.runMonthPages.rbegin(); name != context.runMonthPages.rend(); ++name) {
        const std::optional<PageMonth> month = monthOfPageName(*name);
        std::time_t changed = changeTimeOf(context.output / *name);
        // The diary's months take the diary's time, then kept months take their archive file's
        // time; any other page keeps its time in the output folder, or 0.
        if (month && diaryMonths.contains(*month))
            changed = diaryChanged;
        else if (month && kept.contains(*month))
            changed = changeTimeOf(kept.at(*month).path);
        entries.push_back({*name, changed});
    }
    LineWriter& page = run.pageSet().add();
    page.open(context.output, "sitemap.xml");
    writeSitemap(page, context.settings.site.url, entries);
    page.close();
}
