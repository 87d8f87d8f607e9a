/*
 * Remakes every month page of the working folder from the kept month diaries in archive and from
 * mirelta.txt, all within one FolderRun. With marks on, it builds a SitePagesPlan for
 * addSitePages, with every kept month in alwaysWrite. Otherwise it feeds each archive diary to
 * addDiary, oldest first, and the run's own diary last. After the pending pages are taken, month
 * pages in the output folder that this run does not make are listed and reported as left as they
 * were.
 */
#include "rebuild_all.h"

#include "file_error.h"
#include "input_file.h"
#include "message_text.h"
#include "page_lines.h"
#include "run_context.h"
#include "site_pages.h"

#include <algorithm>
#include <regex>
#include <set>
#include <system_error>

namespace {

// The month pages in `output` that this run does not make.
std::vector<std::string> untouchedMonthPages(const std::filesystem::path& output,
                                             const std::vector<std::filesystem::path>& made)
{
    // The pattern matches six digits followed by "_1.html", such as 202603_1.html. index.html and
    // 202603_2.html do not match.
    static const std::regex monthPage("[0-9]{6}_1\\.html");
    std::set<std::string> madeNames;
    for (const std::filesystem::path& page : made)
        madeNames.insert(page.filename().string());
    std::vector<std::string> names;
    std::error_code error;
    // An output folder that cannot be opened, or an error partway through, ends the listing
    // quietly with the names found so far.
    for (std::filesystem::directory_iterator entry(output, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (!madeNames.contains(name) && std::regex_match(name, monthPage))
            names.push_back(name);
    }
    // Sorting makes the report order independent of the order the directory is listed in.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

RebuildResult rebuildAll(const std::filesystem::path& folder, RunState& state, RunHost& host, ScratchTexts& scratch,
                         const RunOptions& options)
{
    FolderRun run(folder, state, host, scratch, options);
    RunContext& context = run.context();
    RebuildResult result;
    // The kept diaries are the folder's own: archive/ may not lead out of it (nor, as for every
    // input, may a link among them).
    if (inputFolder(folder / "archive") == InputFolder::LeadsOut)
        throw FileError(FailureKind::AccessRefused, "archive", 0,
                        MIRELTA_TR("FileError", "a link that leads out of the folder"));
    if (context.settings.marks) {
        // Every kept month and the diary's months, each day on its own month's page.
        SitePagesPlan plan;
        plan.kept = keptMonthDiariesOf(folder);
        for (const auto& [month, kept] : plan.kept)
            plan.alwaysWrite.insert(month);
        SitePagesResult site = addSitePages(run, plan);
        result.diaries = std::move(site.diaries);
        // mirelta.txt is listed after the kept diaries, matching the order of the other branch.
        result.diaries.emplace_back(page::kDiarySource);
        result.warnings = std::move(site.keptWarnings);
        // The list is taken from the pages the run is about to publish, before publish is called.
        result.keptPages = untouchedMonthPages(context.output, run.pendingPages());
        result.run = run.publish(std::move(site.warnings));
        for (const std::string& page : result.keptPages)
            context.status(page::filledMessage(
                MIRELTA_TR("Run", "Left as it was: %1 (the diary of this month is not in archive)"), {page}));
        context.status(page::filledMessage(MIRELTA_TR("Run", "Made every month again: %1 months"),
                                           {std::to_string(site.months.size())}));
        return result;
    }
    // The diaries come oldest first. An archive folder that is missing or cannot be listed gives
    // none, and only mirelta.txt is read.
    for (const std::string& name : page::keptMonthDiaries(folder)) {
        const std::string shown = "archive/" + name;
        result.diaries.push_back(shown);
        context.status(page::filledMessage(MIRELTA_TR("Run", "Reading \"%1\""), {shown}));
        try {
            // Each warning is paired with the kept diary's shown name, so the report can tell
            // archive diaries apart from the diary itself.
            for (DiaryProblem& warning : run.addDiary(folder / "archive" / name, false))
                result.warnings.emplace_back(shown, std::move(warning));
        } catch (const FileError& failure) {
            // The run's steps name the diary they read as mirelta.txt.
            if (failure.file() == page::kDiarySource)
                throw FileError(failure.kind(), shown, failure.line(), failure.detail());
            throw;
        }
    }
    result.diaries.emplace_back(page::kDiarySource);
    context.status(page::filledMessage(MIRELTA_TR("Run", "Reading \"%1\""), {page::kDiarySource}));
    // The run's own diary is read last, after every kept month, with an empty path and true.
    std::vector<DiaryProblem> warnings = run.addDiary({}, true);
    result.keptPages = untouchedMonthPages(context.output, run.pendingPages());
    result.run = run.publish(std::move(warnings));
    for (const std::string& page : result.keptPages)
        context.status(page::filledMessage(
            MIRELTA_TR("Run", "Left as it was: %1 (the diary of this month is not in archive)"), {page}));
    context.status(page::filledMessage(MIRELTA_TR("Run", "Made every month again: %1 months"),
                                       {std::to_string(result.diaries.size())}));
    return result;
}
