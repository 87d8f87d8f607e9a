#include "form1.h"

#include "diary_check.h"
#include "failure_text.h"
#include "folder_agreement.h"
#include "folder_settings.h"
#include "new_folder.h"
#include "new_month.h"
#include "page_lines.h"
#include "page_time.h"
#include "preview_server.h"
#include "rebuild_all.h"
#include "start_up.h"
#include "version.h"
#include "window_settings.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include <sys/stat.h>

namespace {

const QString kGothic = QStringLiteral("ＭＳ Ｐゴシック");
const QString kMincho = QStringLiteral("ＭＳ Ｐ明朝");

// Scratch texts longer than this are shown cut short and read-only: a person cannot work
// with megabytes in a text box, and showing them would cost more than the run itself.
constexpr std::size_t kScratchShownBytes = 64 * 1024;

// Processing window events costs far more than a field; a person cannot tell 10 ms apart.
constexpr auto kEventInterval = std::chrono::milliseconds(10);
constexpr unsigned kClockEvery = 64;

// A command's output in the log: its last lines, each cut at a length a person can still read.
const QString kPublishPrefix = QStringLiteral("公開: ");
constexpr int kKeptOutputLines = 1000;
constexpr qsizetype kLongestOutputLine = 4096;

// The window's measures are in twips: 15 twips make one pixel at 96 dots per inch.
QRect twips(int left, int top, int width, int height)
{
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

QFont gothic(int points, bool bold = false, bool italic = false)
{
    QFont font(kGothic, points, bold ? QFont::Bold : QFont::Normal);
    font.setItalic(italic);  // set even when false, or the window's italic would be inherited
    return font;
}

// Shows `shown`, the first bytes of a scratch text of `total` bytes in the encoding `encoding`.
void setScratchArea(QPlainTextEdit* area, const std::string& shown, std::uint64_t total, const TextEncoding& encoding)
{
    const bool cut = total > kScratchShownBytes;
    QString text = QString::fromStdString(encoding.toUtf8(std::string_view(shown).substr(0, kScratchShownBytes)));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (cut)
        text += QStringLiteral("\n…（%1 バイト中、最初の %2 バイトを表示）").arg(total).arg(kScratchShownBytes);
    area->setPlainText(text);
    area->setReadOnly(cut);
    area->document()->setModified(false);
}

std::string typedText(const QPlainTextEdit* area, const TextEncoding& encoding)
{
    QString text = area->toPlainText();
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return encoding.fromUtf8(text.toStdString());
}

// A file address made from the path's bytes, so that any folder name opens as it is.
QUrl fileUrl(const std::filesystem::path& path)
{
    const std::string bytes = absoluteFolder(path).native();
    const QByteArray encoded = QByteArray(bytes.data(), qsizetype(bytes.size())).toPercentEncoding("/");
    return QUrl::fromEncoded("file://" + encoded);
}

// The caption, then the name of the folder the window works on.
QString titleFor(const ResolvedFolder& folder)
{
    return QString(kCaption) + " — " + QString::fromStdString(folder.name);
}

// A file of the folder, as a message names it.
QString shownPath(const std::filesystem::path& path)
{
    return QString::fromStdString(resolved(path).shown);
}

std::filesystem::path indexPage(const FolderStart& start)
{
    return start.output / page::kIndexPage;
}

std::filesystem::path monthPage(const FolderStart& start)
{
    return start.monthPagePath();
}

void installFontSubstitutions()
{
    QFont::insertSubstitutions(kGothic, {"IPAPGothic", "IPA P Gothic", "Noto Sans CJK JP"});
    QFont::insertSubstitutions(kMincho, {"IPAPMincho", "IPA P Mincho", "Noto Serif CJK JP"});
}

}  // namespace

Form1::Form1(const std::filesystem::path& folder, QWidget* parent) : Form1(parent)
{
    folder_ = resolved(folder);
    setWindowTitle(titleFor(folder_));
}

Form1::Form1(QWidget* parent) : QWidget(parent), hooks_(desktopHooks())
{
    installFontSubstitutions();
    setObjectName("Form1");
    setWindowTitle(kCaption);
    setFont(gothic(9, false, true));
    resize(522, 226);  // 7830 x 3390 twips
    createControls();
    statusLog_ = std::make_unique<StatusLog>(Text1);
    connect(re_mirelta, &QAbstractButton::clicked, this, &Form1::re_mirelta_Click);
    connect(end, &QAbstractButton::clicked, this, &Form1::end_Click);
    setTabOrder(end, re_mirelta);
    setTabOrder(re_mirelta, Text3);
    setTabOrder(Text3, Text4);
    setTabOrder(Text4, Text1);
    end->setFocus();
    createActions();
    setAcceptDrops(true);
    for (QPlainTextEdit* area : {Text1, Text3, Text4}) {
        area->setAcceptDrops(false);  // a folder dropped anywhere opens, rather than its name typed
        area->viewport()->setAcceptDrops(false);
    }
    Text1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Text1, &QWidget::customContextMenuRequested, this, &Form1::showStatusLogMenu);
    connect(&saveWatcher_, &SaveWatcher::saved, this, [this] {
        savedSinceRun_ = true;
        if (running_)
            rebuildWanted_ = true;  // the run going on finishes first
        else
            re_mirelta_Click();
    });
    connect(&saveWatcher_, &SaveWatcher::folderGone, this, &Form1::folderGone);
}

