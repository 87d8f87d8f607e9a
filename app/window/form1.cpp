/*
 * The main window. It holds the chosen folder and drives generation, the new month and the full
 * rebuild through run_, reporting into a status log, scratch areas, a publish view and a preview.
 * Actions that start work or change the folder first check whether a run or a publish is going on.
 * restartIn is where the folder, run state, encoding, scratch texts and page paths are set afresh.
 * Runs pass through runAsAction, whose outcome may close the window or queue another run. The save
 * watcher starts runs after saves, and desktop actions go through hooks_; a missing hook counts as
 * a refusal.
 */
#include "form1.h"

#include "desktop_open.h"
#include "diary_check.h"
#include "diary_warnings.h"
#include "failure_text.h"
#include "folder_agreement.h"
#include "message_text.h"
#include "new_folder.h"
#include "new_month.h"
#include "page_lines.h"
#include "page_time.h"
#include "rebuild_all.h"
#include "start_up.h"
#include "version.h"
#include "window_settings.h"
#include "window_text.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// The caption, then the name of the folder the window works on.
QString titleFor(const ResolvedFolder& folder)
{
    return QString(kCaption) + " — " + QString::fromStdString(folder.name);
}

}  // namespace

// Delegates to the other constructor so that the controls exist first; the folder is only recorded
// here, and Form_Load then starts in it.
Form1::Form1(const std::filesystem::path& folder, QWidget* parent) : Form1(parent)
{
    folder_ = resolved(folder);
    setWindowTitle(titleFor(folder_));
}

// run_ gets four callbacks: a log line, showing the scratch texts, taking the edits back, and a
// failure. The two scratch callbacks dereference state_.encoding, which restartIn sets.
Form1::Form1(QWidget* parent)
    : QWidget(parent),
      hooks_(desktopHooks()),
      run_({[this](std::string_view message) { appendStatus(message); },
            [this](const ScratchTexts& scratch) { scratchAreas_->show(scratch, *state_.encoding); },
            [this](ScratchTexts& scratch) { scratchAreas_->takeEdits(scratch, *state_.encoding); },
            [this](const QString& message, bool afterSave) { runFailed(message, afterSave); }})
{
    setObjectName("Form1");
    setWindowTitle(kCaption);
    createControls();
    // These wrap widgets that createControls made, so they must come after it.
    statusLog_ = std::make_unique<StatusLog>(Text1);
    scratchAreas_ = std::make_unique<ScratchAreas>(Text4, Text3);
    // The publish view asks for a run through a zero timer, so the run starts from the event loop
    // after the current handler returns instead of inside it.
    publish_ = std::make_unique<PublishView>(
        *statusLog_, [this](std::string_view message) { appendStatus(message); },
        [this] { QTimer::singleShot(0, this, &Form1::re_mirelta_Click); });
    connect(re_mirelta, &QAbstractButton::clicked, this, &Form1::re_mirelta_Click);
    connect(end, &QAbstractButton::clicked, this, &Form1::end_Click);
    createActions();
    setAcceptDrops(true);
    Text1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Text1, &QWidget::customContextMenuRequested, this, &Form1::showStatusLogMenu);
    connect(&saveWatcher_, &SaveWatcher::saved, this, [this] {
        // The save is recorded before the check, so a run already going on can end with RunAgain
        // in runAsAction.
        run_.saved();
        if (!run_.isRunning())
            re_mirelta_Click();  // else the run going on finishes first, and the next follows it
    });
    connect(&saveWatcher_, &SaveWatcher::folderGone, this, &Form1::folderGone);
}

Form1::~Form1() = default;  // the publish view stops a command still running, first

bool Form1::offerNewDiary(const std::filesystem::path& folder)
{
    // Returns true only when the hook agrees and a new diary was written.
    if (!hooks_.offerNewDiary || !hooks_.offerNewDiary(this, shownPath(folder)))
        return false;
    if (writeNewFolder(folder, pageTime()) != 0) {
        showNotice(
            windowText("Window", "Could not write a new diary in the folder %1 (the reason is on standard error).")
                .arg(shownPath(folder)));
        return false;
    }
    return true;
}

void Form1::dragEnterEvent(QDragEnterEvent* event)
{
    // A drop is accepted only while no run is going; dropEvent checks again, because a run may
    // have started in between.
    if (!run_.isRunning() && droppedFolder(event->mimeData()))
        event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent* event)
{
    const std::optional<std::filesystem::path> folder = droppedFolder(event->mimeData());
    if (!folder || run_.isRunning())
        return;
    event->acceptProposedAction();
    openFolder(*folder);
}

