#include "form1.h"

#include "diary_check.h"
#include "display_text.h"
#include "failure_text.h"
#include "file_error.h"
#include "folder_path.h"
#include "folder_settings.h"
#include "folder_watch.h"
#include "generation_run.h"
#include "page_lines.h"
#include "publish_step.h"
#include "run_context.h"
#include "start_up.h"
#include "version.h"
#include "window_settings.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSocketNotifier>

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

// Collects the start-up's messages, so that a failed start-up leaves the log as it was.
class CollectingHost : public RunHost {
public:
    void appendStatus(std::string_view message) override { messages.emplace_back(message); }
    void eventPoint(ScratchTexts&) override {}

    std::vector<std::string> messages;
};

// The start-up in `folder`, apart from the window's own state: the diary's month, the folder the
// pages go to and the messages. Throws what the start-up throws.
struct FolderStart {
    RunState state;
    std::filesystem::path output;
    std::vector<std::string> messages;
};
FolderStart startUpIn(const std::filesystem::path& folder)
{
    FolderStart start;
    ScratchTexts scratch;
    CollectingHost host;
    RunContext context(folder, start.state, host, scratch);
    startUp(context);
    start.output = context.output;
    start.messages = std::move(host.messages);
    return start;
}

// A file address made from the path's bytes, so that any folder name opens as it is.
QUrl fileUrl(const std::filesystem::path& path)
{
    const std::string bytes = absoluteFolder(path).native();
    const QByteArray encoded = QByteArray(bytes.data(), qsizetype(bytes.size())).toPercentEncoding("/");
    return QUrl::fromEncoded("file://" + encoded);
}

// The caption, then the name of the folder the window works on.
QString titleFor(const std::filesystem::path& folder)
{
    return QString(kCaption) + " — " + QString::fromStdString(escapedText(folderName(folder)));
}

QString shownPath(const std::filesystem::path& path)
{
    return QString::fromStdString(escapedText(absoluteFolder(path).native()));
}

void installFontSubstitutions()
{
    QFont::insertSubstitutions(kGothic, {"IPAPGothic", "IPA P Gothic", "Noto Sans CJK JP"});
    QFont::insertSubstitutions(kMincho, {"IPAPMincho", "IPA P Mincho", "Noto Serif CJK JP"});
}

}  // namespace

Form1::Form1(std::filesystem::path folder, QWidget* parent) : Form1(parent)
{
    folder_ = std::move(folder);
    setWindowTitle(titleFor(folder_));
}

Form1::~Form1()
{
    delete watchNotifier_;  // before the watch whose descriptor it listens to
}

