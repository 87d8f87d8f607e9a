// What a person sees and does in the window, under the offscreen platform.

#include "form1.h"
#include "batch_runner.h"
#include "message_catalogue.h"
#include "ts_catalogue.h"
#include "window_test_support.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace {

// A host that lets a test act when a given status message is appended, where the run has no
// event point of its own.
template <typename Base>
class Hooked : public Base {
public:
    using Base::Base;
    // The hook sees each message before the log does, so a hook that throws keeps that message out
    // of the log.
    void appendStatus(std::string_view message) override
    {
        if (onMessage)
            onMessage(message);
        Base::appendStatus(message);
    }
    std::function<void(std::string_view)> onMessage;
};

// Throws `thrown` once, when the conversion starts.
template <typename Base>
void throwAtConversion(Hooked<Base>& host, std::function<void()> thrown)
{
    // The hook captures the host by reference, so the host must outlive every run the test starts
    // while the hook is set.
    host.onMessage = [&host, thrown](std::string_view message) {
        if (message == kMessages[4]) {
            const std::function<void()> throwNow = thrown;  // this lambda ends on the next line
            // Clearing the hook first means it throws only once: a later run in the same test logs
            // as usual.
            host.onMessage = nullptr;
            throwNow();
        }
    };
}

// One row of anyFailureEndsOnlyTheRun. `name` names the data row, `thrown` is what the run throws,
// and `shown` is text that the failing run's last log line must contain.
struct ThrownCase {
    const char* name;
    std::function<void()> thrown;
    const char* shown;
};

// The desktop's answer to the question before settings that reach outside the folder act.
void allowReaching(Form1& form)
{
    // Answers yes to every question without showing a box, so tests with a publish command run
    // unattended.
    form.hooks().askAgreement = [](QWidget*, const QString&) { return true; };
}

// Whether the process `pid` still runs (a process that ended but is not yet reaped does not).
bool processRuns(long pid)
{
    // A process that is gone has no stat file, so the read fails and the process counts as not
    // running.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    // The command name sits in parentheses and may itself hold spaces or parentheses, so the
    // search looks for the last ')'; the state letter comes two characters later. For "1234
    // (sleep) S 1 ..." the ')' is at index 11 and the state 'S' at index 13.
    const std::size_t state = line.rfind(')') + 2;
    // A zombie ('Z') has ended and is only waiting to be reaped, so it counts as not running.
    return state < line.size() && line[state] != 'Z';
}

QString agreementFilePath()
{
    // The file under XDG_CONFIG_HOME where agreements are kept; the tests delete it or read it.
    return qEnvironmentVariable("XDG_CONFIG_HOME") + "/mirelta/agreed.toml";
}

// The status and body of a GET of `path` from the preview on 127.0.0.1:`port`.
std::pair<int, QByteArray> httpGet(int port, const QByteArray& path)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    // With no connection within 5 seconds, the function returns status 0 and no body.
    // previewServesTheOutputFolder relies on this to detect a stopped preview.
    if (!socket.waitForConnected(5000))
        return {0, {}};
    // Connection: close makes the server end the connection after its answer, and that ends the
    // read loop below.
    socket.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    QByteArray answer;
    // Reads until the server closes the connection or 5 seconds pass without data; the readAll
    // after the loop picks up bytes that arrived with the close.
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000))
        answer += socket.readAll();
    answer += socket.readAll();
    const qsizetype bodyAt = answer.indexOf("\r\n\r\n");
    // The status is the second space-separated field of the first line: "HTTP/1.1 404 Not Found"
    // gives 404. An answer without such a field gives 0.
    const QList<QByteArray> statusLine = answer.left(answer.indexOf("\r\n")).split(' ');
    // The body is everything after the first blank line; an answer without a blank line has an
    // empty body.
    return {statusLine.size() > 1 ? statusLine[1].toInt() : 0, bodyAt < 0 ? QByteArray() : answer.mid(bodyAt + 4)};
}

void trigger(Form1& form, const char* action)
{
    QAction* found = form.findChild<QAction*>(action);
    // A wrong action name stops the whole test program instead of failing quietly.
    if (found == nullptr)
        qFatal("no action %s", action);
    found->trigger();
    QCoreApplication::processEvents();  // the actions that run start queued
}

// Today as the pages see it, for as long as it lives; the tests' own today afterwards.
class Today {
public:
    // Sets SOURCE_DATE_EPOCH, which the pages read as today, for as long as the object lives.
    explicit Today(const char* epoch) { qputenv("SOURCE_DATE_EPOCH", epoch); }
    // Restores the value that initTestCase sets, not whatever was set before.
    ~Today() { qputenv("SOURCE_DATE_EPOCH", "1796000000"); }
};

// Three kinds of failure a run may meet; throwAtConversion throws each one as the conversion
// starts.
const ThrownCase kThrownCases[] = {
    {"no memory", [] { throw std::bad_alloc(); }, "not enough memory"},
    {"no thread", [] { throw std::system_error(EAGAIN, std::generic_category(), "thread"); }, "thread"},
    {"anything else", [] { throw std::runtime_error("odd failure"); }, "odd failure"},
};

}  // namespace

class Form1Test : public QObject {
    Q_OBJECT

private:
    template <typename T>
    static T* control(Form1& form, const char* name)
    {
        // findChild searches all descendants by object name, using the names that createControls
        // and addMenuAction give.
        T* widget = form.findChild<T*>(name);
        if (widget == nullptr)
            qFatal("no control %s", name);
        return widget;
    }

private slots:
    // Fixes today before any test runs, so every page and every new diary carries the same date.
    void initTestCase() { qputenv("SOURCE_DATE_EPOCH", "1796000000"); }

