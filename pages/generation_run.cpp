#include "generation_run.h"

#include "feed_writer.h"
#include "file_error.h"
#include "index_page_writer.h"
#include "line_writer.h"
#include "month_page_writer.h"
#include "page_time.h"
#include "run_context.h"
#include "start_up.h"
#include "status_messages.h"

#include <system_error>

namespace {

// A folder standing where a page goes would fail its rename; find that out before either page
// is published, so that the run publishes both pages or neither.
void checkPublishable(const LineWriter& page)
{
    std::error_code error;
    const auto target = std::filesystem::symlink_status(page.finalPath(), error);
    if (std::filesystem::is_directory(target))
        throw FileError(FailureKind::NotAFile, page.name(), 0, "同じ名前のフォルダがあります");
}

}  // namespace

RunResult runGeneration(const std::filesystem::path& folder, RunState& state, RunHost& host, ScratchTexts& scratch)
{
    RunContext context(folder, state, host, scratch);
    context.settings = loadFolderSettings(folder);
    context.output = context.settings.outputFolder(folder);
    state = RunState{};
    scratch.clear();
    readYearMonth(context);

    LineWriter monthPage;
    LineWriter indexPage;
    MonthPageWriter(context, monthPage).write();
    IndexPageWriter(context, monthPage.tempPath(), indexPage).write();
    LineWriter feedPage;
    const bool withFeed = wantsFeed(context.settings);
    if (withFeed)
        writeFeedPage(context, feedPage, pageTime());
    // All pages reach the disk before any replaces an old one.
    monthPage.sync();
    indexPage.sync();
    if (withFeed)
        feedPage.sync();
    checkPublishable(monthPage);
    checkPublishable(indexPage);
    if (withFeed)
        checkPublishable(feedPage);
    monthPage.publish();
    indexPage.publish();
    if (withFeed)
        feedPage.publish();
    syncFolder(folder);
    if (withFeed && context.output != folder)
        syncFolder(context.output);
    context.status(status::kRunDone);
    RunResult result;
    result.pages = {monthPage.finalPath(), indexPage.finalPath()};
    if (withFeed)
        result.pages.push_back(feedPage.finalPath());
    result.folder = folder;
    result.publish = context.settings.publish;
    return result;
}