std::optional<QString> Form1::Form_Load()
{
    return setFolder(folder_.path);
}

std::optional<QString> Form1::setFolder(const std::filesystem::path& folder)
{
    return restartIn(folder, false);
}

// Nothing in the window changes until startUp has succeeded, so a folder that fails to start
// leaves the old folder and its state in place. Rebuild on save is switched off during the change
// and restored afterwards, so that the watcher starts again on the new folder.
std::optional<QString> Form1::restartIn(const std::filesystem::path& folder, bool keepLog)
{
    if (run_.isRunning())
        return windowText("Window", "The folder cannot change during a run");
    if (isPublishing())
        return windowText("Window", "The folder cannot change until the publish command ends");
    FolderStart start;
    try {
        start = startUp(folder);
    } catch (const std::exception& error) {
        return QString::fromStdString(failureText(error));
    }
    const bool rebuild = rebuildsOnSave();
    setRebuildOnSave(false);
    // The absolute paths are compared before folder_ is overwritten.
    if (resolved(folder).absolute != folder_.absolute)
        preview_.forget();  // it serves the old folder's pages
    folder_ = resolved(folder);
    state_ = RunState{};
    state_.encoding = start.encoding;  // the scratch areas show and take text in it
    scratch_.clear();
    scratchAreas_->show(scratch_, *state_.encoding);
    publish_->forgetRunAfter();
    // keepLog is true when called from newMonth_Click, so the lines about the new month stay in
    // the log.
    if (!keepLog)
        statusLog_->clear();
    pagesFolder_ = start.output;
    monthPage_ = start.monthPagePath();
    appendStatus(start.message);
    setWindowTitle(titleFor(folder_));
    setRebuildOnSave(rebuild);
    return std::nullopt;
}

QString Form1::statusLog() const
{
    return statusLog_->text();
}

void Form1::appendStatus(std::string_view message)
{
    statusLog_->append(QString::fromUtf8(message.data(), qsizetype(message.size())));
}

RunOptions Form1::gatedOptions()
{
    RunOptions options = runOptions_;
    // The gate points at the member gate_, so the pointer lives as long as the window.
    options.gate = &gate_;
    return options;
}

// Asked from inside a run, which holds the folder and has read the settings it will act on.
bool Form1::askAgreement(const ReachingSettings& reaching)
{
    const QString question =
        windowText("Window", "Folder: %1\n\n%2")
            .arg(QString::fromStdString(folder_.shown), QString::fromStdString(agreementQuestion(reaching)));
    // A missing hook means no agreement.
    return run_.ask([&] { return hooks_.askAgreement && hooks_.askAgreement(this, question); });
}

void Form1::re_mirelta_Click()
{
    if (run_.isRunning())
        return;  // a press during a run is ignored
    if (isPublishing()) {
        publish_->runAfterIt();  // the command may still read the pages: the run follows it
        return;
    }
    // takeSave tells whether this run follows a save; runAsAction passes this on to run_, and
    // runFailed receives the same flag.
    const bool afterSave = run_.takeSave();
    runAsAction(
        [this] {
            // Order: the scratch texts, the warnings, then the page paths and the preview, and
            // only then the publish command with the result.
            const RunResult result = runGeneration(folder_.path, state_, run_, scratch_, gatedOptions());
            scratchAreas_->show(scratch_, *state_.encoding);
            showWarnings(result.warnings);
            afterGoodRun(result);
            publish_->start(result);
        },
        afterSave);
}

// The diary check from the window: its problems as "注意:" lines of the log, then a count.
void Form1::checkDiaryNow()
{
    CollectingReporter collected;
    try {
        // A throwing check is shown as a failure, and then no problem lines and no count are
        // written.
        checkDiary(folder_.path, collected);
    } catch (const std::exception& error) {
        showFailure(QString::fromStdString(failureText(error)));
        return;
    }
    showWarnings(collected.problems);
    appendStatus(checkCountLine(collected.problems));
}

void Form1::showWarnings(const std::vector<DiaryProblem>& warnings)
{
    for (const std::string& line : warningLines(warnings))
        appendStatus(line);
}

