#pragma once
// The main window: the status log, the generate and end buttons, and the two scratch areas in
// which the latest days are collected. It runs the start-up when given a folder and a generation
// run on each press of "edit html"; the runs themselves live in the pages library. A context menu
// and shortcuts add the folder, opening the pages and the diary, and rebuilding on save.
// Its parts: the layout (form1_layout.cpp), the run's host (WindowRun), the scratch areas
// (ScratchAreas), the preview (PreviewControl) and the publish command's output (PublishView).

#include "diary_problems.h"
#include "folder_path.h"
#include "generation_run.h"
#include "preview_control.h"
#include "publish_view.h"
#include "run_gate.h"
#include "run_state.h"
#include "save_watcher.h"
#include "scratch_areas.h"
#include "status_log.h"
#include "window_hooks.h"
#include "window_run.h"

#include <QMessageBox>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct FolderStart;
class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;

class Form1 : public QWidget {
    Q_OBJECT

public:
    explicit Form1(QWidget* parent = nullptr);
    // A window on `folder`; its start-up runs with Form_Load.
    explicit Form1(const std::filesystem::path& folder, QWidget* parent = nullptr);
    ~Form1() override;  // stops a publish command still running

    // Runs the start-up; gives back the failure's message when it failed.
    std::optional<QString> Form_Load();
    // Runs the start-up in `folder` and works there from now on, starting a fresh status log;
    // on a failure gives back its message and keeps the folder it had. Ignored during a run.
    std::optional<QString> setFolder(const std::filesystem::path& folder);
    // The preview's address, "http://127.0.0.1:PORT/"; empty while no preview runs.
    const QString& previewAddress() const { return preview_.address(); }
    // Offers to write a new diary into `folder`, which holds none, as --init does; true when
    // one was written. A failure to write is told of in a notice.
    bool offerNewDiary(const std::filesystem::path& folder);
    const std::filesystem::path& folder() const { return folder_.path; }
    const ResolvedFolder& resolvedFolder() const { return folder_; }
    // How the runs of this window run (--no-publish).
    void setRunOptions(const RunOptions& options) { runOptions_ = options; }

    // The status log as the program keeps it: each message followed by CR LF.
    QString statusLog() const;
    bool isRunning() const { return run_.isRunning(); }
    // Whether the last run's publish command still runs; a run asked for meanwhile starts after it.
    bool isPublishing() const { return publish_->isRunning(); }
    // Processes window events at every event point instead of at most every 10 ms (for tests).
    void processEventsAtEveryPoint() { run_.processEventsAtEveryPoint(); }

    WindowHooks& hooks() { return hooks_; }
    QMenu* contextMenu() const { return menu_; }
    // Runs "edit html" after each burst of saves of a read file (about `quietMs` of quiet).
    void setRebuildOnSave(bool on, int quietMs = 300);
    bool rebuildsOnSave() const { return saveWatcher_.isWatching(); }

    // Appends a status message (UTF-8) to the log; the runs' messages come here too.
    virtual void appendStatus(std::string_view message);

protected:
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private slots:
    void re_mirelta_Click();
    void end_Click();
    // Serves the output folder on 127.0.0.1 and opens it in the browser; once it runs, opens it again.
    void preview_Click();
    // After the person confirms: the finished month's pages, its diary kept, a new diary begun.
    void newMonth_Click();
    // Every kept month and the diary again with today's templates, then the publish command.
    void rebuildAll_Click();

private:
    // form1_layout.cpp: the controls where the design puts them, then the menu and its shortcuts.
    void createControls();
    void createActions();
    QAction* addMenuAction(const char* name, const QString& text, const QList<QKeySequence>& keys);
    QLabel* createLabel(const char* name, const QString& caption, const QRect& twips);
    QPlainTextEdit* createTextArea(const char* name, const QRect& twips, bool wrap);
    // The options of this window's runs, with the gate that asks the person about settings that
    // reach outside the folder before the run acts on them (askAgreement).
    RunOptions gatedOptions();
    bool askAgreement(const ReachingSettings& reaching);
    // Whether a run (with its agreement question) or the publish command keeps the window busy.
    bool busy() const { return run_.isRunning() || isPublishing(); }
    // Runs `body` as a run of the window (WindowRun::run), then closes the window or starts the
    // run a save asked for meanwhile, as the run decided.
    void runAsAction(const std::function<void()>& body, bool afterSave = false);
    void runFailed(const QString& message, bool afterSave);
    std::optional<QString> restartIn(const std::filesystem::path& folder, bool keepLog);
    // After a good run: where its pages are, for the open actions, and the preview told of its
    // end (the diary's warnings shown over the pages).
    void afterGoodRun(const RunResult& result);
    // Opens a message box named `name` over the window, closing one of that name still open.
    void showBox(const char* name, QMessageBox::Icon icon, const QString& title, const QString& text);
    void showFailure(const QString& message);
    void showNotice(const QString& message);
    void showWarnings(const std::vector<DiaryProblem>& warnings);
    void checkDiaryNow();
    void chooseAnotherFolder();
    // Works in `folder` from now on and remembers it; a folder without a diary is offered as a
    // new one first. A folder that cannot start is told of and the window stays where it was.
    void openFolder(const std::filesystem::path& folder);
    void fillRecentMenu();
    void showStatusLogMenu(const QPoint& position);
    void openInFolder(const std::filesystem::path& path);
    // In the desktop's text editor, never by the file's address (which a browser may take).
    void openDiaryInEditor();
    // Opens index.html, or the month page of the diary's newest days, where the last good run
    // wrote them (before one, where the start-up found them).
    void openIndexPage();
    void openMonthPage();
    void showAbout();
    void folderGone();

    // Where the pages are, as the folder's start-up and then each good run found them.
    std::filesystem::path pagesFolder_;
    std::filesystem::path monthPage_;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QPlainTextEdit* Text1 = nullptr;
    QPlainTextEdit* Text3 = nullptr;
    QPlainTextEdit* Text4 = nullptr;
    QPushButton* re_mirelta = nullptr;
    QPushButton* end = nullptr;
    QMenu* menu_ = nullptr;
    QAction* rebuildAction_ = nullptr;
    QMenu* recentMenu_ = nullptr;

    WindowHooks hooks_;
    ResolvedFolder folder_;
    RunOptions runOptions_;
    AskingGate gate_{[this](const ReachingSettings& reaching) { return askAgreement(reaching); }};
    RunState state_;
    ScratchTexts scratch_;
    std::unique_ptr<StatusLog> statusLog_;
    std::unique_ptr<ScratchAreas> scratchAreas_;
    WindowRun run_;
    SaveWatcher saveWatcher_;
    PreviewControl preview_;
    std::unique_ptr<PublishView> publish_;  // last, so that a command still running is waited for first
};