Form1::Form1(QWidget* parent) : QWidget(parent), hooks_(desktopHooks())
{
    installFontSubstitutions();
    setObjectName("Form1");
    setWindowTitle(kCaption);
    setFont(gothic(9, false, true));
    resize(522, 226);  // 7830 x 3390 twips
    createControls();
    connect(re_mirelta, &QAbstractButton::clicked, this, &Form1::re_mirelta_Click);
    connect(end, &QAbstractButton::clicked, this, &Form1::end_Click);
    setTabOrder(end, re_mirelta);
    setTabOrder(re_mirelta, Text3);
    setTabOrder(Text3, Text4);
    setTabOrder(Text4, Text1);
    end->setFocus();
    createActions();
    quiet_.setSingleShot(true);
    connect(&quiet_, &QTimer::timeout, this, [this] {
        if (running_)
            rebuildWanted_ = true;  // the run going on finishes first
        else
            re_mirelta_Click();
    });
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
    connect(addMenuAction("generate", QStringLiteral("edit html（ページを作る）"),
                          {QKeySequence("Ctrl+R"), QKeySequence(Qt::Key_F5)}),
            &QAction::triggered, this, &Form1::re_mirelta_Click);
    menu_->addSeparator();
    connect(addMenuAction("openIndex", QStringLiteral("index.html をブラウザで開く"), {QKeySequence("Ctrl+B")}),
            &QAction::triggered, this, [this] { openInFolder(pagesFolder() / page::kIndexPage); });
    connect(addMenuAction("openMonthPage", QStringLiteral("今月のページを開く"), {}), &QAction::triggered, this,
            &Form1::openMonthPage);
    connect(addMenuAction("openDiary", QStringLiteral("日記をエディタで開く"), {QKeySequence("Ctrl+E")}),
            &QAction::triggered, this, [this] { openInFolder(folder_ / page::kDiarySource); });
    connect(addMenuAction("openFolder", QStringLiteral("フォルダを開く"), {}), &QAction::triggered, this,
            [this] { openInFolder(folder_); });
    menu_->addSeparator();
    connect(addMenuAction("checkDiary", QStringLiteral("日記を確かめる"), {QKeySequence("Ctrl+K")}),
            &QAction::triggered, this, [this] {
                if (running_)
                    return;
                if (hooks_.checkDiary)
                    hooks_.checkDiary(this);
                else
                    checkDiaryNow();
            });
    rebuildAction_ = addMenuAction("rebuildOnSave", QStringLiteral("保存したら作り直す"), {});
    rebuildAction_->setCheckable(true);
    connect(rebuildAction_, &QAction::toggled, this, [this](bool on) {
        setRebuildOnSave(on);
        rememberRebuildOnSave(rebuildsOnSave());
    });
    menu_->addSeparator();
    connect(addMenuAction("about", QStringLiteral("mirelta について"), {}), &QAction::triggered, this,
            &Form1::showAbout);
}

void Form1::contextMenuEvent(QContextMenuEvent* event)
{
    menu_->popup(event->globalPos());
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
    return setFolder(folder_);
}

std::optional<QString> Form1::setFolder(const std::filesystem::path& folder)
{
    if (running_)
        return QStringLiteral("処理中はフォルダを変えられません");
    FolderStart start;
    try {
        start = startUpIn(folder);
    } catch (const std::exception& error) {
        return QString::fromStdString(failureText(error));
    }
    const bool rebuild = rebuildsOnSave();
    setRebuildOnSave(false);
    folder_ = folder;
    state_ = std::move(start.state);
    scratch_.clear();
    showScratch(scratch_);
    Text1->clear();
    for (const std::string& message : start.messages)
        appendStatus(message);
    setWindowTitle(titleFor(folder_));
    setRebuildOnSave(rebuild);
    return std::nullopt;
}