void Form1::showBox(const char* name, QMessageBox::Icon icon, const QString& title, const QString& text)
{
    // The names "failure", "notice" and "about" each replace an open box of the same name.
    if (auto* old = findChild<QMessageBox*>(name, Qt::FindDirectChildrenOnly))
        old->close();  // one box of a kind at a time, also when runs follow saves
    auto* box = new QMessageBox(icon, title, text, QMessageBox::Ok, this);
    box->setObjectName(name);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();  // window-modal, without a nested event loop: a run may go on behind it
}

void Form1::showFailure(const QString& message)
{
    appendStatus(message.toStdString());
    showBox("failure", QMessageBox::Warning, windowTitle(), message);
}

void Form1::showNotice(const QString& message)
{
    showBox("notice", QMessageBox::Information, windowTitle(), message);
}

void Form1::chooseAnotherFolder()
{
    if (run_.isRunning() || !hooks_.chooseFolder)
        return;
    if (const std::optional<std::filesystem::path> folder = hooks_.chooseFolder(this))
        openFolder(*folder);
}

void Form1::openFolder(const std::filesystem::path& folder)
{
    if (run_.isRunning())
        return;
    std::error_code error;
    // A folder without a diary needs the offer of a new diary, and a refusal stops here. A path
    // that is not a folder goes straight to setFolder, which reports its own failure.
    if (std::filesystem::is_directory(folder, error) && !holdsDiary(folder) && !offerNewDiary(folder))
        return;
    if (const std::optional<QString> failure = setFolder(folder)) {
        showNotice(windowText("Window", "Cannot start in the folder %1; the folder stays as it was.\n\n%2")
                       .arg(shownPath(folder), *failure));
        return;
    }
    // The folder is remembered only after it started.
    rememberFolder(folder_);
}

void Form1::openInFolder(const std::filesystem::path& path)
{
    if (const std::optional<QString> notice = openOnDesktop(hooks_, path))
        showNotice(*notice);
}

void Form1::openDiaryInEditor()
{
    if (const std::optional<QString> notice = openInTextEditor(hooks_, folder_.absolute / page::kDiarySource))
        showNotice(*notice);
}

void Form1::openIndexPage()
{
    openInFolder(pagesFolder_ / page::kIndexPage);
}

void Form1::openMonthPage()
{
    openInFolder(monthPage_);
}

void Form1::showAbout()
{
    showBox("about", QMessageBox::NoIcon, windowText("Menu", "About mirelta"),
            windowText("Window",
                       "%1\nWrites the month page and index.html from the diary mirelta.txt.\n\n"
                       "Home page: %2\nLicence: %3")
                .arg(kCaption, MIRELTA_HOME_PAGE, MIRELTA_LICENSE));
}

void Form1::setRebuildOnSave(bool on, int quietMs)
{
    // The quiet time is set even when watching is turned off.
    saveWatcher_.setQuietTime(quietMs);
    if (!on) {
        saveWatcher_.stop();
    } else if (!saveWatcher_.isWatching() && !folder_.path.empty()) {
        try {
            saveWatcher_.start(folder_.path);
        } catch (const std::exception& error) {
            showNotice(
                windowText("Window", "Cannot watch for saves: %1").arg(QString::fromStdString(failureText(error))));
        }
    }
    // This keeps setChecked from emitting the action's signals.
    const QSignalBlocker quietly(rebuildAction_);
    rebuildAction_->setChecked(rebuildsOnSave());
}

void Form1::folderGone()
{
    setRebuildOnSave(false);
    showNotice(windowText("Window", "The folder is gone: %1\nSaves no longer write the pages again.")
                   .arg(QString::fromStdString(folder_.shown)));
}

void Form1::end_Click()
{
    // endAtNextPoint returns true only when a run was going; the window then stays open.
    if (run_.endAtNextPoint())
        return;  // the run ends at its next event point, keeping the old pages
    if (close())
        QCoreApplication::quit();
}

void Form1::closeEvent(QCloseEvent* event)
{
    if (run_.endAtNextPoint()) {
        event->ignore();  // the window closes when the run has ended
        return;
    }
    // While a publish command runs, the window closes only if the hook agrees to stop it; a
    // missing hook keeps the window open.
    if (isPublishing()) {
        if (!hooks_.askStopPublish || !hooks_.askStopPublish(this, publish_->command())) {
            event->ignore();
            return;
        }
        publish_->stop();
    }
    // The preview is stopped on every close that is accepted.
    preview_.stop();
    event->accept();
}