    void controlsStandWhereTheTableSays()
    {
        SampleFolder sample;
        Form1 form(sample.folder());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The title names the program and the last component of the folder's path.
        QCOMPARE(form.windowTitle(), "mirelta ver2.51 — " + QFileInfo(sample.dir.path()).fileName());
        // 522 x 226 is the design's 7830 x 3390 twips divided by 15.
        QCOMPARE(form.size(), QSize(522, 226));
        // Assistive technology reads the captions a person reads, not the control names.
        struct Row {
            const char* name;
            QRect place;
            const char* text;
            const char* accessibleName;
        } rows[] = {
            {"Label4", {8, 0, 185, 25}, "mirelta ver2.51", "mirelta ver2.51"},
            {"Label5", {192, 8, 153, 17}, "html edit for nikki", "html edit for nikki"},
            {"Text1", {8, 32, 497, 153}, "", "処理状況"},
            {"Label6", {16, 192, 273, 17}, nullptr, "mirelta — 日記を web ページに"},
            {"re_mirelta", {304, 192, 97, 25}, "edit html", "edit html"},
            {"end", {408, 192, 97, 25}, "end mirelta", "end mirelta"},
            {"Label7", {64, 208, 217, 17}, nullptr, nullptr},
            {"Label8",
             {16, 264, 297, 25},
             "このtmp用テキストボックスに気が付いた人いるかな(^^;",
             "このtmp用テキストボックスに気が付いた人いるかな(^^;"},
            {"Label2", {16, 288, 41, 17}, "3", "3"},
            {"Text3", {8, 312, 369, 97}, "", "3"},
            {"Label3", {16, 416, 49, 25}, "4", "4"},
            {"Text4", {8, 432, 369, 81}, "", "4"},
            {"Label1", {8, 80, 121, 17}, "処理状況", "処理状況"},
        };
        // Each row checks the control's place, its accessible name and, where given, its text. A
        // null accessibleName stands for the label's own text, whatever that is; a null text skips
        // the text check.
        for (const Row& row : rows) {
            QWidget* widget = control<QWidget>(form, row.name);
            QCOMPARE(widget->geometry(), row.place);
            if (row.accessibleName != nullptr)
                QCOMPARE(widget->accessibleName(), QString::fromUtf8(row.accessibleName));
            else
                QCOMPARE(widget->accessibleName(), qobject_cast<QLabel*>(widget)->text());
            if (row.text == nullptr)
                continue;
            if (auto* label = qobject_cast<QLabel*>(widget))
                QCOMPARE(label->text(), QString::fromUtf8(row.text));
            else if (auto* button = qobject_cast<QPushButton*>(widget))
                QCOMPARE(button->text(), QString::fromUtf8(row.text));
            else
                QCOMPARE(qobject_cast<QPlainTextEdit*>(widget)->toPlainText(), QString::fromUtf8(row.text));
        }
        // The scratch areas lie below the initial client area; resizing moves nothing.
        QVERIFY(control<QWidget>(form, "Text3")->geometry().top() > form.height());
        // The controls have fixed geometry and no layout, so growing the window leaves them where
        // they were.
        form.resize(522, 600);
        QCOMPARE(control<QWidget>(form, "Text4")->geometry(), QRect(8, 432, 369, 81));
        QCOMPARE(control<QWidget>(form, "end")->geometry(), QRect(408, 192, 97, 25));
    }