Form1::~Form1()
{
    publish_.stop();  // closing asked first; nothing is left running behind the window
}

QAction* Form1::addMenuAction(const char* name, const QString& text, const QList<QKeySequence>& keys)
{
    auto* action = new QAction(text, this);
    action->setObjectName(name);
    action->setShortcuts(keys);
    action->setShortcutVisibleInContextMenu(true);
    addAction(action);  // the shortcuts work wherever the focus is in the window
    menu_->addAction(action);
    return action;
}

void Form1::createActions()
{
    menu_ = new QMenu(this);
    menu_->setObjectName("contextMenu");
    connect(addMenuAction("chooseFolder", QStringLiteral("別のフォルダを選ぶ…"), {QKeySequence("Ctrl+O")}),
            &QAction::triggered, this, &Form1::chooseAnotherFolder);
    recentMenu_ = menu_->addMenu(QStringLiteral("最近のフォルダ"));
    recentMenu_->setObjectName("recentFoldersMenu");
    recentMenu_->menuAction()->setObjectName("recentFolders");
    connect(recentMenu_, &QMenu::aboutToShow, this, &Form1::fillRecentMenu);
    connect(addMenuAction("generate", QStringLiteral("edit html（ページを作る）"),
                          {QKeySequence("Ctrl+R"), QKeySequence(Qt::Key_F5)}),
            &QAction::triggered, this, &Form1::re_mirelta_Click, Qt::QueuedConnection);
    // The actions that run start queued: a run takes the window's events at its event points, and
    // a menu that deletes itself on closing must not be freed under the handler that it called.
    connect(addMenuAction("preview", QStringLiteral("プレビュー"), {QKeySequence("Ctrl+P")}), &QAction::triggered, this,
            &Form1::preview_Click, Qt::QueuedConnection);
    connect(addMenuAction("newMonth", QStringLiteral("新しい月を始める"), {}), &QAction::triggered, this,
            &Form1::newMonth_Click, Qt::QueuedConnection);
    connect(addMenuAction("rebuildAll", QStringLiteral("すべての月を作り直す"), {}), &QAction::triggered, this,
            &Form1::rebuildAll_Click, Qt::QueuedConnection);
    menu_->addSeparator();
    connect(addMenuAction("openIndex", QStringLiteral("index.html をブラウザで開く"), {QKeySequence("Ctrl+B")}),
            &QAction::triggered, this, [this] { openPage(indexPage); });
    connect(addMenuAction("openMonthPage", QStringLiteral("今月のページを開く"), {}), &QAction::triggered, this,
            [this] { openPage(monthPage); });
    connect(addMenuAction("openDiary", QStringLiteral("日記をエディタで開く"), {QKeySequence("Ctrl+E")}),
            &QAction::triggered, this, &Form1::openDiaryInEditor);
    connect(addMenuAction("openFolder", QStringLiteral("フォルダを開く"), {}), &QAction::triggered, this,
            [this] { openInFolder(folder_.absolute); });
    menu_->addSeparator();
    connect(
        addMenuAction("checkDiary", QStringLiteral("日記を確かめる"), {QKeySequence("Ctrl+K")}), &QAction::triggered,
        this,
        [this] {
            if (running_)
                return;
            if (hooks_.checkDiary)
                hooks_.checkDiary(this);
            else
                checkDiaryNow();
        },
        Qt::QueuedConnection);
    rebuildAction_ = addMenuAction("rebuildOnSave", QStringLiteral("保存したら作り直す"), {});
    rebuildAction_->setCheckable(true);
    connect(rebuildAction_, &QAction::toggled, this, [this](bool on) {
        setRebuildOnSave(on);
        rememberRebuildOnSave(rebuildsOnSave());
    });
    menu_->addSeparator();
    connect(addMenuAction("about", QStringLiteral("mirelta について"), {}), &QAction::triggered, this,
            &Form1::showAbout);
    connect(addMenuAction("quit", QStringLiteral("終了"), {QKeySequence("Ctrl+Q")}), &QAction::triggered, this,
            &Form1::end_Click, Qt::QueuedConnection);
}

