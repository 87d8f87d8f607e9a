#include "form1.h"

#include "diary_check.h"
#include "file_error.h"
#include "generation_run.h"
#include "publish_step.h"
#include "run_context.h"
#include "start_up.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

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

void installFontSubstitutions()
{
    QFont::insertSubstitutions(kGothic, {"IPAPGothic", "IPA P Gothic", "Noto Sans CJK JP"});
    QFont::insertSubstitutions(kMincho, {"IPAPMincho", "IPA P Mincho", "Noto Serif CJK JP"});
}

}  // namespace

Form1::Form1(std::filesystem::path folder, QWidget* parent) : QWidget(parent), folder_(std::move(folder))
{
    installFontSubstitutions();
    setObjectName("Form1");
    setWindowTitle("mirelta ver2.51");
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
}

QLabel* Form1::createLabel(const char* name, const QString& caption, const QRect& place)
{
    auto* label = new QLabel(caption, this);
    label->setObjectName(name);
    label->setAccessibleName(name);
    label->setGeometry(place);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFont(gothic(9));
    return label;
}

QPlainTextEdit* Form1::createTextArea(const char* name, const QRect& place, bool wrap)
{
    auto* area = new QPlainTextEdit(this);
    area->setObjectName(name);
    area->setAccessibleName(name);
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

    Label4 = createLabel("Label4", "mirelta ver2.51", twips(120, 0, 2775, 375));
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
    re_mirelta->setAccessibleName("re_mirelta");
    re_mirelta->setGeometry(twips(4560, 2880, 1455, 375));
    re_mirelta->setFont(gothic(9));

    end = new QPushButton("end mirelta", this);
    end->setObjectName("end");
    end->setAccessibleName("end");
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
}

std::optional<QString> Form1::Form_Load()
{
    try {
        RunContext context(folder_, state_, *this, scratch_);
        startUp(context);
        return std::nullopt;
    } catch (const FileError& error) {
        return QString::fromUtf8(error.what());
    }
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
    eventPointCount_ = 0;
    lastEvents_ = std::chrono::steady_clock::now();
    publish_.wait();  // the last run's command ends before this run writes the pages
    try {
        const RunResult result = runGeneration(folder_, state_, *this, scratch_);
        showScratch(scratch_);
        showWarnings(result.warnings);
        publishInWindow(publish_, result, *this);
    } catch (const FileError& error) {
        showScratch(scratch_);
        showFailure(QString::fromUtf8(error.what()));
    } catch (const RunEnded&) {
        running_ = false;
        close();
        QCoreApplication::quit();
        return;
    }
    running_ = false;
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
    auto* box = new QMessageBox(QMessageBox::Warning, windowTitle(), message, QMessageBox::Ok, this);
    box->setObjectName("failure");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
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

int runWindow(const std::filesystem::path& folder)
{
    Form1 form(folder);
    if (const auto failure = form.Form_Load()) {
        QMessageBox::critical(nullptr, "mirelta ver2.51", *failure);
        return 1;
    }
    form.show();
    return QApplication::exec();
}