QString Form1::statusLog() const
{
    QString log = Text1->toPlainText();
    return log.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

void Form1::appendStatus(std::string_view message)
{
    // The log is the area's text: what a person typed at its end stays on the message's line.
    Text1->setPlainText(Text1->toPlainText() + QString::fromUtf8(message.data(), qsizetype(message.size())) + '\n');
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

void Form1::re_mirelta_Click()
{
    if (running_)
        return;  // a press during a run is ignored
    running_ = true;
    endRequested_ = false;
    rebuildWanted_ = false;
    eventPointCount_ = 0;
    lastEvents_ = std::chrono::steady_clock::now();
    publish_.wait();  // the last run's command ends before this run writes the pages
    try {
        const RunResult result = runGeneration(folder_, state_, *this, scratch_);
        showScratch(scratch_);
        showWarnings(result.warnings);
        publishInWindow(publish_, result, *this);
    } catch (const RunEnded&) {
        endRequested_ = true;
    } catch (const std::exception& error) {
        showScratch(scratch_);
        showFailure(QString::fromStdString(failureText(error)));
    }
    // Input that waited while the run had no event point (the latest days are collected
    // without one) was made during the run: it is taken now, while the run still counts as
    // going, so that a queued press of "edit html" is ignored rather than starting another run.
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
        checkDiary(folder_, collected);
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
        appendStatus("注意: " + formatProblem(warnings[i], "mirelta.txt"));
    if (warnings.size() > kShown)
        appendStatus("注意: ほかに" + std::to_string(warnings.size() - kShown) +
                     "件あります (mirelta --check ですべて見られます)");
}

void Form1::showFailure(const QString& message)
{
    appendStatus(message.toStdString());
    if (auto* old = findChild<QMessageBox*>("failure", Qt::FindDirectChildrenOnly))
        old->close();  // one box at a time, also when runs follow saves
    auto* box = new QMessageBox(QMessageBox::Warning, windowTitle(), message, QMessageBox::Ok, this);
    box->setObjectName("failure");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void Form1::showNotice(const QString& message)
{
    auto* box = new QMessageBox(QMessageBox::Information, windowTitle(), message, QMessageBox::Ok, this);
    box->setObjectName("notice");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void Form1::chooseAnotherFolder()
{
    if (running_ || !hooks_.chooseFolder)
        return;
    const std::optional<std::filesystem::path> folder = hooks_.chooseFolder(this);
    if (!folder)
        return;
    if (const std::optional<QString> failure = setFolder(*folder)) {
        showNotice(QStringLiteral("フォルダ %1 では始められません。元のフォルダのままです。\n\n%2")
                       .arg(shownPath(*folder), *failure));
        return;
    }
    rememberFolder(*folder);
}

// The pages live in the output folder that mirelta.toml names (the working folder by default).
std::filesystem::path Form1::pagesFolder() const
{
    try {
        return loadFolderSettings(folder_).outputFolder(folder_);
    } catch (const std::exception&) {
        return folder_;  // a run would say what is wrong with the settings
    }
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

void Form1::openMonthPage()
{
    // The month of the diary as it stands now, read as a run reads it.
    FolderStart start;
    try {
        start = startUpIn(folder_);
    } catch (const std::exception& error) {
        showNotice(QString::fromStdString(failureText(error)));
        return;
    }
    openInFolder(start.output / page::monthPageName(start.state.year, start.state.month));
}

void Form1::showAbout()
{
    auto* box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("mirelta について"),
                                QStringLiteral("%1\n日記 mirelta.txt から月のページと index.html を作ります。\n\n"
                                               "ホームページ: %2\nライセンス: %3")
                                    .arg(kCaption, MIRELTA_HOME_PAGE, MIRELTA_LICENSE),
                                QMessageBox::Ok, this);
    box->setObjectName("about");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void Form1::setRebuildOnSave(bool on, int quietMs)
{
    quiet_.setInterval(quietMs);
    if (!on) {
        delete watchNotifier_;
        watchNotifier_ = nullptr;
        watch_.reset();
        quiet_.stop();
    } else if (watch_ == nullptr && !folder_.empty()) {
        try {
            watch_ = std::make_unique<FolderWatch>(folder_);
        } catch (const std::exception& error) {
            showNotice(QStringLiteral("保存を見張れません: %1").arg(QString::fromStdString(failureText(error))));
        }
        if (watch_ != nullptr) {
            watchNotifier_ = new QSocketNotifier(watch_->descriptor(), QSocketNotifier::Read, this);
            connect(watchNotifier_, &QSocketNotifier::activated, this, &Form1::inputSaved);
        }
    }
    const QSignalBlocker quietly(rebuildAction_);
    rebuildAction_->setChecked(rebuildsOnSave());
}

void Form1::inputSaved()
{
    if (watch_ == nullptr)
        return;
    if (watch_->inputChanged())
        quiet_.start();  // each change starts the quiet time again
    if (watch_->folderGone()) {
        setRebuildOnSave(false);
        showNotice(QStringLiteral("フォルダがなくなりました: %1\n保存しても作り直しません。").arg(shownPath(folder_)));
    }
}

void Form1::end_Click()
{
    if (running_) {
        endRequested_ = true;  // the run ends at its next event point, keeping the old pages
        return;
    }
    close();
    QCoreApplication::quit();
}

void Form1::closeEvent(QCloseEvent* event)
{
    if (running_) {
        endRequested_ = true;
        event->ignore();
        return;
    }
    event->accept();
}