void Form1::contextMenuEvent(QContextMenuEvent* event)
{
    menu_->popup(event->globalPos());
}

// The status log's own menu (copy, select all ...) with the window's actions below.
void Form1::showStatusLogMenu(const QPoint& position)
{
    QMenu* menu = Text1->createStandardContextMenu(position);
    menu->setObjectName("statusLogMenu");
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addSeparator();
    menu->addActions(menu_->actions());
    menu->popup(Text1->viewport()->mapToGlobal(position));
}

bool Form1::offerNewDiary(const std::filesystem::path& folder)
{
    if (!hooks_.offerNewDiary || !hooks_.offerNewDiary(this, shownPath(folder)))
        return false;
    if (writeNewFolder(folder, pageTime()) != 0) {
        showNotice(QStringLiteral("フォルダ %1 に新しい日記を作れませんでした（理由は標準エラー出力に）。")
                       .arg(shownPath(folder)));
        return false;
    }
    return true;
}

void Form1::fillRecentMenu()
{
    recentMenu_->clear();
    for (const std::filesystem::path& folder : recentFolders()) {
        QAction* action = recentMenu_->addAction(QString::fromStdString(resolved(folder).shown));
        connect(action, &QAction::triggered, this, [this, folder] { openFolder(folder); });
    }
    if (recentMenu_->isEmpty())
        recentMenu_->addAction(QStringLiteral("（まだありません）"))->setEnabled(false);
}

namespace {

// The folder that a drop of file addresses names: a folder, or the folder of a mirelta.txt.
std::optional<std::filesystem::path> droppedFolder(const QMimeData* data)
{
    if (data == nullptr || data->urls().size() != 1 || !data->urls().first().isLocalFile())
        return std::nullopt;
    const std::filesystem::path path(QFile::encodeName(data->urls().first().toLocalFile()).toStdString());
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        return path;
    if (path.filename() == page::kDiarySource && std::filesystem::is_regular_file(path, error))
        return path.parent_path();
    return std::nullopt;
}

}  // namespace

void Form1::dragEnterEvent(QDragEnterEvent* event)
{
    if (!running_ && droppedFolder(event->mimeData()))
        event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent* event)
{
    const std::optional<std::filesystem::path> folder = droppedFolder(event->mimeData());
    if (!folder || running_)
        return;
    event->acceptProposedAction();
    openFolder(*folder);
}

QLabel* Form1::createLabel(const char* name, const QString& caption, const QRect& place)
{
    auto* label = new QLabel(caption, this);
    label->setObjectName(name);
    label->setAccessibleName(caption);  // what a person reads, not the control's name
    label->setGeometry(place);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFont(gothic(9));
    return label;
}

QPlainTextEdit* Form1::createTextArea(const char* name, const QRect& place, bool wrap)
{
    auto* area = new QPlainTextEdit(this);
    area->setObjectName(name);
    area->setGeometry(place);
    area->setFont(gothic(9));
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    area->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    area->setTabChangesFocus(true);  // the tab key moves on, as the focus order says
    return area;
}