void Form1::preview_Click()
{
    if (busy())
        return;
    if (!preview_.isRunning()) {
        // The preview serves the output folder of a run whose gate admitted it: the last good
        // run's, or the one of a run made now.
        if (preview_.lastOutput().empty())
            re_mirelta_Click();
        if (preview_.lastOutput().empty() || preview_.isRunning())
            return;  // the run failed (and said so), or was ended
        if (const std::optional<QString> failure = preview_.start(folder_.absolute)) {
            showFailure(*failure);
            return;
        }
        appendStatus(std::string(page::kNotePrefix) +
                     windowText("Window", "preview: %1").arg(preview_.address()).toStdString());
    }
    // The browser opens on each press, whether the preview has just started or was already
    // serving.
    if (!hooks_.openUrl || !hooks_.openUrl(QUrl(preview_.address())))
        showNotice(
            windowText("Window", "Could not open the browser; open this address by hand: %1").arg(preview_.address()));
}

void Form1::afterGoodRun(const RunResult& result)
{
    pagesFolder_ = result.output;
    // An empty month page in the result keeps the one already known.
    if (!result.monthPage.empty())
        monthPage_ = result.monthPage;
    if (const std::optional<QString> failure = preview_.rebuilt(result, folder_.absolute))
        showFailure(*failure);
}

void Form1::runAsAction(const std::function<void()>& body, bool afterSave)
{
    // run_.run returns what to do once the body has ended.
    switch (run_.run(body, afterSave)) {
        case WindowRun::After::Close:  // asked for during the run
            close();
            QCoreApplication::quit();
            break;
        case WindowRun::After::RunAgain:  // a save during the run
            // The zero timer lets the next run start from the event loop, after this run's call
            // has returned.
            QTimer::singleShot(0, this, &Form1::re_mirelta_Click);
            break;
        case WindowRun::After::Nothing:
            break;
    }
}

void Form1::runFailed(const QString& message, bool afterSave)
{
    // The scratch areas are shown again so they match scratch_ after the failure.
    scratchAreas_->show(scratch_, *state_.encoding);
    showFailure(message);
    preview_.failed(message);
    if (afterSave && hooks_.notify)  // the person is in their editor, not looking at the window
        hooks_.notify(windowText("Window", "mirelta: writing the pages after a save failed"),
                      message.section('\n', 0, 0));
}

void Form1::newMonth_Click()
{
    if (busy())
        return;
    if (!hooks_.confirmNewMonth || !hooks_.confirmNewMonth(this, shownPath(folder_.path / page::kDiarySource)))
        return;
    // started becomes true only at the end of a good body; a MonthRefused is logged and shown as a
    // notice, and started then stays false.
    bool started = false;
    runAsAction([this, &started] {
        RunOptions options = gatedOptions();
        // With publish off, the pages of the month that ended are not published by this run.
        options.publish = false;  // the finished month's pages stay here; the next run publishes
        try {
            const NewMonthResult result = startNewMonth(folder_.path, state_, run_, scratch_, options);
            scratchAreas_->show(scratch_, *state_.encoding);
            showWarnings(result.run.warnings);
            appendStatus(filled(result.archiveKept ? translate("Window", "New month: %1 stays as it was")
                                                   : translate("Window", "New month: kept the diary as %1"),
                                {result.archive}));
            if (result.movedDays > 0)
                appendStatus(filled(translate("Window", "New month: moved %1 days of later months to the new diary"),
                                    {std::to_string(result.movedDays)}));
            afterGoodRun(result.run);
            started = true;
        } catch (const MonthRefused& refused) {
            appendStatus(std::string("注意: ") + refused.what());
            showNotice(QString::fromUtf8(refused.what()));
        }
    });
    if (!started)
        return;
    // The title, the month and the encoding follow the new diary.
    if (const std::optional<QString> failure = restartIn(folder_.path, true))
        showFailure(*failure);
}

void Form1::rebuildAll_Click()
{
    if (busy())
        return;
    runAsAction([this] {
        const RebuildResult result = rebuildAll(folder_.path, state_, run_, scratch_, gatedOptions());
        scratchAreas_->show(scratch_, *state_.encoding);
        // The rebuild's own warnings carry the diary they came from, so they are formatted with
        // that name before the run's warnings.
        for (const auto& [diary, problem] : result.warnings)
            appendStatus("注意: " + formatProblem(problem, diary));
        showWarnings(result.run.warnings);
        afterGoodRun(result.run);
        publish_->start(result.run);
    });
}
