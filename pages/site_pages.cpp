/*
 * Writes the month pages of a diary split at its months, and keeps the rest of the published site
 * in step with them. decideSitePages() compares the month pages the output folder holds with those
 * the run brings, finds the pages whose month marks change, and sorts them into pages made again
 * from a kept archive diary and pages left as they were. pagesLeftAsTheyWere() runs the same
 * decision without writing. addSitePages() sets up the context, starts the search index, adds the
 * kept months' pages, then the diary's months, then the index files and the sitemap. Failures are
 * rethrown naming the diary and line the user knows.
 */
#include "site_pages.h"

#include "file_error.h"
#include "folder_listing.h"
#include "generation_run.h"
#include "message_text.h"
#include "on_this_day.h"
#include "page_lines.h"
#include "run_context.h"
#include "search_pages.h"
#include "sitemap_writer.h"
#include "start_up.h"
#include "tag_pages.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

namespace {

std::string pageNameOf(PageMonth month)
{
    // For example {2026, 12} gives "202612_1.html".
    char name[16];
    std::snprintf(name, sizeof name, "%04d%02d_1.html", month.year, month.month);
    return name;
}

// The month pages the output folder holds now (none when it is not made yet).
std::set<PageMonth> publishedMonths(const RunContext& context)
{
    std::set<PageMonth> months;
    std::error_code error;
    // The error_code form turns a missing output folder into an empty set rather than an
    // exception.
    if (!std::filesystem::is_directory(context.output, error))
        return months;
    for (const std::string& name :
         regularFileNames(context.output, context.settings.output.string(),
                          [](std::string_view name) { return monthOfPageName(name).has_value(); }))
        months.insert(*monthOfPageName(name));
    return months;
}

// The month pages whose marks change when `added` join `before`: all of them when the month
// templates hold the month list, else the nearest ones before and after each added month.
std::set<PageMonth> changedByNewMonths(RunContext& context, const std::set<PageMonth>& after,
                                       const std::set<PageMonth>& added)
{
    if (added.empty())
        return {};
    bool listsMonths = false;
    bool linksAround = false;
    // A mark in either template counts: "months" redraws every page, while "prev" or "next" redraw
    // only the neighbours.
    for (const std::string_view name : {page::kMonthHeader, page::kMonthFooter}) {
        const std::set<std::string> used = marksUsedBy(context, name);
        listsMonths = listsMonths || used.contains("months");
        linksAround = linksAround || used.contains("prev") || used.contains("next");
    }
    if (listsMonths)
        return after;
    std::set<PageMonth> changed;
    if (!linksAround)
        return changed;
    // Each added month is in after, since added is taken from it, so at is valid. For example,
    // after {202601, 202603, 202605} with 202603 added gives {202601, 202605}.
    for (const PageMonth& month : added) {
        const auto at = after.find(month);
        if (at != after.begin())
            changed.insert(*std::prev(at));
        if (std::next(at) != after.end())
            changed.insert(*std::next(at));
    }
    return changed;
}

// Errors and warnings of a part name the diary's own lines.
FileError inLinesOf(const FileError& error, const std::string& file, const std::function<long(long)>& lineOf)
{
    // Only failures that name the diary source are renamed to file and moved to the user's line;
    // any other failure passes unchanged.
    if (error.file() != page::kDiarySource)
        return error;
    const long line = error.line() > 0 && lineOf ? lineOf(error.line()) : error.line();
    return FileError(error.kind(), file, line, error.detail());
}

// Throws the failure of one diary read for the run with the file and lines the user knows; a
// DiaryFailure keeps its problems, placed the same way.
[[noreturn]] void throwInLinesOf(const FileError& failure, const std::string& file,
                                 const std::function<long(long)>& lineOf)
{
    // A DiaryFailure keeps its problems, whose lines and empty file names are placed the same way;
    // any other FileError is only renamed.
    const auto* withProblems = dynamic_cast<const DiaryFailure*>(&failure);
    if (withProblems == nullptr)
        throw inLinesOf(failure, file, lineOf);
    std::vector<DiaryProblem> problems = withProblems->problems;
    for (DiaryProblem& problem : problems) {
        if (problem.line > 0 && lineOf)
            problem.line = lineOf(problem.line);
        if (problem.file.empty() && file != page::kDiarySource)
            problem.file = file;
    }
    throw DiaryFailure(inLinesOf(failure, file, lineOf), std::move(problems));
}

}  // namespace

std::map<PageMonth, KeptMonthDiary> keptMonthDiariesOf(const std::filesystem::path& folder)
{
    std::map<PageMonth, KeptMonthDiary> kept;
    // A name's first four characters are taken as the year and the next two as the month; a name
    // that diaryMonthOf() refuses is skipped.
    for (const std::string& name : page::keptMonthDiaries(folder))
        if (const auto month = diaryMonthOf(std::string_view(name).substr(0, 4), std::string_view(name).substr(4, 2)))
            kept[*month] = KeptMonthDiary{folder / "archive" / name, "archive/" + name, {}};
    return kept;
}