    void fontsColoursAndScrollBars()
    {
        SampleFolder sample;
        Form1 form(sample.folder());
        struct Row {
            const char* name;
            const char* family;
            int points;
            bool bold;
            bool italic;
        } rows[] = {
            {"Label4", "ＭＳ Ｐゴシック", 18, true, false},     {"Label5", "ＭＳ Ｐ明朝", 12, false, false},
            {"Text1", "ＭＳ Ｐゴシック", 9, false, false},      {"Label6", "ＭＳ Ｐゴシック", 9, false, true},
            {"re_mirelta", "ＭＳ Ｐゴシック", 9, false, false}, {"end", "ＭＳ Ｐゴシック", 9, false, false},
            {"Label7", "ＭＳ Ｐゴシック", 9, false, false},     {"Label8", "ＭＳ Ｐゴシック", 9, false, true},
            {"Text3", "ＭＳ Ｐゴシック", 9, false, false},      {"Text4", "ＭＳ Ｐゴシック", 9, false, false},
        };
        // The family compared is the one the control asks for, which holds even where no such face
        // is installed; QFontInfo below reports the face that actually draws.
        for (const Row& row : rows) {
            const QFont font = control<QWidget>(form, row.name)->font();
            QCOMPARE(font.family(), QString::fromUtf8(row.family));
            QCOMPARE(font.pointSize(), row.points);
            QCOMPARE(font.bold(), row.bold);
            QCOMPARE(font.italic(), row.italic);
        }
        // The face itself is missing here; a Japanese face stands in for it.
        const QFontInfo shown(control<QWidget>(form, "Text1")->font());
        // The face that draws must be one of the substitutions, an IPA face or a CJK one.
        QVERIFY2(shown.family().contains("IPA") || shown.family().contains("CJK"), qPrintable(shown.family()));
        QCOMPARE(control<QWidget>(form, "Label4")->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        QCOMPARE(control<QWidget>(form, "Text1")->palette().color(QPalette::Text), QColor(0, 0, 255));

        auto* text1 = control<QPlainTextEdit>(form, "Text1");
        // Only the status log wraps, so only it has no horizontal bar.
        QCOMPARE(text1->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QCOMPARE(text1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(text1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        for (const char* name : {"Text3", "Text4"}) {
            auto* area = control<QPlainTextEdit>(form, name);
            QCOMPARE(area->lineWrapMode(), QPlainTextEdit::NoWrap);
            QCOMPARE(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
            QCOMPARE(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        }
    }

    void focusStartsOnEndAndFollowsTheTabOrder()
    {
        SampleFolder sample;
        Form1 form(sample.folder());
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // Before any key is pressed, focus is on end.
        QCOMPARE(QApplication::focusWidget(), control<QWidget>(form, "end"));
        QStringList order;
        // Five Tab presses walk the whole cycle once, recording each stop before moving on.
        for (int i = 0; i < 5; ++i) {
            order << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(order, (QStringList{"end", "re_mirelta", "Text3", "Text4", "Text1"}));
    }

    void statusLogAfterStartUpAndRuns()
    {
        SampleFolder sample;
        Form1 form(sample.folder());
        QVERIFY(!form.Form_Load().has_value());
        // The start-up adds only message 1; the scratch areas stay empty until a run.
        QCOMPARE(form.statusLog(), messages({1}));
        QCOMPARE(control<QPlainTextEdit>(form, "Text3")->toPlainText(), QString());
        QCOMPARE(control<QPlainTextEdit>(form, "Text4")->toPlainText(), QString());
        control<QPushButton>(form, "re_mirelta")->click();
        // A run adds messages 2 to 11, each followed by CR LF.
        QCOMPARE(form.statusLog(), messages({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
        // After the run, Text3 holds the HTML of the sample diary's newest day.
        QVERIFY(control<QPlainTextEdit>(form, "Text3")->toPlainText().startsWith("<h4><a name=\"2026-12-03\">"));
        control<QPushButton>(form, "re_mirelta")->click();
        // A second run appends the same messages again; the log is never cleared between runs.
        QCOMPARE(form.statusLog(), messages({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    }

    // The window speaks the locale's language: its menu and its notices from the catalogue (the
    // Japanese as mirelta_ja.ts holds it), while the status lines stay as they are in every locale.
    void speaksTheLocalesLanguage_data()
    {
        // The catalogue is read once for all rows. A source missing from it yields a marker
        // string, so the comparison fails and names the missing source.
        static const auto japanese = testing_catalogue::readCatalogue(MIRELTA_JA_TS);
        const auto inJapanese = [](const char* context, const char* source) {
            const auto found = japanese.find({context, source});
            return found == japanese.end() ? QString("(not in the catalogue: %1)").arg(source)
                                           : QString::fromStdString(found->second);
        };
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<QString>("menuCaption");
        QTest::addColumn<QString>("checkCount");
        QTest::newRow("ja_JP.UTF-8") << QByteArray("ja_JP.UTF-8") << inJapanese("Menu", "Check the diary")
                                     << inJapanese("Window", "diary check: errors: %1, warnings: %2").arg(0).arg(1);
        QTest::newRow("C.UTF-8") << QByteArray("C.UTF-8") << QString("Check the diary")
                                 << QString("diary check: errors: 0, warnings: 1");
    }
    void speaksTheLocalesLanguage()
    {
        QFETCH(QByteArray, lang);
        QFETCH(QString, menuCaption);
        QFETCH(QString, checkCount);
        // The locale for the life of the object; then English, as the other tests see it, and the
        // environment as it was.
        class Locale {
        public:
            // saved_ is initialised before the constructor body runs, so it holds the environment
            // as it was before use() changes it.
            explicit Locale(const QByteArray& lang) { use(lang); }
            ~Locale()
            {
                // The catalogue goes back to English first; then the variables are restored, and
                // those that were unset are unset again.
                use("C");
                for (const auto& [name, value] : saved_)
                    value.isNull() ? qunsetenv(name) : qputenv(name, value);
            }

        private:
            static void use(const QByteArray& lang)
            {
                // LC_ALL and LC_MESSAGES take precedence over LANG, so both are removed to let
                // LANG decide.
                qunsetenv("LC_ALL");
                qunsetenv("LC_MESSAGES");
                qputenv("LANG", lang);
                loadMessageCatalogue();
            }
            const std::pair<const char*, QByteArray> saved_[3] = {
                {"LC_ALL", qgetenv("LC_ALL")}, {"LC_MESSAGES", qgetenv("LC_MESSAGES")}, {"LANG", qgetenv("LANG")}};
        } locale(lang);
        SampleFolder sample;
        // Appends a day whose entry yields exactly one warning, giving the check something to
        // count.
        writeFile(sample.path("mirelta.txt"), readFile(sample.path("mirelta.txt")) + "<date>\r\n20261211\x8C\x8E\r\n");
        Form1 form(sample.folder());
        QVERIFY(!form.Form_Load().has_value());
        QCOMPARE(form.findChild<QAction*>("checkDiary")->text(), menuCaption);
        trigger(form, "checkDiary");
        // The count comes in the locale's words, while the note prefix before it stays the same.
        QVERIFY2(form.statusLog().endsWith("注意: " + checkCount + "\r\n"), qPrintable(form.statusLog()));
        const QString beforeRun = form.statusLog();
        control<QPushButton>(form, "re_mirelta")->click();
        // Compares only the part after the check's lines, as long as messages 2 to 11: a run's
        // status lines are the same in every locale.
        QCOMPARE(form.statusLog().mid(beforeRun.size()).left(messages({2, 3, 4, 5, 6, 7, 8, 9, 10, 11}).size()),
                 messages({2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
        QCOMPARE(form.statusLog().left(messages({1}).size()), messages({1}));
    }

    // "Check the diary" in the window lists what the check finds in the log, with a count,
    // and writes no page.
    void checkActionListsTheProblems()
    {
        SampleFolder sample;
        writeFile(sample.path("mirelta.txt"), readFile(sample.path("mirelta.txt")) + "<date>\r\n20261211\x8C\x8E\r\n");
        Form1 form(sample.folder());
        QVERIFY(!form.Form_Load().has_value());
        trigger(form, "checkDiary");
        // Everything the check added after the start-up's line.
        const QString added = form.statusLog().mid(messages({1}).size());
        QVERIFY2(added.startsWith("注意: mirelta.txt:"), qPrintable(added));
        QVERIFY2(added.contains("warning: the weekday \"月\" does not match the date"), qPrintable(added));
        QVERIFY(added.endsWith("注意: diary check: errors: 0, warnings: 1\r\n"));
        // The check writes no page.
        QVERIFY(!QFile::exists(sample.path("202612_1.html")));
    }

    // The check's warnings follow the closing message: ten of them, then how many more.
    void warningsFollowTheClosingMessage()
    {
        SampleFolder sample;
        const std::string diary = readFile(sample.path("mirelta.txt"));
        // Counting line ends gives the diary's last line number, so the first appended line is
        // lines + 1.
        const long lines = static_cast<long>(std::count(diary.begin(), diary.end(), '\n'));
        std::string tail;
        // Twelve lines with a comma; each gives one warning at column 2.
        for (int i = 0; i < 12; ++i)
            tail += "a,b\r\n";
        writeFile(sample.path("mirelta.txt"), diary + tail);
        Form1 form(sample.folder());
        QVERIFY(!form.Form_Load().has_value());
        control<QPushButton>(form, "re_mirelta")->click();
        // Splitting on CR LF leaves an empty last element after the log's final line end.
        QStringList added = form.statusLog().mid(messages({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}).size()).split("\r\n");
        QVERIFY(form.statusLog().startsWith(messages({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})));
        QCOMPARE(added.takeLast(), QString());
        // Ten warnings, for lines + 1 to lines + 10, plus one line counting the remaining 2.
        QCOMPARE(added.size(), 11);
        QCOMPARE(added.first(),
                 QString("注意: mirelta.txt:%1:2: warning: the page splits this line at the comma: put the whole "
                         "line in \"\" or write lines = \"verbatim\" in mirelta.toml")
                     .arg(lines + 1));
        QVERIFY(added[9].startsWith(QString("注意: mirelta.txt:%1:2: warning: ").arg(lines + 10)));
        QCOMPARE(added.last(), QString("注意: 2 more (mirelta --check shows them all)"));
        // Warnings do not stop the run: the month page is still written.
        QVERIFY(QFile::exists(sample.path("202612_1.html")));
    }

    // The publish command's output, then how it ended, as lines after the run's closing message
    // (the reason a command cannot start is the system's and left open).
    void publishResultsFollowTheClosingMessage_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("lines");
        // Both standard output and standard error reach the log, followed by "done".
        QTest::newRow("succeeds") << R"(sh -c "echo sent; echo warned >&2")"
                                  << "公開: sent\r\n公開: warned\r\n公開: done\r\n";
        QTest::newRow("fails") << R"(sh -c "exit 4")"
                               << "公開: the publish command failed (exit code 4): sh -c \"exit 4\"\r\n";
        QTest::newRow("missing") << "./no-such-command"
                                 << "公開: cannot start the publish command: ./no-such-command (";
    }
    void publishResultsFollowTheClosingMessage()
    {
        QFETCH(QString, command);
        QFETCH(QString, lines);
        SampleFolder sample;
        // The command goes into the folder's settings; allowReaching below lets the run use it.
        writeFile(sample.path("mirelta.toml"), "publish = '" + command.toStdString() + "'\n");
        Form1 form(sample.folder());
        allowReaching(form);
        QVERIFY(!form.Form_Load().has_value());
        control<QPushButton>(form, "re_mirelta")->click();
        // The command runs after the click has returned, so the log is polled until its lines
        // arrive. startsWith leaves room for the reason that follows on the missing command's
        // line.
        QTRY_VERIFY(form.statusLog().startsWith(messages({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}) + lines));
        QVERIFY(form.statusLog().endsWith("\r\n"));
        QVERIFY(!readFile(sample.path("index.html")).empty());
    }

    // With --no-publish (the window's run options) the runs name no command: none runs.
    void noPublishRunsNoCommand()
    {
        SampleFolder sample;
        writeFile(sample.path("mirelta.toml"), "publish = 'touch published'\n");
        Form1 form(sample.folder());
        RunOptions options;
        options.publish = false;
        form.setRunOptions(options);
        QVERIFY(!form.Form_Load().has_value());
        control<QPushButton>(form, "re_mirelta")->click();
        // Gives a command, had one been started, time to create its file.
        QTest::qWait(200);
        QCOMPARE(form.statusLog(), messages({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
        QVERIFY(!QFileInfo::exists(sample.path("published")));
    }

    // A run asked for while the last run's command still runs waits for it without blocking the
    // window: the press returns at once, events go on, and the run starts when the command ends.
    void nextRunWaitsForThePublishCommand()
    {
        SampleFolder sample;
        writeFile(sample.path("mirelta.toml"), R"(publish = 'sh -c "sleep 1; echo sent"')"
                                               "\n");
        Form1 form(sample.folder());
        allowReaching(form);
        QVERIFY(!form.Form_Load().has_value());
        auto* button = control<QPushButton>(form, "re_mirelta");
        button->click();
        // The click has returned while the command is still running.
        QVERIFY(form.isPublishing());
        bool firedWhilePublishing = false;
        // This timer fires only when the event loop runs, so its firing shows that events go on
        // while the command runs.
        QTimer::singleShot(0, &form, [&] { firedWhilePublishing = form.isPublishing(); });
        // The second press returns at once. Its run waits for the command, so the log does not
        // change yet.
        button->click();
        QCOMPARE(form.statusLog(), messages({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
        QTRY_VERIFY(firedWhilePublishing);
        const QString published = "公開: sent\r\n公開: done\r\n";
        // In order: the first run, its command's output, the second run, and that run's command
        // output.
        QTRY_COMPARE_WITH_TIMEOUT(form.statusLog(),
                                  messages({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}) + published +
                                      messages({2, 3, 4, 5, 6, 7, 8, 9, 10, 11}) + published,
                                  20000);
    }

    // Closing the window while the command runs asks first: kept, nothing changes; stopped, the
    // command and what it started are gone and the window closes.
    void closingDuringPublishAsksToStopIt()
    {
        SampleFolder sample;
        // The shell starts a background sleep, writes its process id to the file child and waits
        // for it, so stopping the command must reach that child too.
        writeFile(sample.path("mirelta.toml"), R"(publish = 'sh -c "sleep 30 & echo $! > child; wait"')"
                                               "\n");
        Form1 form(sample.folder());
        allowReaching(form);
        QStringList asked;
        bool stop = false;
        form.hooks().askStopPublish = [&](QWidget*, const QString& command) {
            asked << command;
            return stop;
        };
        form.show();
        QVERIFY(!form.Form_Load().has_value());
        control<QPushButton>(form, "re_mirelta")->click();
        // Waits until the child's id has been written.
        QTRY_VERIFY(!readFile(sample.path("child")).empty());
        const long child = std::stol(readFile(sample.path("child")));
        QVERIFY(processRuns(child));

        // close() returns false because the person declined; the question received the command as
        // the settings write it.
        QVERIFY(!form.close());
        QCOMPARE(asked, QStringList{R"(sh -c "sleep 30 & echo $! > child; wait")"});
        QVERIFY(form.isVisible());
        QVERIFY(form.isPublishing());

        stop = true;
        // The end button asks the same question; this time the answer is to stop.
        control<QPushButton>(form, "end")->click();
        QCOMPARE(asked.size(), 2);
        QVERIFY(!form.isVisible());
        QVERIFY(!form.isPublishing());
        // The child ends shortly after the stop rather than at once, so its state is polled.
        QTRY_VERIFY(!processRuns(child));
    }

    // Before the first run whose settings reach outside the folder the window asks, showing the
    // folder, the command and the output folder; again after either changes. "Not now" runs
    // nothing and writes nothing.
    void agreementIsAskedBeforeReachingOutside()
    {
        SampleFolder sample;
        QTemporaryDir outside;
        writeFile(sample.path("mirelta.toml"), "publish = 'touch published'\n");
        const QStringList before = sample.names();
        QFile::remove(agreementFilePath());  // other tests agreed in their folders
        Form1 form(sample.folder());
        QStringList questions;
        bool allow = false;
        form.hooks().askAgreement = [&](QWidget*, const QString& question) {
            questions << question;
            return allow;
        };
        QVERIFY(!form.Form_Load().has_value());
        auto* button = control<QPushButton>(form, "re_mirelta");

        button->click();  // not now
        QCOMPARE(questions.size(), 1);
        // The question shows both the folder and the command.
        QVERIFY2(questions[0].contains(sample.dir.path()), qPrintable(questions[0]));
        QVERIFY2(questions[0].contains("publish: touch published"), qPrintable(questions[0]));
        QCOMPARE(form.statusLog(), messages({1}) +
                                       "注意: the settings that reach outside the folder were not allowed, so nothing "
                                       "was done\r\n");
        // Gives a command, had one been started, time to leave a file.
        QTest::qWait(100);
        QCOMPARE(sample.names(), before);
        // A declined question records nothing.
        QVERIFY(!QFile::exists(agreementFilePath()));

        allow = true;
        button->click();
        QCOMPARE(questions.size(), 2);
        QTRY_VERIFY(QFile::exists(sample.path("published")));
        QVERIFY(QFile::exists(sample.path("202612_1.html")));
        // An allowed run records what was agreed to, including the command.
        QVERIFY(readFile(agreementFilePath()).find("touch published") != std::string::npos);

        // A press while the command still runs would wait for it, so the test waits for the
        // command to end first.
        QTRY_VERIFY(!form.isPublishing());
        button->click();  // agreed to these values already
        // The command and the output folder are unchanged, so no question is asked.
        QCOMPARE(questions.size(), 2);

        struct Change {
            const char* name;
            std::string settings;
            const char* shown;
        } changes[] = {
            {"another command", "publish = 'touch published2'\n", "publish: touch published2"},
            {"an output outside", "publish = 'touch published2'\noutput = '" + outside.path().toStdString() + "'\n",
             "output: "},
        };
        for (const Change& change : changes) {
            qInfo() << change.name;
            // Each change takes effect in the next run, which reads the settings again.
            QTRY_VERIFY(!form.isPublishing());
            writeFile(sample.path("mirelta.toml"), change.settings);
            const qsizetype before = questions.size();
            button->click();
            // Each change to the command or the output folder asks once more.
            QCOMPARE(questions.size(), before + 1);
            QVERIFY2(questions.last().contains(change.shown), qPrintable(questions.last()));
        }
        QVERIFY(questions.last().contains(outside.path()));
        // The agreed run writes its pages into the folder outside.
        QTRY_VERIFY(QFile::exists(outside.filePath("index.html")));
    }

    // With --no-publish only an output folder outside needs the agreement.
    void withoutPublishOnlyAnOutsideOutputAsks_data()
    {
        QTest::addColumn<bool>("outputOutside");
        QTest::newRow("output inside") << false;
        QTest::newRow("output outside") << true;
    }
    void withoutPublishOnlyAnOutsideOutputAsks()
    {
        QFETCH(bool, outputOutside);
        SampleFolder sample;
        QTemporaryDir outside;
        // "public" is a relative output inside the sample folder; the other row names an absolute
        // folder outside it.
        const std::string output = outputOutside ? outside.path().toStdString() : std::string("public");
        writeFile(sample.path("mirelta.toml"), "publish = 'touch published'\noutput = '" + output + "'\n");
        Form1 form(sample.folder());
        RunOptions options;
        options.publish = false;
        form.setRunOptions(options);
        int asked = 0;
        form.hooks().askAgreement = [&](QWidget*, const QString&) {
            ++asked;
            return true;
        };
        QVERIFY(!form.Form_Load().has_value());
        control<QPushButton>(form, "re_mirelta")->click();
        // With publishing off, only an output folder outside the sample folder is asked about.
        QCOMPARE(asked, outputOutside ? 1 : 0);
        QVERIFY(QFile::exists(QString::fromStdString(output) + "/index.html") ||
                QFile::exists(sample.path(QString::fromStdString(output) + "/index.html")));
        QTest::qWait(100);
        // And the command never ran.
        QVERIFY(!QFile::exists(sample.path("published")));
    }

    // Of a command's long output the window keeps the last 1,000 lines under a line counting the
    // rest, each line cut at 4,096 bytes; the output is read as it comes.
    void publishOutputIsBounded_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("expected");
        // seq 1 5000 prints 5000 lines. The last 1000 (4001 to 5000) are kept, under a line
        // counting the 4000 before them.
        QStringList lastLines{"公開: … (4000 more lines)"};
        for (int i = 4001; i <= 5000; ++i)
            lastLines << QString("公開: %1").arg(i);
        QTest::newRow("5,000 lines") << "seq 1 5000\n" << lastLines;
        // One line of 10,000,000 'a' bytes: 4096 are kept and the other 10,000,000 − 4096 =
        // 9,995,904 are counted.
        QTest::newRow("a 10 MB line") << "echo first\nhead -c 10000000 /dev/zero | tr '\\000' a\necho; echo last\n"
                                      << QStringList{"公開: first",
                                                     "公開: " + QString(4096, 'a') + "… (9995904 more bytes)",
                                                     "公開: last"};
        // 'x' and 4094 'b' bytes make 4095 bytes. The three-byte character after them would cross
        // the 4096-byte cut, so all three of its bytes are dropped and counted. The line has no
        // line end and is still logged.
        QTest::newRow("a cut in a character, no final line end")
            << "printf 'x'; head -c 4094 /dev/zero | tr '\\000' b; printf '\\343\\201\\202'\n"
            << QStringList{"公開: x" + QString(4094, 'b') + "… (3 more bytes)"};
    }
    void publishOutputIsBounded()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, expected);
        SampleFolder sample;
        writeFile(sample.path("say.sh"), script.toStdString());
        writeFile(sample.path("mirelta.toml"), "publish = 'sh say.sh'\n");
        Form1 form(sample.folder());
        allowReaching(form);
        QVERIFY(!form.Form_Load().has_value());
        control<QPushButton>(form, "re_mirelta")->click();
        // The 10 MB row needs time, hence the 60-second limit.
        QTRY_VERIFY_WITH_TIMEOUT(form.statusLog().endsWith("公開: done\r\n"), 60000);
        QStringList added = form.statusLog().mid(messages({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}).size()).split("\r\n");
        QCOMPARE(added.takeLast(), QString());
        // "done" closes the command's lines; everything before it is the kept output.
        QCOMPARE(added.takeLast(), QString("公開: done"));
        QCOMPARE(added.size(), expected.size());
        QCOMPARE(added, expected);
    }

    // Each message is added at the end of the log: the text before it is never set again.
    void statusMessagesAreAddedAtTheEnd()
    {
        SampleFolder sample;
        Form1 form(sample.folder());
        QVERIFY(!form.Form_Load().has_value());
        QTextDocument* log = control<QPlainTextEdit>(form, "Text1")->document();
        int changes = 0;
        int elsewhere = 0;  // changes that removed text or did not end at the end
        // Each change must only add text, ending at the document's end. characterCount includes a
        // closing paragraph separator, hence the − 1.
        connect(log, &QTextDocument::contentsChange, [&](int position, int removed, int added) {
            ++changes;
            elsewhere += removed > 0 || position + added != log->characterCount() - 1 ? 1 : 0;
        });
        QString expected = form.statusLog();
        for (int i = 0; i < 5000; ++i) {
            form.appendStatus("line " + std::to_string(i));
            expected += QString("line %1\r\n").arg(i);
        }
        // One document change per message shows that each message is appended rather than the
        // whole log being set again.
        QCOMPARE(changes, 5000);
        QCOMPARE(elsewhere, 0);
        // The start-up line and the 5000 messages each end with a line break, which leaves an
        // empty last block: 5001 + 1 = 5002.
        QCOMPARE(log->blockCount(), 5002);
        QCOMPARE(form.statusLog(), expected);
    }

    void typedTextStaysOnTheMessagesLine()
    {
        SampleFolder sample;
        Form1 form(sample.folder());
        QVERIFY(!form.Form_Load().has_value());
        auto* text1 = control<QPlainTextEdit>(form, "Text1");
        text1->moveCursor(QTextCursor::End);
        // Types at the end of the log, after the start-up line's line end.
        QTest::keyClicks(text1, "abc");
        control<QPushButton>(form, "re_mirelta")->click();
        // The typed text stays in the log, and the next message continues on its line.
        QCOMPARE(form.statusLog(), messages({1}) + "abc" + messages({2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    }

    void windowWritesWhatTheBatchWrites()
    {
        SampleFolder windowFolder;
        SampleFolder batchFolder;
        Form1 form(windowFolder.folder());
        QVERIFY(!form.Form_Load().has_value());
        control<QPushButton>(form, "re_mirelta")->click();
        // The batch runner, on an identical folder, returns 0 and writes byte-identical pages.
        QCOMPARE(BatchRunner(batchFolder.folder()).run(), 0);
        for (const char* page : {"202612_1.html", "index.html"})
            QVERIFY(readFile(windowFolder.path(page)) == readFile(batchFolder.path(page)));
    }

    void pressDuringARunIsIgnored()
    {
        SampleFolder sample;
        Form1 form(sample.folder());
        // Makes the zero timer below fire at the run's first event point, while the run is still
        // going.
        form.processEventsAtEveryPoint();
        QVERIFY(!form.Form_Load().has_value());
        auto* button = control<QPushButton>(form, "re_mirelta");
        bool pressedDuringRun = false;
        QTimer::singleShot(0, &form, [&] {
            pressedDuringRun = form.isRunning();
            // This click during the run is ignored; the log shows a single run.
            button->click();
        });
        button->click();
        QVERIFY(pressedDuringRun);
        QCOMPARE(form.statusLog(), messages({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    }

    void editsOfTheScratchAreasAreTakenUp()
    {
        SampleFolder sample;
        Form1 form(sample.folder());
        form.processEventsAtEveryPoint();
        QVERIFY(!form.Form_Load().has_value());
        // The text is typed into Text3 during the run, and the run takes up the area's text as it
        // is at that moment.
        QTimer::singleShot(0, &form, [&] { control<QPlainTextEdit>(form, "Text3")->insertPlainText("typed😀"); });
        control<QPushButton>(form, "re_mirelta")->click();
        const std::string index = readFile(sample.path("index.html"));
        // In this sample folder the emoji is written as a numeric character reference; in a UTF-8
        // folder it is written as itself (see scratchTextsOfAUtf8Folder).
        QVERIFY2(index.find("<hr>\r\ntyped&#x1F600;\r\n") != std::string::npos, index.c_str());
    }

    void scratchTextsOfAUtf8Folder()
    {
        // The two literals join into one folder name ending in -utf8.
        SampleFolder sample(MIRELTA_EXAMPLES "-utf8");
        Form1 form(sample.folder());
        form.processEventsAtEveryPoint();
        QVERIFY(!form.Form_Load().has_value());
        QTimer::singleShot(0, &form, [&] { control<QPlainTextEdit>(form, "Text3")->insertPlainText("typed😀"); });
        control<QPushButton>(form, "re_mirelta")->click();
        const QString shown = control<QPlainTextEdit>(form, "Text3")->toPlainText();
        // The scratch area shows the UTF-8 folder's day text as written.
        QVERIFY2(shown.contains(QStringLiteral("2026年12月01日</a>（火）</h4>")), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("本は1,980円だった。")), qPrintable(shown));
        const std::string index = readFile(sample.path("index.html"));
        QVERIFY2(index.find("<hr>\r\ntyped😀\r\n") != std::string::npos, index.c_str());
    }

    void endingDuringALargeRunKeepsTheOldPages_data()
    {
        QTest::addColumn<bool>("byClosing");
        QTest::newRow("end button") << false;
        QTest::newRow("closing the window") << true;
    }

    void endingDuringALargeRunKeepsTheOldPages()
    {
        QFETCH(bool, byClosing);
        SampleFolder sample;
        // A large diary keeps the conversion going long enough for the timer to end the run
        // partway through.
        writeFile(sample.path("mirelta.txt"), largeDiary());
        writeFile(sample.path("202612_1.html"), "old month page\r\n");
        writeFile(sample.path("index.html"), "old index\r\n");
        const QStringList before = sample.names();
        Form1 form(sample.folder());
        form.processEventsAtEveryPoint();
        form.show();
        QVERIFY(!form.Form_Load().has_value());
        int statusBeforeEnd = 0;
        QTimer::singleShot(0, &form, [&] {
            // Counts the log's lines at the moment of ending.
            statusBeforeEnd = form.statusLog().count("\r\n");
            if (byClosing)
                form.close();
            else
                control<QPushButton>(form, "end")->click();
        });
        control<QPushButton>(form, "re_mirelta")->click();
        // Five lines means the run was in its conversion, and no message was added after the end.
        QCOMPARE(statusBeforeEnd, 5);  // ended during the conversion
        QCOMPARE(form.statusLog().count("\r\n"), 5);
        QVERIFY(!form.isRunning());
        QVERIFY(!form.isVisible());
        QCOMPARE(readFile(sample.path("202612_1.html")), std::string("old month page\r\n"));
        QCOMPARE(readFile(sample.path("index.html")), std::string("old index\r\n"));
        // No file is added or left behind, and the old pages keep their content.
        QCOMPARE(sample.names(), before);
    }

    void failingRunLeavesTheWindowUsable()
    {
        SampleFolder sample;
        Form1 form(sample.folder());
        form.show();
        QVERIFY(!form.Form_Load().has_value());
        // Moving a template away makes the next run fail.
        QFile::rename(sample.path("footer_tuki.txt"), sample.path("footer.moved"));
        control<QPushButton>(form, "re_mirelta")->click();
        QVERIFY(form.statusLog().endsWith("file not found: footer_tuki.txt (No such file or directory)\r\n"));
        // The failed run's log lacks the closing text, kMessages[10].
        QVERIFY(!form.statusLog().contains(QString::fromUtf8(kMessages[10])));
        // The failure is also shown in a message box named "failure".
        auto* box = form.findChild<QMessageBox*>("failure");
        QVERIFY(box != nullptr);
        QVERIFY(box->text().contains("footer_tuki.txt"));
        box->accept();
        QVERIFY(!QFile::exists(sample.path("202612_1.html")));

        // With the template back in place, the same window runs to the end.
        QFile::rename(sample.path("footer.moved"), sample.path("footer_tuki.txt"));
        control<QPushButton>(form, "re_mirelta")->click();
        QVERIFY(form.statusLog().endsWith(messages({11})));
        QVERIFY(QFile::exists(sample.path("202612_1.html")));
    }

    // Whatever a run throws (no memory, no thread, ...) ends that run with a message; the window
    // stays usable and the command line exits 1.
    void anyFailureEndsOnlyTheRun_data()
    {
        QTest::addColumn<int>("row");
        for (int row = 0; row < int(std::size(kThrownCases)); ++row)
            QTest::newRow(kThrownCases[row].name) << row;
    }

    void anyFailureEndsOnlyTheRun()
    {
        QFETCH(int, row);
        const ThrownCase& thrown = kThrownCases[row];
        SampleFolder sample;
        Hooked<Form1> form(sample.folder());
        form.show();
        QVERIFY(!form.Form_Load().has_value());
        throwAtConversion(form, thrown.thrown);
        control<QPushButton>(form, "re_mirelta")->click();
        // The log ends with CR LF, so the section before the empty last one is the last line.
        const QString lastLine = form.statusLog().section("\r\n", -2, -2);
        QVERIFY2(lastLine.contains(QString::fromUtf8(thrown.shown)), qPrintable(lastLine));
        QVERIFY(form.findChild<QMessageBox*>("failure") != nullptr);
        // A failed run writes no page.
        QVERIFY(!QFile::exists(sample.path("202612_1.html")));
        QVERIFY(!form.isRunning());
        control<QPushButton>(form, "re_mirelta")->click();  // the window goes on working
        QVERIFY(form.statusLog().endsWith(messages({11})));

        SampleFolder batchFolder;
        // The batch runner, hooked the same way, exits with 1 and also writes no page.
        Hooked<BatchRunner> batch(batchFolder.folder());
        throwAtConversion(batch, thrown.thrown);
        QCOMPARE(batch.run(), 1);
        QVERIFY(!QFile::exists(batchFolder.path("202612_1.html")));
    }

    // Input waiting in the queue when the run ends was made during the run: a click made while
    // the index page is finished (where the run has no event point) starts no second run.
    void pressQueuedDuringARunIsIgnored()
    {
        SampleFolder sample;
        Hooked<Form1> form(sample.folder());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(!form.Form_Load().has_value());
        auto* button = control<QPushButton>(form, "re_mirelta");
        // When message 9 arrives, a press and a release are posted to the queue at a point where
        // the run has no event point to deliver them.
        form.onMessage = [&](std::string_view message) {
            if (message != kMessages[9])
                return;
            const QPointF centre = button->rect().center();
            const QPointF global = button->mapToGlobal(centre);
            for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
                QCoreApplication::postEvent(
                    button,
                    new QMouseEvent(type, centre, global, Qt::LeftButton,
                                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier));
        };
        button->click();
        // Cleared so that later runs post nothing.
        form.onMessage = nullptr;
        QTest::qWait(50);  // whatever is still queued is handled now
        QCOMPARE(form.statusLog(), messages({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
        button->click();  // a press after the run starts one
        // A real press after the run works as usual.
        QCOMPARE(form.statusLog(), messages({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    }

    void largeScratchTextsAreShownCutShort()
    {
        SampleFolder sample;
        // One day of 5000 lines makes the scratch text far larger than the area shows.
        std::string diary = "<date>\r\n20261212x\r\n";
        for (int i = 0; i < 5000; ++i)
            diary += "line " + std::to_string(i) + " of a long day\r\n";
        writeFile(sample.path("mirelta.txt"), diary);
        Form1 form(sample.folder());
        QVERIFY(!form.Form_Load().has_value());
        control<QPushButton>(form, "re_mirelta")->click();
        auto* text3 = control<QPlainTextEdit>(form, "Text3");
        // An area whose text was cut short becomes read-only.
        QVERIFY(text3->isReadOnly());
        QVERIFY(text3->toPlainText().contains(QRegularExpression("\n… \\(the first 65536 of [0-9]+ bytes shown\\)$")));
        // The page itself keeps the whole day, down to its last line.
        QVERIFY(readFile(sample.path("index.html")).find("line 4999 of a long day\r\n") != std::string::npos);
    }

    // The preview serves the output folder with the reload script and opens its address; a second
    // press only opens it again; a failing run is shown to open pages until a good one; another
    // folder stops it.
    void previewServesTheOutputFolder()
    {
        SampleFolder sample;
        Form1 form(sample.folder());
        QStringList opened;
        // Collects the addresses instead of opening them in a browser.
        form.hooks().openUrl = [&](const QUrl& url) {
            opened << url.toString();
            return true;
        };
        QVERIFY(!form.Form_Load().has_value());
        auto* button = control<QPushButton>(form, "re_mirelta");
        button->click();
        trigger(form, "preview");
        QCOMPARE(opened.size(), 1);
        QVERIFY2(QRegularExpression("^http://127\\.0\\.0\\.1:\\d+/$").match(opened[0]).hasMatch(),
                 qPrintable(opened[0]));
        // The address in the log too, as a line mirelta adds: after the note prefix.
        QVERIFY2(form.statusLog().endsWith("注意: preview: " + opened[0] + "\r\n"), qPrintable(form.statusLog()));
        // The port the preview chose, read from the opened address.
        const int port = QUrl(opened[0]).port();
        const auto [status, page] = httpGet(port, "/index.html");
        QCOMPARE(status, 200);
        // Served pages carry the reload script's reference to /__mirelta/events.
        QVERIFY(page.contains("/__mirelta/events"));
        QCOMPARE(httpGet(port, "/mirelta.txt").first, 404);  // the diary is never served
        trigger(form, "preview");
        // The second trigger opens the same address again; no new server is started.
        QCOMPARE(opened, QStringList({opened[0], opened[0]}));

        QFile::rename(sample.path("footer_tuki.txt"), sample.path("footer.moved"));
        button->click();
        // After a failed run, the state endpoint reports the missing file.
        QVERIFY(httpGet(port, "/__mirelta/state").second.contains("footer_tuki.txt"));
        QFile::rename(sample.path("footer.moved"), sample.path("footer_tuki.txt"));
        button->click();
        // A good run clears the failure from the state.
        QVERIFY(!httpGet(port, "/__mirelta/state").second.contains("footer_tuki.txt"));

        SampleFolder other;
        QVERIFY(!form.setFolder(other.folder()).has_value());
        QVERIFY(form.previewAddress().isEmpty());
        // Nothing listens on the old port any longer, so the request gives status 0.
        QCOMPARE(httpGet(port, "/index.html").first, 0);
    }

    // After the person confirms, the month's diary is kept in the archive and a new diary begins
    // with today's date; the window follows the new diary. Declining changes nothing.
    void newMonthMovesTheDiaryAfterConfirming()
    {
        const Today january("1799110400");  // 2027-01-05
        SampleFolder sample;
        const std::string diary = readFile(sample.path("mirelta.txt"));
        Form1 form(sample.folder());
        QStringList asked;
        bool confirm = false;
        // The question receives the diary file's name; the hook records it and answers with
        // `confirm`.
        form.hooks().confirmNewMonth = [&](QWidget*, const QString& file) {
            asked << file;
            return confirm;
        };
        QVERIFY(!form.Form_Load().has_value());
        const QStringList before = sample.names();

        trigger(form, "newMonth");
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked[0].contains("mirelta.txt"), qPrintable(asked[0]));
        // Declined: no file is moved or added.
        QCOMPARE(sample.names(), before);
        QVERIFY(!QDir(sample.path("archive")).exists());
        QCOMPARE(readFile(sample.path("mirelta.txt")), diary);

        confirm = true;
        trigger(form, "newMonth");
        QCOMPARE(asked.size(), 2);
        // The old diary is kept whole under archive, named by its month.
        QCOMPARE(readFile(sample.path("archive/202612.txt")), diary);
        const std::string fresh = readFile(sample.path("mirelta.txt"));
        QVERIFY2(fresh.starts_with("<date>\r\n20270105"), fresh.c_str());
        // The finished month's page is written.
        QVERIFY(QFile::exists(sample.path("202612_1.html")));
        QVERIFY2(form.statusLog().contains("archive/202612.txt"), qPrintable(form.statusLog()));
        QVERIFY(form.statusLog().endsWith(messages({1})));  // the start-up again, on the new diary
        QVERIFY(form.findChild<QMessageBox*>("failure") == nullptr);

        // The same month again is refused with a notice; nothing moves.
        trigger(form, "newMonth");
        // A second attempt in the same month leaves the new diary unchanged.
        QCOMPARE(readFile(sample.path("mirelta.txt")), fresh);
        QVERIFY(form.findChild<QMessageBox*>("notice") != nullptr);
    }

    // Every kept month is made again with today's templates.
    void rebuildAllRemakesEveryMonth()
    {
        const Today january("1799110400");
        SampleFolder sample;
        Form1 form(sample.folder());
        form.hooks().confirmNewMonth = [](QWidget*, const QString&) { return true; };
        QVERIFY(!form.Form_Load().has_value());
        trigger(form, "newMonth");
        QVERIFY(QFile::exists(sample.path("archive/202612.txt")));
        const std::string oldPage = readFile(sample.path("202612_1.html"));
        QVERIFY(oldPage.find("rebuilt-mark") == std::string::npos);

        // A mark added to the month template shows whether the archived month was written again.
        writeFile(sample.path("header_tuki.txt"),
                  readFile(sample.path("header_tuki.txt")) + "<!-- rebuilt-mark -->\r\n");
        trigger(form, "rebuildAll");
        QVERIFY(form.findChild<QMessageBox*>("failure") == nullptr);
        QVERIFY(readFile(sample.path("202612_1.html")).find("rebuilt-mark") != std::string::npos);
        QVERIFY2(form.statusLog().contains("archive/202612.txt"), qPrintable(form.statusLog()));
    }

    void startUpFailureIsReported()
    {
        SampleFolder sample;
        // Without the diary the start-up fails, and the failure message names the missing file.
        QFile::remove(sample.path("mirelta.txt"));
        Form1 form(sample.folder());
        const auto failure = form.Form_Load();
        QVERIFY(failure.has_value());
        QVERIFY(failure->contains("mirelta.txt"));
    }
};

// Hands the test object to the caller, which owns it through the unique_ptr.
std::unique_ptr<QObject> newForm1Test()
{
    return std::make_unique<Form1Test>();
}

#include "form1_test.moc"
