#include "generation_run.h"

#include "copy_files.h"
#include "diary_check.h"
#include "feed_writer.h"
#include "file_error.h"
#include "folder_lock.h"
#include "index_page_writer.h"
#include "line_writer.h"
#include "message_text.h"
#include "month_page_writer.h"
#include "page_lines.h"
#include "page_set.h"
#include "page_time.h"
#include "page_trailer.h"
#include "run_context.h"
#include "run_gate.h"
#include "run_setup.h"
#include "site_pages.h"
#include "start_up.h"
#include "status_messages.h"

#include <iterator>
#include <optional>
#include <system_error>

namespace {

// The feed's time: the run's clock, or in the html5 form the time of its newest input, so that a
// feed made again from the same diary keeps its bytes.
std::time_t feedTime(const RunContext& context)
{
    return context.settings.pages.form == PageForm::Html5 ? newestInputTime(context, {}) : pageTime();
}

// The files a run only reads, which no page may replace: the diary, the templates, the
// settings and the kept month diaries (archive/YYYYMM.txt).
void addReadOnlyInputs(PageSet& pages, const std::filesystem::path& folder)
{
    for (const std::string_view name : page::kInputFiles)
        pages.addReadOnly(folder / name);
    pages.addReadOnly(folder / kSettingsFileName);
    for (const std::string& name : page::keptMonthDiaries(folder))
        pages.addReadOnly(folder / "archive" / name);
}

}  // namespace

// What a run holds while it lives: the folder's lock first, so that the settings are read
// under it, and the output folder's lock and the page set once the first diary is read.
struct FolderRun::Held {
    Held(const std::filesystem::path& folder, RunState& state, RunHost& host, ScratchTexts& scratch,
         const RunOptions& runOptions)
        : context(folder, state, host, scratch),
          options(runOptions),
          // Runs in one folder take turns; an ended run stops waiting at its event point.
          lock(
              folder, folder.string(), options.waitForFolder ? FolderLock::Mode::Wait : FolderLock::Mode::NoWait,
              [this] {
                  context.status(std::string(page::kNotePrefix) +
                                 MIRELTA_TR("Run", "another run is using this folder; waiting for it to end"));
              },
              [this] { context.eventPoint(); })
    {
    }

    // The output folder and the page set, made when the first diary has been read, so that a
    // diary that cannot be read leaves no output folder behind.
    void openPages()
    {
        if (pages)
            return;
        makeOutputFolder(context);
        // The output folder takes turns too, when the pages go elsewhere: two folders may share it.
        std::error_code error;
        if (!std::filesystem::equivalent(context.output, context.folder, error))
            outputLock.emplace(
                lock, context.output, context.output.string(),
                options.waitForFolder ? FolderLock::Mode::Wait : FolderLock::Mode::NoWait,
                [this] {
                    context.status(std::string(page::kNotePrefix) +
                                   MIRELTA_TR("Run", "another run is using the output folder; waiting for it to end"));
                },
                [this] { context.eventPoint(); });
        pages.emplace(context.output);
        addReadOnlyInputs(*pages, context.folder);
        // The html5 form dates its pages by their inputs, so an unchanged page has unchanged bytes.
        pages->keepUnchanged(context.settings.pages.form == PageForm::Html5);
    }

    RunContext context;
    RunOptions options;
    ReachingSettings reaching;      // what the settings reach outside, as the gate judged it
    FailingReporter setupProblems;  // what reading the settings warns about (declared charsets)
    FolderLock lock;
    std::optional<FolderLock> outputLock;
    std::optional<PageSet> pages;
    std::filesystem::path newestMonthPage;  // the month page the index is made with
};

FolderRun::FolderRun(const std::filesystem::path& folder, RunState& state, RunHost& host, ScratchTexts& scratch,
                     const RunOptions& options)
    : held_(std::make_unique<Held>(folder, state, host, scratch, options))
{
    state = RunState{};
    scratch.clear();
    RunContext& context = held_->context;
    ProblemReporter* before = context.problems;
    context.problems = &held_->setupProblems;
    applyFolderSettings(context);
    context.problems = before;
    // The settings just read are the ones judged and the ones acted on: the output folder, the
    // copies into it and the publish command all come from `context.settings` from here on.
    const std::string publish = options.publish ? context.settings.publish : std::string();
    // Pages in the folder itself and no command reach nowhere; the folder's path is not even
    // resolved then, which a folder below one the user may not search could not be.
    if (!publish.empty() || context.settings.output != ".")
        held_->reaching = reachingSettings(folder, publish, context.output);
    if (held_->reaching.any()) {
        AgreementFileGate byAgreements(folder.native());
        (options.gate != nullptr ? *options.gate : static_cast<RunGate&>(byAgreements)).admit(held_->reaching);
    }
}