SitePagesDecision decideSitePages(RunContext& context, const SitePagesPlan& plan, const std::set<PageMonth>& written)
{
    SitePagesDecision decision;
    // Months the plan always writes but the diary does not touch come from their kept diaries.
    for (const PageMonth& month : plan.alwaysWrite)
        if (!written.contains(month) && plan.kept.contains(month))
            decision.fromKept.insert(month);

    // With before {202601, 202603} and written {202604}, after is {202601, 202603, 202604} and
    // added is {202604}. With prev/next marks, 202603 is then made again from archive if it is
    // kept, and named as left otherwise.
    const std::set<PageMonth> before = publishedMonths(context);
    decision.after = before;
    decision.after.insert(written.begin(), written.end());
    decision.after.insert(decision.fromKept.begin(), decision.fromKept.end());
    std::set<PageMonth> added;
    std::set_difference(decision.after.begin(), decision.after.end(), before.begin(), before.end(),
                        std::inserter(added, added.end()));
    for (const PageMonth& month : changedByNewMonths(context, decision.after, added)) {
        // Pages made in any case are not added twice.
        if (written.contains(month) || decision.fromKept.contains(month))
            continue;
        if (plan.kept.contains(month))
            decision.fromKept.insert(month);
        else
            decision.leftAsTheyWere.push_back(pageNameOf(month));
    }
    return decision;
}

std::string leftAsItWasReason()
{
    return MIRELTA_TR("Run", "the months beside it changed, but the diary of this month is not in archive");
}

std::vector<std::string> pagesLeftAsTheyWere(RunContext& context)
{
    if (!daysOnOwnMonthPages(context))
        return {};
    SitePagesPlan plan;
    plan.kept = keptMonthDiariesOf(context.folder);
    // The same decision as addSitePages() makes, with no alwaysWrite months and nothing written.
    const std::set<PageMonth> written = diaryMonthsOf(context, context.diaryPath(), std::string(page::kDiarySource),
                                                      *diaryMonthOf(context.state.year, context.state.month));
    return decideSitePages(context, plan, written).leftAsTheyWere;
}

SitePagesResult addSitePages(FolderRun& run, const SitePagesPlan& plan)
{
    RunContext& context = run.context();
    SitePagesResult result;
    // The kept diaries go into the context, and the year and month are read from plan.diary before
    // anything else, since the choice between one page and month pages rests on them.
    context.days.setKept(plan.kept);
    context.diaryFile = plan.diary;
    readYearMonth(context);
    context.diary.close();
    if (!daysOnOwnMonthPages(context)) {
        result.warnings = run.addDiary(plan.diary, true);
        return result;
    }
    const PageMonth diaryMonth = *diaryMonthOf(context.state.year, context.state.month);

    std::vector<DiaryMonthPart> parts =
        splitDiaryMonths(context, context.diaryPath(), std::string(page::kDiarySource), diaryMonth, context.output);
    // A part's line maps first to the diary's line and then to the line the plan names, when the
    // plan gives a map.
    if (plan.diaryLineOf)
        for (DiaryMonthPart& part : parts)
            part.lineOf = [inPart = part.lineOf, inDiary = plan.diaryLineOf](long line) {
                return inDiary(inPart(line));
            };
    std::set<PageMonth> written;
    for (const DiaryMonthPart& part : parts)
        written.insert(part.month);
    SitePagesDecision decision = decideSitePages(context, plan, written);
    result.leftAsTheyWere = std::move(decision.leftAsTheyWere);
    // runMonthPages lists every month page as it will be once published, oldest first since after
    // is a sorted set; the sitemap reads it later.
    context.runMonthPages.clear();
    for (const PageMonth& month : decision.after)
        context.runMonthPages.push_back(pageNameOf(month));
    if (context.settings.tags.on)
        addTagPages(run, plan.kept);
    prepareOnThisDay(context, plan.kept);
    // The index reads the diaries on its own thread while the pages are written.
    std::optional<SearchIndexBuild> search;
    // The build starts after setKept() and before any addDiary() call, so its threads read the
    // months while the pages are written.
    if (context.settings.search.on)
        search.emplace(run, plan.kept);

    // The kept months first, then the diary's months, the newest last with the index and the feed.
    for (const PageMonth& month : decision.fromKept) {
        const KeptMonthDiary& kept = plan.kept.at(month);
        result.diaries.push_back(kept.shown);
        // The kept diaries are named as they are read; not the diary itself (a month end's finished
        // month), which the command line names once, as it does for every run.
        if (kept.shown != page::kDiarySource)
            context.status(page::filledMessage(MIRELTA_TR("Run", "Reading \"%1\""), {kept.shown}));
        try {
            // A kept month's page is added with false; its warnings are moved to its own lines and
            // paired with its name.
            for (DiaryProblem& warning : run.addDiary(kept.path, false)) {
                if (warning.line > 0 && kept.lineOf)
                    warning.line = kept.lineOf(warning.line);
                result.keptWarnings.emplace_back(kept.shown, std::move(warning));
            }
        } catch (const FileError& failure) {
            throwInLinesOf(failure, kept.shown, kept.lineOf);
        }
        result.months.push_back(pageNameOf(month));
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const DiaryMonthPart& part = parts[i];
        try {
            // Only the last part, the diary's newest month, is added with true.
            for (DiaryProblem& warning : run.addDiary(part.path, i + 1 == parts.size())) {
                if (warning.line > 0)
                    warning.line = part.lineOf(warning.line);
                result.warnings.push_back(std::move(warning));
            }
        } catch (const FileError& failure) {
            throwInLinesOf(failure, std::string(page::kDiarySource), part.lineOf);
        }
        result.months.push_back(pageNameOf(part.month));
    }
    // Set to plan.diary again before the index is added and the sitemap reads the diary.
    context.diaryFile = plan.diary;
    // Waits for the index built beside the pages and adds its files to the run.
    if (search)
        search->addTo(run);
    if (!context.settings.site.url.empty())
        addSitemapPage(run, plan.kept);
    // Each page that kept its old marks is named in the status, with the reason the check also
    // gives.
    for (const std::string& name : result.leftAsTheyWere)
        context.status(page::filledMessage(MIRELTA_TR("Run", "Left as it was: %1 (%2)"), {name, leftAsItWasReason()}));
    return result;
}