void Form1::createControls()
{
    // Created bottom of the stack first: Label1 lies under the status log.
    Label1 = createLabel("Label1", QStringLiteral("処理状況"), twips(120, 1200, 1815, 255));

    Label4 = createLabel("Label4", kCaption, twips(120, 0, 2775, 375));
    Label4->setFont(gothic(18, true));
    QPalette red = Label4->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    Label4->setPalette(red);

    Label5 = createLabel("Label5", "html edit for nikki", twips(2880, 120, 2295, 255));
    QFont mincho(kMincho, 12);
    mincho.setItalic(false);
    Label5->setFont(mincho);

    Text1 = createTextArea("Text1", twips(120, 480, 7455, 2295), true);
    QPalette blue = Text1->palette();
    blue.setColor(QPalette::Text, QColor(0, 0, 255));
    Text1->setPalette(blue);

    Label6 = createLabel("Label6", QStringLiteral("mirelta — 日記を web ページに"), twips(240, 2880, 4095, 255));
    Label6->setFont(font());

    re_mirelta = new QPushButton("edit html", this);
    re_mirelta->setObjectName("re_mirelta");
    re_mirelta->setAccessibleName(re_mirelta->text());
    re_mirelta->setGeometry(twips(4560, 2880, 1455, 375));
    re_mirelta->setFont(gothic(9));

    end = new QPushButton("end mirelta", this);
    end->setObjectName("end");
    end->setAccessibleName(end->text());
    end->setGeometry(twips(6120, 2880, 1455, 375));
    end->setFont(gothic(9));

    Label7 = createLabel("Label7", MIRELTA_HOME_PAGE, twips(960, 3120, 3255, 255));
    Label7->setTextInteractionFlags(Qt::NoTextInteraction);

    Label8 = createLabel("Label8", QStringLiteral("このtmp用テキストボックスに気が付いた人いるかな(^^;"),
                         twips(240, 3960, 4455, 375));
    Label8->setFont(font());
    Label2 = createLabel("Label2", "3", twips(240, 4320, 615, 255));
    Text3 = createTextArea("Text3", twips(120, 4680, 5535, 1455), false);
    Label3 = createLabel("Label3", "4", twips(240, 6240, 735, 375));
    Text4 = createTextArea("Text4", twips(120, 6480, 5535, 1215), false);

    // Each area is named by the caption next to it.
    Text1->setAccessibleName(Label1->text());
    Text3->setAccessibleName(Label2->text());
    Text3->setAccessibleDescription(Label8->text());
    Text4->setAccessibleName(Label3->text());
    Text4->setAccessibleDescription(Label8->text());
}

std::optional<QString> Form1::Form_Load()
{
    return setFolder(folder_.path);
}

std::optional<QString> Form1::setFolder(const std::filesystem::path& folder)
{
    return restartIn(folder, false);
}

