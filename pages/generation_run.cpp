#include "generation_run.h"

#include "diary_check.h"
#include "feed_writer.h"
#include "file_error.h"
#include "folder_lock.h"
#include "index_page_writer.h"
#include "line_writer.h"
#include "month_page_writer.h"
#include "page_lines.h"
#include "page_set.h"
#include "page_time.h"
#include "run_context.h"
#include "run_setup.h"
#include "start_up.h"
#include "status_messages.h"

#include <optional>
#include <regex>
#include <system_error>

namespace {

// The files a run only reads, which no page may replace: the diary, the templates, the
// settings and the kept month diaries (archive/YYYYMM.txt).
void addReadOnlyInputs(PageSet& pages, const std::filesystem::path& folder)
{
    for (const std::string_view name : page::kInputFiles)
        pages.addReadOnly(folder / name);
    pages.addReadOnly(folder / kSettingsFileName);
    static const std::regex keptMonth("[0-9]{6}\\.txt");
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder / "archive", error), end; !error && entry != end;
         entry.increment(error))
        if (std::regex_match(entry->path().filename().string(), keptMonth))
            pages.addReadOnly(entry->path());
}

}  // namespace

RunResult runGeneration(const std::filesystem::path& folder, RunState& state, RunHost& host, ScratchTexts& scratch,
                        const RunOptions& options)
{
    RunContext context(folder, state, host, scratch);
    FailingReporter problems;
    context.problems = &problems;
    // Runs in one folder take turns; an ended run stops waiting at its event point.
    FolderLock lock(
        folder, folder.string(), options.waitForFolder ? FolderLock::Mode::Wait : FolderLock::Mode::NoWait,
        [&] { context.status("注意: 別の処理がこのフォルダを使っています。終わるのを待っています"); },
        [&] { context.eventPoint(); });
    state = RunState{};
    scratch.clear();
    applyFolderSettings(context);
    readYearMonth(context);
    if (context.settings.strict)
        failOnDiaryErrors(context);
    makeOutputFolder(context);
    // The output folder takes turns too, when the pages go elsewhere: two folders may share it.
    std::optional<FolderLock> outputLock;
    std::error_code error;
    if (!std::filesystem::equivalent(context.output, folder, error))
        outputLock.emplace(
            lock, context.output, context.output.string(),
            options.waitForFolder ? FolderLock::Mode::Wait : FolderLock::Mode::NoWait,
            [&] { context.status("注意: 別の処理が出力フォルダを使っています。終わるのを待っています"); },
            [&] { context.eventPoint(); });

    PageSet pages(context.output);
    addReadOnlyInputs(pages, folder);
    LineWriter& monthPage = pages.add();
    LineWriter& indexPage = pages.add();
    MonthPageWriter(context, monthPage).write();
    IndexPageWriter(context, monthPage.tempPath(), indexPage).write();
    if (wantsFeed(context.settings))
        writeFeedPage(pages.add(), context.output, context.settings, context.text(), context.scratch, pageTime());
    pages.publish();  // all pages or none
    context.status(status::kRunDone);
    RunResult result;
    result.pages = pages.publishedPaths();
    result.warnings = problems.takeKept();
    result.folder = folder;
    if (options.publish)
        result.publish = context.settings.publish;
    return result;
}