FolderRun::~FolderRun() = default;

RunContext& FolderRun::context()
{
    return held_->context;
}

std::vector<DiaryProblem> FolderRun::addDiary(const std::filesystem::path& diary, bool indexAndFeed)
{
    RunContext& context = held_->context;
    FailingReporter problems(false, held_->options.everyProblem);
    // The reporter lives only as long as this diary's reading.
    struct Restore {
        RunContext& context;
        ProblemReporter* before;
        ~Restore() { context.problems = before; }
    } restore{context, context.problems};
    context.problems = &problems;
    context.diaryFile = diary;
    context.state.lastDate = DiaryDate{};
    readYearMonth(context);
    if (context.settings.strict)
        failOnDiaryErrors(context, held_->options.everyProblem);
    held_->openPages();
    PageSet& pages = *held_->pages;
    LineWriter& monthPage = pages.add();
    try {
        MonthPageWriter(context, monthPage).write();
    } catch (const FileError&) {
        problems.throwIfFailed();  // the diary's own failure, met first, is the one to tell
        throw;
    }
    problems.throwIfFailed();
    context.pendingMonthPages[context.state.monthFile] = monthPage.tempPath();
    if (indexAndFeed)
        held_->newestMonthPage = context.output / context.state.monthFile;
    if (indexAndFeed) {
        IndexPageWriter(context, monthPage.tempPath(), pages.add()).write();
        if (wantsFeed(context.settings))
            writeFeedPage(pages.add(), context.output, context.settings, context.text(), context.scratch,
                          feedTime(context));
    }
    context.diary.close();
    return problems.takeKept();
}

PageSet& FolderRun::pageSet()
{
    held_->openPages();
    return *held_->pages;
}

std::vector<std::filesystem::path> FolderRun::pendingPages() const
{
    std::vector<std::filesystem::path> paths;
    if (held_->pages)
        for (std::size_t i = 0; i < held_->pages->size(); ++i)
            if (!(*held_->pages)[i].name().empty())
                paths.push_back((*held_->pages)[i].finalPath());
    return paths;
}

RunResult FolderRun::publish(std::vector<DiaryProblem> warnings)
{
    RunContext& context = held_->context;
    if (held_->pages)
        held_->pages->publish();  // all pages or none
    RunResult result;
    if (held_->pages)
        result.pages = held_->pages->publishedPaths();
    copyBesidePages(result.pages);
    context.status(status::kRunDone);
    result.warnings = held_->setupProblems.takeKept();
    result.warnings.insert(result.warnings.end(), std::make_move_iterator(warnings.begin()),
                           std::make_move_iterator(warnings.end()));
    result.folder = context.folder;
    result.output = context.output;
    result.monthPage = held_->newestMonthPage;
    result.reaching = held_->reaching;
    result.publish = held_->reaching.publish;
    return result;
}

void FolderRun::copyBesidePages(std::vector<std::filesystem::path>& pages)
{
    RunContext& context = held_->context;
    std::error_code error;
    if (context.settings.copy.empty() || std::filesystem::equivalent(context.output, context.folder, error))
        return;
    // An output folder inside a copied folder is never copied into itself.
    const CopyReport report = copyChangedFiles(context.folder, context.output, context.settings.copy, context.output);
    for (const std::string& skipped : report.skipped)
        context.status(std::string(page::kNotePrefix) + skipped);
    context.status(page::filledMessage(MIRELTA_TR("Run", "Files copied beside the pages: %1"),
                                       {std::to_string(report.copied.size())}));
    pages.insert(pages.end(), report.copied.begin(), report.copied.end());
}

RunResult runGeneration(const std::filesystem::path& folder, RunState& state, RunHost& host, ScratchTexts& scratch,
                        const RunOptions& options)
{
    FolderRun run(folder, state, host, scratch, options);
    if (run.context().settings.marks) {
        // Each day on its own month's page, and the months around a new one linked to it.
        SitePagesPlan plan;
        plan.kept = keptMonthDiariesOf(folder);
        SitePagesResult site = addSitePages(run, plan);
        std::vector<DiaryProblem> warnings = std::move(site.warnings);
        for (auto& [shown, warning] : site.keptWarnings) {
            warning.file = shown;
            warnings.push_back(std::move(warning));
        }
        RunResult result = run.publish(std::move(warnings));
        result.keptPages = std::move(site.leftAsTheyWere);
        return result;
    }
    std::vector<DiaryProblem> warnings = run.addDiary({}, true);
    return run.publish(std::move(warnings));
}