std::optional<QString> Form1::restartIn(const std::filesystem::path& folder, bool keepLog)
{
    if (running_)
        return QStringLiteral("処理中はフォルダを変えられません");
    if (isPublishing())
        return QStringLiteral("公開のコマンドが終わるまでフォルダを変えられません");
    FolderStart start;
    try {
        start = startUp(folder);
    } catch (const std::exception& error) {
        return QString::fromStdString(failureText(error));
    }
    const bool rebuild = rebuildsOnSave();
    setRebuildOnSave(false);
    if (resolved(folder).absolute != folder_.absolute) {
        stopPreview();  // it serves the old folder's pages
        lastOutput_.clear();
    }
    folder_ = resolved(folder);
    state_ = RunState{};
    state_.encoding = start.encoding;  // the scratch areas show and take text in it
    scratch_.clear();
    showScratch(scratch_);
    runAfterPublish_ = false;
    if (!keepLog)
        statusLog_->clear();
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

void Form1::eventPoint(ScratchTexts& scratch)
{
    if (endRequested_)
        throw RunEnded();
    if (!everyPoint_) {
        if (++eventPointCount_ % kClockEvery != 0)
            return;
        if (std::chrono::steady_clock::now() - lastEvents_ < kEventInterval)
            return;
    }
    showScratch(scratch);
    QCoreApplication::processEvents();
    takeEdits(scratch);
    lastEvents_ = std::chrono::steady_clock::now();
    if (endRequested_)
        throw RunEnded();
}

void Form1::showScratch(const ScratchTexts& scratch)
{
    if (scratch.version() == shownVersion_)
        return;
    setScratchArea(Text4, scratch.dayBlock(kScratchShownBytes), scratch.dayBlockSize(), *state_.encoding);
    setScratchArea(Text3, scratch.collectedDays(kScratchShownBytes), scratch.collectedDaysSize(), *state_.encoding);
    shownVersion_ = scratch.version();
}

void Form1::takeEdits(ScratchTexts& scratch)
{
    if (Text4->document()->isModified()) {
        scratch.setDayBlock(typedText(Text4, *state_.encoding));
        Text4->document()->setModified(false);
    }
    if (Text3->document()->isModified()) {
        scratch.setCollectedDays(typedText(Text3, *state_.encoding));
        Text3->document()->setModified(false);
    }
}

RunOptions Form1::gatedOptions()
{
    RunOptions options = runOptions_;
    options.gate = &gate_;
    return options;
}

// Asked from inside a run, which holds the folder and has read the settings it will act on.
bool Form1::askAgreement(const ReachingSettings& reaching)
{
    asking_ = true;
    const QString question =
        QStringLiteral("フォルダ: %1\n\n%2")
            .arg(QString::fromStdString(folder_.shown), QString::fromStdString(agreementQuestion(reaching)));
    const bool allowed = hooks_.askAgreement && hooks_.askAgreement(this, question);
    asking_ = false;
    return allowed;
}

void Form1::startPublish(const RunResult& result)
{
    if (result.publish.empty())
        return;  // the command the run's gate admitted, or none
    publishCommand_ = QString::fromStdString(result.publish);
    statusLog_->beginOutput(kPublishPrefix, kKeptOutputLines);
    publishLines_ = std::make_unique<OutputLines>([this](const QString& line) { statusLog_->appendOutput(line); },
                                                  kLongestOutputLine);
    publish_.start(
        result, [this](QByteArrayView bytes) { publishLines_->feed(bytes); },
        [this](const PublishStep::Outcome& done) { publishEnded(done); });
}

void Form1::publishEnded(const PublishStep::Outcome& done)
{
    if (publishLines_)
        publishLines_->finish();
    statusLog_->endOutput();
    appendStatus((kPublishPrefix + (done.succeeded ? QStringLiteral("終わりました") : done.problem)).toStdString());
    if (runAfterPublish_) {
        runAfterPublish_ = false;
        QTimer::singleShot(0, this, &Form1::re_mirelta_Click);
    }
}

void Form1::re_mirelta_Click()
{
    if (running_ || asking_)
        return;  // a press during a run is ignored
    if (isPublishing()) {
        runAfterPublish_ = true;  // the command may still read the pages: the run follows it
        return;
    }
    const bool afterSave = std::exchange(savedSinceRun_, false);
    runAsAction(
        [this] {
            const RunResult result = runGeneration(folder_.path, state_, *this, scratch_, gatedOptions());
            showScratch(scratch_);
            showWarnings(result.warnings);
            previewRebuilt(result);
            startPublish(result);
        },
        afterSave);
}

// Input that waited while the run had no event point (the latest days are collected without
// one) was made during the run: it is taken now, while the run still counts as going, so that a
// queued press of "edit html" is ignored rather than starting another run. Then a close asked
// for meanwhile ends the window, or a save made meanwhile starts the next run.
void Form1::endRun()
{
    if (!endRequested_)
        QCoreApplication::processEvents();
    running_ = false;
    if (endRequested_) {
        close();
        QCoreApplication::quit();
        return;
    }
    if (rebuildWanted_) {
        rebuildWanted_ = false;
        QTimer::singleShot(0, this, &Form1::re_mirelta_Click);
    }
}

// The diary check from the window: its problems as "注意:" lines of the log, then a count.
void Form1::checkDiaryNow()
{
    CollectingReporter collected;
    try {
        checkDiary(folder_.path, collected);
    } catch (const std::exception& error) {
        showFailure(QString::fromStdString(failureText(error)));
        return;
    }
    showWarnings(collected.problems);
    long errors = 0;
    for (const DiaryProblem& problem : collected.problems)
        errors += problem.severity == Severity::Error ? 1 : 0;
    appendStatus("注意: 日記の確認: エラー" + std::to_string(errors) + "件、警告" +
                 std::to_string(collected.problems.size() - static_cast<std::size_t>(errors)) + "件");
}

// After the run's closing message: the first few problems of the diary check, each on a line of
// its own starting with "注意:", and how many more there are.
void Form1::showWarnings(const std::vector<DiaryProblem>& warnings)
{
    constexpr std::size_t kShown = 10;
    for (std::size_t i = 0; i < warnings.size() && i < kShown; ++i)
        appendStatus("注意: " + formatProblem(warnings[i], page::kDiarySource));
    if (warnings.size() > kShown)
        appendStatus("注意: ほかに" + std::to_string(warnings.size() - kShown) +
                     "件あります (mirelta --check ですべて見られます)");
}

void Form1::showBox(const char* name, QMessageBox::Icon icon, const QString& title, const QString& text)
{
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
    if (running_ || !hooks_.chooseFolder)
        return;
    if (const std::optional<std::filesystem::path> folder = hooks_.chooseFolder(this))
        openFolder(*folder);
}

void Form1::openFolder(const std::filesystem::path& folder)
{
    if (running_)
        return;
    std::error_code error;
    if (std::filesystem::is_directory(folder, error) && !holdsDiary(folder) && !offerNewDiary(folder))
        return;
    if (const std::optional<QString> failure = setFolder(folder)) {
        showNotice(QStringLiteral("フォルダ %1 では始められません。元のフォルダのままです。\n\n%2")
                       .arg(shownPath(folder), *failure));
        return;
    }
    rememberFolder(folder_);
}

void Form1::openInFolder(const std::filesystem::path& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        showNotice(QStringLiteral("まだありません: %1\n「edit html」で作ってください。").arg(shownPath(path)));
        return;
    }
    if (!hooks_.openUrl || !hooks_.openUrl(fileUrl(path)))
        showNotice(QStringLiteral("開けませんでした: %1").arg(shownPath(path)));
}

void Form1::openDiaryInEditor()
{
    const std::filesystem::path diary = folder_.absolute / page::kDiarySource;
    std::error_code error;
    if (!std::filesystem::exists(diary, error)) {
        showNotice(QStringLiteral("まだありません: %1").arg(shownPath(diary)));
        return;
    }
    if (!hooks_.openInEditor || !hooks_.openInEditor(diary))
        showNotice(QStringLiteral("テキストエディタで開けませんでした: %1\n"
                                  "text/plain の既定のアプリケーションを決めてください"
                                  "（xdg-mime default エディタ.desktop text/plain）。")
                       .arg(shownPath(diary)));
}

void Form1::openPage(std::filesystem::path (*page)(const FolderStart& start))
{
    // The pages' folder and the diary's month as they stand now, read as a run reads them.
    FolderStart start;
    try {
        start = startUp(folder_.absolute);
    } catch (const std::exception& error) {
        showNotice(QString::fromStdString(failureText(error)));
        return;
    }
    openInFolder(page(start));
}

void Form1::showAbout()
{
    showBox("about", QMessageBox::NoIcon, QStringLiteral("mirelta について"),
            QStringLiteral("%1\n日記 mirelta.txt から月のページと index.html を作ります。\n\n"
                           "ホームページ: %2\nライセンス: %3")
                .arg(kCaption, MIRELTA_HOME_PAGE, MIRELTA_LICENSE));
}

void Form1::setRebuildOnSave(bool on, int quietMs)
{
    saveWatcher_.setQuietTime(quietMs);
    if (!on) {
        saveWatcher_.stop();
    } else if (!saveWatcher_.isWatching() && !folder_.path.empty()) {
        try {
            saveWatcher_.start(folder_.path);
        } catch (const std::exception& error) {
            showNotice(QStringLiteral("保存を見張れません: %1").arg(QString::fromStdString(failureText(error))));
        }
    }
    const QSignalBlocker quietly(rebuildAction_);
    rebuildAction_->setChecked(rebuildsOnSave());
}

void Form1::folderGone()
{
    setRebuildOnSave(false);
    showNotice(QStringLiteral("フォルダがなくなりました: %1\n保存しても作り直しません。")
                   .arg(QString::fromStdString(folder_.shown)));
}

void Form1::end_Click()
{
    if (running_) {
        endRequested_ = true;  // the run ends at its next event point, keeping the old pages
        return;
    }
    if (close())
        QCoreApplication::quit();
}

void Form1::closeEvent(QCloseEvent* event)
{
    if (running_) {
        endRequested_ = true;
        event->ignore();
        return;
    }
    if (isPublishing()) {
        if (!hooks_.askStopPublish || !hooks_.askStopPublish(this, publishCommand_)) {
            event->ignore();
            return;
        }
        publish_.stop();
    }
    stopPreview();
    event->accept();
}

void Form1::runAsAction(const std::function<void()>& body, bool afterSave)
{
    running_ = true;
    endRequested_ = false;
    rebuildWanted_ = false;
    eventPointCount_ = 0;
    lastEvents_ = std::chrono::steady_clock::now();
    try {
        body();
    } catch (const RunEnded&) {
        endRequested_ = true;
    } catch (const RunRefused& refusal) {
        appendStatus(refusal.what());
    } catch (const std::exception& error) {
        showScratch(scratch_);
        const QString message = QString::fromStdString(failureText(error));
        showFailure(message);
        previewFailed(message);
        if (afterSave && hooks_.notify)  // the person is in their editor, not looking at the window
            hooks_.notify(QStringLiteral("mirelta: 保存のあとの作り直しが失敗しました"), message.section('\n', 0, 0));
    }
    endRun();
}

void Form1::preview_Click()
{
    if (busy())
        return;
    if (preview_ == nullptr) {
        // The preview serves the output folder of a run whose gate admitted it: the last good
        // run's, or the one of a run made now.
        if (lastOutput_.empty())
            re_mirelta_Click();
        if (lastOutput_.empty() || preview_ != nullptr)
            return;  // the run failed (and said so), or was ended
        try {
            auto server = std::make_unique<PreviewServer>();
            previewAddress_ = QString::fromStdString(server->start(lastOutput_, folder_.absolute, 8000, true));
            preview_ = std::move(server);
        } catch (const std::exception& error) {
            showFailure(
                QStringLiteral("プレビューを始められません: %1").arg(QString::fromStdString(failureText(error))));
            return;
        }
        appendStatus(("プレビュー: " + previewAddress_).toStdString());
    }
    if (!hooks_.openUrl || !hooks_.openUrl(QUrl(previewAddress_)))
        showNotice(QStringLiteral("ブラウザで開けませんでした: %1").arg(previewAddress_));
}

void Form1::previewRebuilt(const RunResult& result)
{
    const std::filesystem::path before = std::exchange(lastOutput_, result.output);
    if (preview_ == nullptr)
        return;
    std::error_code error;
    if (!std::filesystem::equivalent(result.output, before, error)) {
        // The settings send the pages elsewhere now, and the run's gate admitted it: serve them there.
        const int port = preview_->port();
        try {
            preview_->stop();
            previewAddress_ = QString::fromStdString(preview_->start(result.output, folder_.absolute, port, false));
        } catch (const std::exception& failure) {
            stopPreview();
            showFailure(
                QStringLiteral("プレビューを続けられません: %1").arg(QString::fromStdString(failureText(failure))));
            return;
        }
    }
    std::string problems;
    for (const DiaryProblem& problem : result.warnings)
        problems += formatProblem(problem, page::kDiarySource) + "\n";
    preview_->rebuilt(problems);
}

void Form1::previewFailed(const QString& message)
{
    if (preview_ != nullptr)
        preview_->failed(message.toStdString());
}

void Form1::stopPreview()
{
    preview_.reset();  // stops the server and waits for its threads
    previewAddress_.clear();
}

void Form1::newMonth_Click()
{
    if (busy())
        return;
    if (!hooks_.confirmNewMonth || !hooks_.confirmNewMonth(this, shownPath(folder_.path / page::kDiarySource)))
        return;
    bool started = false;
    runAsAction([this, &started] {
        RunOptions options = gatedOptions();
        options.publish = false;  // the finished month's pages stay here; the next run publishes
        try {
            const NewMonthResult result = startNewMonth(folder_.path, state_, *this, scratch_, options);
            showScratch(scratch_);
            showWarnings(result.run.warnings);
            appendStatus("新しい月: " + result.archive +
                         (result.archiveKept ? " はそのままです" : " に日記を残しました"));
            if (result.movedDays > 0)
                appendStatus("新しい月: 後の月の " + std::to_string(result.movedDays) +
                             " 日分を新しい日記に移しました");
            previewRebuilt(result.run);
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
        const RebuildResult result = rebuildAll(folder_.path, state_, *this, scratch_, gatedOptions());
        showScratch(scratch_);
        for (const auto& [diary, problem] : result.warnings)
            appendStatus("注意: " + formatProblem(problem, diary));
        showWarnings(result.run.warnings);
        previewRebuilt(result.run);
        startPublish(result.run);
    });
}
