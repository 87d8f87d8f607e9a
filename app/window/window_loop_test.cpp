// The daily loop around the window, under the offscreen platform with its own settings folder:
// which folder it opens on, choosing another, the context menu's actions, rebuilding on save.

#include "folder_path.h"
#include "form1.h"
#include "text_editor.h"
#include "window_settings.h"
#include "window_start.h"
#include "window_test_support.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <deque>

namespace {

namespace fs = std::filesystem;

// The desktop as the window sees it: answers the chooser and questions from lists, records
// what it was asked to open.
struct FakeDesktop {
    // Queue of chooser answers, taken from the front one per call; once it is empty the chooser
    // answers nullopt, which the window takes as a cancel.
    std::deque<std::optional<fs::path>> picks;
    // Answers to the offer of another folder, taken from the front; an empty queue answers false,
    // so a test that queues nothing declines every offer.
    std::deque<bool> offerAnswers;
    // Counts every call to the chooser, including calls answered with a cancel because `picks` was
    // empty.
    int chooserCalls = 0;
    QStringList offers;
    QStringList startFailures;
    QList<QUrl> opened;
    QStringList edited;
    // Keeps the path's raw native bytes beside `edited`, because `QString::fromStdString` reads
    // its input as UTF-8 and cannot show a name that is not UTF-8 byte for byte.
    std::vector<std::string> editedBytes;
    QStringList newDiaryOffers;
    // One answer for every new-diary offer; a test switches it between calls to see both branches.
    bool acceptNewDiary = false;
    QStringList notified;
    int checks = 0;

    // Replaces the form's hooks with lambdas that capture `this`, so this object must still be
    // alive whenever the form calls one of them.
    void install(Form1& form)
    {
        WindowHooks& hooks = form.hooks();
        hooks.chooseFolder = [this](QWidget*) -> std::optional<fs::path> {
            ++chooserCalls;
            if (picks.empty())
                return std::nullopt;
            // Copies the front element before popping it, because `pop_front` destroys the element
            // a reference would point to.
            auto pick = picks.front();
            picks.pop_front();
            return pick;
        };
        hooks.offerAnotherFolder = [this](QWidget*, const QString& message) {
            offers << message;
            // Reads the answer before popping, so an empty queue gives false and pops nothing.
            const bool answer = !offerAnswers.empty() && offerAnswers.front();
            if (!offerAnswers.empty())
                offerAnswers.pop_front();
            return answer;
        };
        hooks.showStartFailure = [this](QWidget*, const QString& message) { startFailures << message; };
        hooks.openUrl = [this](const QUrl& url) {
            opened << url;
            return true;
        };
        hooks.checkDiary = [this](QWidget*) { ++checks; };
        hooks.openInEditor = [this](const fs::path& file) {
            // Converts from the native bytes as UTF-8; `editedBytes` below keeps the exact bytes
            // for tests whose folder name is not UTF-8.
            edited << QString::fromStdString(file.native());
            editedBytes.push_back(file.native());
            return true;
        };
        hooks.offerNewDiary = [this](QWidget*, const QString& folder) {
            newDiaryOffers << folder;
            return acceptNewDiary;
        };
        hooks.notify = [this](const QString& title, const QString& body) { notified << title + "\n" + body; };
    }
};

// A copy of the sample folder named 日記 in Shift_JIS bytes, which Qt's own paths cannot name.
class NotUtf8Sample {
public:
    // `folder` is built from `parent_.path()`, which works only because `parent_` is declared
    // above `folder` and so is constructed first; swapping the two declarations would read a
    // directory that does not exist yet. Only plain files of the sample are copied
    // (`QDir::Files`), not subfolders.
    NotUtf8Sample() : folder(fs::path(parent_.path().toStdString()) / "\x93\xfa\x8bL")
    {
        fs::create_directory(folder);
        for (const QString& name : QDir(MIRELTA_EXAMPLES).entryList(QDir::Files))
            fs::copy_file(fs::path(MIRELTA_EXAMPLES) / name.toStdString(), folder / name.toStdString());
    }
    // Removes the folder through std::filesystem in the destructor body, which runs before
    // `parent_` is destroyed, so `parent_` then only has to clean up an empty directory.
    ~NotUtf8Sample() { fs::remove_all(folder); }

private:
    QTemporaryDir parent_;

public:
    // Public and const so tests read the path but cannot point it elsewhere after construction.
    const fs::path folder;
};

// Counts how often one fixed entry of `kMessages` appears in the status log; the tests use this
// count as the number of runs the window has completed.
int runsIn(const Form1& form)
{
    return int(form.statusLog().count(QString::fromUtf8(kMessages[10])));
}

// Saves the way many editors do: a new file beside the old one, renamed over it.
void saveByRename(const QString& path, const std::string& bytes)
{
    // Writes the full content to a sibling file first, so the original file never holds partial
    // content.
    writeFile(path + ".new", bytes);
    // `std::rename` replaces an existing target, so the diary's directory entry changes; this
    // exercises watchers that must survive a file replaced rather than rewritten in place.
    QVERIFY(std::rename((path + ".new").toLocal8Bit().constData(), path.toLocal8Bit().constData()) == 0);
}

}  // namespace

// Each private slot is one test; QTest calls `init` before and `cleanup` after each of them, and
// the `_data` slots feed rows to the slot of the same name.
class WindowLoopTest : public QObject {
    Q_OBJECT

private:
    // Working directory at start-up, restored after each test because several tests call
    // `QDir::setCurrent`.
    QString startFolder_;

private slots:
    void initTestCase()
    {
        // Fixes the time read through SOURCE_DATE_EPOCH for every test, so page names such as the
        // month page stay the same from run to run; `runActionsFromTheStatusLogMenu` changes it
        // and puts this value back.
        qputenv("SOURCE_DATE_EPOCH", "1796000000");
        startFolder_ = QDir::currentPath();
    }

    // Clears the stored settings before every test, so a remembered folder, the recent list or the
    // rebuild switch from one test cannot decide the outcome of the next.
    void init() { QSettings(QSettings::NativeFormat, QSettings::UserScope, "mirelta", "mirelta").clear(); }
    // Undoes any `QDir::setCurrent` in the test, because `firstFolder` reads the current folder as
    // a place the diary may be.
    void cleanup() { QDir::setCurrent(startFolder_); }

    void settingsLiveInTheXdgFolder()
    {
        SampleFolder sample;
        // Stores the folder through the window's own settings helper and then reads it back
        // through the same helper.
        rememberFolder(resolved(sample.folder()));
        // `sync()` forces the settings out to disk, so the file check below does not depend on
        // when Qt would write them.
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "mirelta", "mirelta").sync();
        QVERIFY(QFile::exists(qEnvironmentVariable("XDG_CONFIG_HOME") + "/mirelta/mirelta.conf"));
        // Compares absolute paths, since the value stored is the resolved form of the sample
        // folder.
        QCOMPARE(rememberedFolder().value(), absoluteFolder(sample.folder()));
    }

    // Started with no folder: the current one when it holds the diary, else the remembered one,
    // else the person picks one; a folder given on the command line comes first.
    void firstFolder_data()
    {
        QTest::addColumn<bool>("currentHoldsDiary");
        // "gone" remembers a path inside the other sample that was never created.
        QTest::addColumn<QString>("remembered");  // "" none, "other" a sample, "gone" a missing folder
        QTest::addColumn<bool>("given");
        QTest::addColumn<QString>("pick");      // "other" or "" for cancel
        QTest::addColumn<QString>("expected");  // "current", "other" or "" for not opened
        QTest::addColumn<int>("chooserCalls");
        // The current folder wins over the remembered one, so the chooser is never called.
        QTest::newRow("current folder holds the diary") << true << "other" << false << ""
                                                        << "current" << 0;
        QTest::newRow("remembered folder") << false << "other" << false << ""
                                           << "other" << 0;
        // A remembered folder that no longer exists falls through to the chooser, which picks the
        // other sample: one call.
        QTest::newRow("remembered folder is gone") << false << "gone" << false << "other"
                                                   << "other" << 1;
        QTest::newRow("nothing remembered") << false << "" << false << "other"
                                            << "other" << 1;
        // The chooser's queue is empty, so its only call answers a cancel and nothing opens.
        QTest::newRow("chooser cancelled") << false << "" << false << ""
                                           << "" << 1;
        // The given folder wins even though the current folder also holds a diary.
        QTest::newRow("given folder comes first") << true << "" << true << ""
                                                  << "other" << 0;
    }

    void firstFolder()
    {
        QFETCH(bool, currentHoldsDiary);
        QFETCH(QString, remembered);
        QFETCH(bool, given);
        QFETCH(QString, pick);
        QFETCH(QString, expected);
        QFETCH(int, chooserCalls);
        SampleFolder current;
        SampleFolder other;
        // Removing the diary file is what makes the current folder fail the "holds the diary"
        // test.
        if (!currentHoldsDiary)
            QFile::remove(current.path("mirelta.txt"));
        QDir::setCurrent(current.dir.path());
        if (remembered == "other")
            rememberFolder(resolved(other.folder()));
        if (remembered == "gone")
            rememberFolder(resolved(other.folder() / "gone"));

        FakeDesktop desktop;
        // Only this case queues a pick; otherwise the chooser's empty queue means cancel.
        if (pick == "other")
            desktop.picks.push_back(other.folder());
        Form1 form;
        desktop.install(form);
        // Set to -1 so the checks below prove that `openFirstFolder` wrote a status.
        int status = -1;
        const bool opened = openFirstFolder(form, given ? std::optional(other.folder()) : std::nullopt, status);
        QCOMPARE(desktop.chooserCalls, chooserCalls);
        if (expected.isEmpty()) {
            QVERIFY(!opened);
            QCOMPARE(status, 0);  // cancelling quits quietly
            return;
        }
        QVERIFY(opened);
        const fs::path folder = absoluteFolder(expected == "current" ? current.folder() : other.folder());
        QCOMPARE(absoluteFolder(form.folder()), folder);
        // A freshly opened folder shows exactly the first message in its status log.
        QCOMPARE(form.statusLog(), messages({1}));
        // Opening a folder also remembers it, whichever way it was chosen.
        QCOMPARE(rememberedFolder().value(), folder);
        QVERIFY(form.windowTitle().startsWith("mirelta ver2.51 — "));
        // The title ends with the last part of the folder's path.
        QVERIFY(form.windowTitle().endsWith(QString::fromStdString(folder.filename().string())));
    }

    // A start-up that fails in a folder the person picked names the folder and offers another.
    void failedStartOffersAnotherFolder_data()
    {
        // False queues the broken folder as the chooser's first answer; true remembers it instead,
        // so it is tried without the chooser.
        QTest::addColumn<bool>("pickedBefore");  // remembered from an earlier start, or picked now
        QTest::addColumn<bool>("accept");
        QTest::newRow("picked now, another taken") << false << true;
        QTest::newRow("remembered, another taken") << true << true;
        QTest::newRow("picked now, offer declined") << false << false;
    }

    void failedStartOffersAnotherFolder()
    {
        QFETCH(bool, pickedBefore);
        QFETCH(bool, accept);
        // The current folder is an empty temporary one, so it cannot hold a diary and the start
        // falls through to the remembered or picked folder.
        QTemporaryDir empty;
        QDir::setCurrent(empty.path());
        SampleFolder broken;
        SampleFolder good;
        QFile::remove(broken.path("mirelta.txt"));
        FakeDesktop desktop;
        if (pickedBefore)
            rememberFolder(resolved(broken.folder()));
        else
            desktop.picks.push_back(broken.folder());
        // Queued after the broken folder, so it is picked only when the offer of another folder is
        // accepted.
        desktop.picks.push_back(good.folder());
        desktop.offerAnswers.push_back(accept);
        Form1 form;
        desktop.install(form);
        int status = -1;
        const bool opened = openFirstFolder(form, std::nullopt, status);
        // Exactly one offer, naming the broken folder and the missing diary file.
        QCOMPARE(desktop.offers.size(), 1);
        QVERIFY2(desktop.offers[0].contains(broken.dir.path()), qPrintable(desktop.offers[0]));
        QVERIFY(desktop.offers[0].contains("mirelta.txt"));
        // A folder the person chose goes through the offer, never through the plain start-failure
        // message.
        QVERIFY(desktop.startFailures.isEmpty());
        if (!accept) {
            QVERIFY(!opened);
            // Declining the offer ends with status 1, whereas cancelling the first chooser ends
            // with 0.
            QCOMPARE(status, 1);
            return;
        }
        QVERIFY(opened);
        QCOMPARE(absoluteFolder(form.folder()), absoluteFolder(good.folder()));
        QCOMPARE(rememberedFolder().value(), absoluteFolder(good.folder()));
    }

    // A folder given on the command line that cannot start shows one failure message, ends with
    // status 1, never opens the chooser and leaves nothing remembered.
    void failedStartInAGivenFolderEndsTheProgram()
    {
        SampleFolder broken;
        QFile::remove(broken.path("mirelta.txt"));
        FakeDesktop desktop;
        Form1 form;
        desktop.install(form);
        int status = -1;
        QVERIFY(!openFirstFolder(form, broken.folder(), status));
        QCOMPARE(status, 1);
        QCOMPARE(desktop.startFailures.size(), 1);
        QVERIFY(desktop.startFailures[0].contains(broken.dir.path()));
        QVERIFY(desktop.startFailures[0].contains("mirelta.txt"));
        QCOMPARE(desktop.chooserCalls, 0);
        QVERIFY(!rememberedFolder().has_value());
    }

    // `setFolder` and `Form_Load` return nullopt on success and a message on failure.
    void setFolderStartsAfreshOrKeepsTheOldFolder()
    {
        SampleFolder first;
        const NotUtf8Sample sample;
        const fs::path& notUtf8 = sample.folder;
        Form1 form(first.folder());
        QVERIFY(!form.Form_Load().has_value());
        // A run in the first folder, so that the log below proves the log was started afresh.
        form.findChild<QPushButton*>("re_mirelta")->click();

        QVERIFY(!form.setFolder(notUtf8).has_value());
        QCOMPARE(form.statusLog(), messages({1}));  // a fresh log
        QVERIFY(form.findChild<QPlainTextEdit*>("Text3")->toPlainText().isEmpty());
        // The bytes of the folder name that are not UTF-8 are shown in the title as escaped hex
        // rather than as text.
        QCOMPARE(form.windowTitle(), QString("mirelta ver2.51 — \\x93\\xFA\\x8BL"));
        form.findChild<QPushButton*>("re_mirelta")->click();
        // A run in the new folder writes its month page there, so the run uses the raw path
        // without going through a QString.
        QVERIFY(fs::exists(notUtf8 / "202612_1.html"));

        SampleFolder broken;
        QFile::remove(broken.path("mirelta.txt"));
        const std::optional<QString> failure = form.setFolder(broken.folder());
        QVERIFY(failure.has_value() && failure->contains("mirelta.txt"));
        // A failed switch keeps the previous folder and its status log, which still counts the one
        // run made there.
        QCOMPARE(form.folder(), notUtf8);  // the window stays where it was
        QCOMPARE(runsIn(form), 1);
    }

    void contextMenuShowsTheActionsAndShortcuts()
    {
        SampleFolder sample;
        Form1 form(sample.folder());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // A mouse context-menu event sent straight to the form, with the global position mapped
        // from the local one.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 150), form.mapToGlobal(QPoint(10, 150)));
        QApplication::sendEvent(&form, &event);
        QVERIFY(form.contextMenu()->isVisible());
        // The expected menu in order: object name and shortcuts, as `QKeySequence::listToString`
        // joins them ("; " between several, "" for none).
        struct Row {
            const char* name;
            const char* keys;
        } rows[] = {
            {"chooseFolder", "Ctrl+O"},
            {"recentFolders", ""},
            {"generate", "Ctrl+R; F5"},
            {"preview", "Ctrl+P"},
            {"newMonth", ""},
            {"rebuildAll", ""},
            {"openIndex", "Ctrl+B"},
            {"openMonthPage", ""},
            {"openDiary", "Ctrl+E"},
            {"openFolder", ""},
            {"checkDiary", "Ctrl+K"},
            {"rebuildOnSave", ""},
            {"about", ""},
            {"quit", "Ctrl+Q"},
        };
        QStringList names;
        // Separators are skipped, so only the order of real actions is compared against `rows`.
        for (QAction* action : form.contextMenu()->actions())
            if (!action->isSeparator())
                names << action->objectName();
        QCOMPARE(names.size(), int(std::size(rows)));
        for (std::size_t i = 0; i < std::size(rows); ++i) {
            // Finds the action by object name anywhere under the form, so the test fails if an
            // action exists only inside the menu.
            QAction* action = form.findChild<QAction*>(rows[i].name);
            QCOMPARE(names[int(i)], QString(rows[i].name));
            QVERIFY(action != nullptr);
            QVERIFY(!action->text().isEmpty());
            QCOMPARE(QKeySequence::listToString(action->shortcuts()), QString(rows[i].keys));
        }
        // Rebuilding on save is the one on/off entry in the menu.
        QVERIFY(form.findChild<QAction*>("rebuildOnSave")->isCheckable());
        form.contextMenu()->close();
    }

    // Each opening action hands the desktop the file's address; shortcuts work in the window.
    void openingActions_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("file");  // "" for the folder
        // Actions with a shortcut are fired by the key sequence, the others by `trigger()`.
        QTest::newRow("index.html") << "openIndex" << QKeySequence("Ctrl+B") << "index.html";
        QTest::newRow("this month's page") << "openMonthPage" << QKeySequence() << "202612_1.html";
        QTest::newRow("the diary") << "openDiary" << QKeySequence("Ctrl+E") << "mirelta.txt";
        QTest::newRow("the folder") << "openFolder" << QKeySequence() << "";
    }

    void openingActions()
    {
        QFETCH(QString, action);
        QFETCH(QKeySequence, keys);
        QFETCH(QString, file);
        SampleFolder sample;
        Form1 form(sample.folder());
        FakeDesktop desktop;
        desktop.install(form);
        form.show();
        // Shortcuts reach the form only once its window is active, so exposure alone is not enough
        // here.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QVERIFY(!form.Form_Load().has_value());
        // A run first, so the index and month page exist to be opened.
        form.findChild<QPushButton*>("re_mirelta")->click();
        if (keys.isEmpty())
            form.findChild<QAction*>(action)->trigger();
        else
            QTest::keySequence(&form, keys);
        // An empty file column means the folder itself.
        const QString expected = file.isEmpty() ? sample.dir.path() : sample.path(file);
        if (action == "openDiary") {  // in the text editor, never by its address (a browser may take that)
            QCOMPARE(desktop.edited, QStringList{expected});
            QVERIFY(desktop.opened.isEmpty());
            return;
        }
        // Every other action goes through `openUrl` exactly once and never through the editor
        // hook.
        QVERIFY(desktop.edited.isEmpty());
        QCOMPARE(desktop.opened.size(), 1);
        QCOMPARE(desktop.opened[0].toLocalFile(), expected);
    }

    // With output = "public" in mirelta.toml the pages open from there, where the last good run
    // wrote them, also when the settings changed since (the next run reads them, and its gate
    // judges them); the diary stays.
    void openingPagesOfAnOutputFolder()
    {
        SampleFolder sample;
        // The run must write its pages into the "public" subfolder.
        writeFile(sample.path("mirelta.toml"), "output = \"public\"\n");
        Form1 form(sample.folder());
        FakeDesktop desktop;
        desktop.install(form);
        QVERIFY(!form.Form_Load().has_value());
        form.findChild<QPushButton*>("re_mirelta")->click();
        // Changed after the run; the opening actions must still use where that run wrote.
        writeFile(sample.path("mirelta.toml"), "output = \"elsewhere\"\n");
        for (const char* action : {"openIndex", "openMonthPage", "openDiary"})
            form.findChild<QAction*>(action)->trigger();
        // Two addresses from the index and month page, while the diary goes to the editor hook and
        // is not counted here.
        QCOMPARE(desktop.opened.size(), 2);
        QCOMPARE(desktop.opened[0].toLocalFile(), sample.path("public/index.html"));
        QCOMPARE(desktop.opened[1].toLocalFile(), sample.path("public/202612_1.html"));
        QCOMPARE(desktop.edited, QStringList{sample.path("mirelta.txt")});
    }

    void openingWhatIsNotThereTellsSo()
    {
        SampleFolder sample;
        Form1 form(sample.folder());
        FakeDesktop desktop;
        desktop.install(form);
        QVERIFY(!form.Form_Load().has_value());
        // Nothing reaches the desktop hook; a message box named "notice" names the file that is
        // missing.
        form.findChild<QAction*>("openIndex")->trigger();  // no run yet: no index.html
        QVERIFY(desktop.opened.isEmpty());
        auto* notice = form.findChild<QMessageBox*>("notice");
        QVERIFY(notice != nullptr && notice->text().contains("index.html"));
    }

    // A folder name that is not UTF-8 must reach the desktop as a percent-encoded address and
    // reach the editor as the exact native bytes.
    void addressOfAFolderThatIsNotUtf8()
    {
        const NotUtf8Sample sample;
        Form1 form(sample.folder);
        FakeDesktop desktop;
        desktop.install(form);
        QVERIFY(!form.Form_Load().has_value());
        form.findChild<QAction*>("openFolder")->trigger();
        QCOMPARE(desktop.opened.size(), 1);
        // The encoded form is checked, since decoding it to a QString would lose the raw bytes.
        QVERIFY2(desktop.opened[0].toEncoded().endsWith("/%93%FA%8BL"), desktop.opened[0].toEncoded());
        form.findChild<QAction*>("openDiary")->trigger();
        // `1u` because `std::vector::size` is unsigned and QCOMPARE needs matching types.
        QCOMPARE(desktop.editedBytes.size(), 1u);
        QCOMPARE(desktop.editedBytes[0], (absoluteFolder(sample.folder) / "mirelta.txt").native());
    }

    void checkChooseRunAndAbout()
    {
        SampleFolder sample;
        SampleFolder other;
        SampleFolder broken;
        writeFile(broken.path("mirelta.toml"), "no = settings = here\n");  // a diary that cannot start
        Form1 form(sample.folder());
        FakeDesktop desktop;
        desktop.install(form);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QVERIFY(!form.Form_Load().has_value());

        // Checking the diary goes through the `checkDiary` hook, counted in `desktop.checks`.
        QTest::keySequence(&form, QKeySequence("Ctrl+K"));
        QTRY_COMPARE(desktop.checks, 1);  // the actions that run start queued

        // F5 and Ctrl+R are both shortcuts of "generate"; each completes one more run.
        QTest::keySequence(&form, QKeySequence(Qt::Key_F5));
        QTRY_COMPARE(runsIn(form), 1);
        QTest::keySequence(&form, QKeySequence("Ctrl+R"));
        QTRY_COMPARE(runsIn(form), 2);

        // Replaces the queue: the first Ctrl+O takes the broken folder and the second takes the
        // other one.
        desktop.picks = {broken.folder(), other.folder()};
        QTest::keySequence(&form, QKeySequence("Ctrl+O"));  // a folder that cannot start
        // The window stays in the sample folder and shows a notice naming the broken one; the
        // notice is closed before the next shortcut.
        QCOMPARE(form.folder(), sample.folder());
        auto* notice = form.findChild<QMessageBox*>("notice");
        QVERIFY(notice->text().contains(broken.dir.path()));
        notice->close();
        QTest::keySequence(&form, QKeySequence("Ctrl+O"));
        QCOMPARE(form.folder(), other.folder());
        // A successful switch starts a fresh log and remembers the new folder.
        QCOMPARE(form.statusLog(), messages({1}));
        QCOMPARE(rememberedFolder().value(), absoluteFolder(other.folder()));

        form.findChild<QAction*>("about")->trigger();
        auto* about = form.findChild<QMessageBox*>("about");
        QVERIFY(about != nullptr);
        QVERIFY(about->text().contains("mirelta ver2.51"));
        // The about box shows the version and the home page given at build time.
        QVERIFY(about->text().contains(MIRELTA_HOME_PAGE));
    }

    void rebuildOnSaveIsRemembered()
    {
        SampleFolder sample;
        Form1 form(sample.folder());
        QVERIFY(!form.Form_Load().has_value());
        QAction* rebuild = form.findChild<QAction*>("rebuildOnSave");
        // Each trigger flips the switch in the window and in the stored settings together.
        rebuild->trigger();
        QVERIFY(form.rebuildsOnSave());
        QVERIFY(rememberedRebuildOnSave());
        rebuild->trigger();
        QVERIFY(!form.rebuildsOnSave());
        QVERIFY(!rememberedRebuildOnSave());
    }

    // A burst of saves (the diary by rename, then two templates) gives one run once the folder
    // is quiet; the run's own pages and other files give none.
    void rebuildOnSaveOncePerBurst()
    {
        constexpr int kQuietMs = 1500;  // far longer than the pauses within the burst
        SampleFolder sample;
        Form1 form(sample.folder());
        QVERIFY(!form.Form_Load().has_value());
        // The second argument is the quiet time in milliseconds the folder must stay unchanged
        // before a run starts.
        form.setRebuildOnSave(true, kQuietMs);
        // Appends to the diary with a rename save; the appended text is looked for in the page
        // after the run.
        saveByRename(sample.path("mirelta.txt"), readFile(sample.path("mirelta.txt")) + "<par>\r\nsaved by rename\r\n");
        QTest::qWait(20);
        // Rewritten in place with the same content, so both save styles are part of the burst.
        writeFile(sample.path("tuki.txt"), readFile(sample.path("tuki.txt")));
        QTest::qWait(20);
        saveByRename(sample.path("header_tuki.txt"), readFile(sample.path("header_tuki.txt")));
        // One run for three saves about 20 ms apart; the long timeout allows for the quiet time
        // plus the run itself.
        QTRY_COMPARE_WITH_TIMEOUT(runsIn(form), 1, 20000);
        // The run read the diary saved by rename, not the file it replaced.
        QVERIFY(readFile(sample.path("202612_1.html")).find("saved by rename") != std::string::npos);
        // A file a run does not read; waiting twice the quiet time shows it starts no run.
        writeFile(sample.path("notes.txt"), "not read by a run\n");
        QTest::qWait(2 * kQuietMs);
        QCOMPARE(runsIn(form), 1);
    }

    // A folder that goes away ends the watching, and the window says so.
    void rebuildOnSaveEndsWhenTheFolderIsGone()
    {
        SampleFolder sample;
        Form1 form(sample.folder());
        QVERIFY(!form.Form_Load().has_value());
        // Quiet time zero, so the removal is noticed without waiting.
        form.setRebuildOnSave(true, 0);
        // `QTemporaryDir::remove` deletes the whole sample folder while it is watched.
        QVERIFY(sample.dir.remove());
        // The switch turns off by itself, the menu entry is unchecked, and a notice names the
        // folder; no run starts.
        QTRY_VERIFY(!form.rebuildsOnSave());
        QVERIFY(!form.findChild<QAction*>("rebuildOnSave")->isChecked());
        auto* notice = form.findChild<QMessageBox*>("notice");
        QVERIFY(notice != nullptr && notice->text().contains(sample.dir.path()));
        QCOMPARE(runsIn(form), 0);
    }

    // The status log's right-click menu: Qt's own entries for the text, then the window's actions.
    void statusLogMenuAddsTheWindowsActions()
    {
        SampleFolder sample;
        Form1 form(sample.folder());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* text1 = form.findChild<QPlainTextEdit*>("Text1");
        // Emits the signal directly instead of sending a real right click.
        emit text1->customContextMenuRequested(QPoint(10, 10));
        auto* menu = form.findChild<QMenu*>("statusLogMenu");
        QVERIFY(menu != nullptr);
        QVERIFY(menu->isVisible());
        const QList<QAction*> actions = menu->actions();
        const QList<QAction*> own = form.contextMenu()->actions();
        // More entries than the window's actions plus one separator, so the text widget's own
        // entries come first.
        QVERIFY(actions.size() > own.size() + 1);
        // The window's actions end the menu, in the same order as in the main context menu.
        QCOMPARE(actions.mid(actions.size() - own.size()), own);
        QVERIFY(actions[actions.size() - own.size() - 1]->isSeparator());
        // The standard "select-all" entry may belong to the menu or sit elsewhere under the form.
        QVERIFY(form.findChild<QAction*>("select-all") != nullptr || menu->findChild<QAction*>("select-all"));
        menu->close();
    }

    // Every action that runs, chosen with the mouse from the status log's menu, which deletes
    // itself on closing: the run takes the window's events at its event points, and the menu must
    // not be freed under the handler it called (run under AddressSanitizer, that is a crash).
    void runActionsFromTheStatusLogMenu_data()
    {
        QTest::addColumn<QString>("action");
        // One row per action that starts work; the opening actions are left out.
        for (const char* action : {"generate", "newMonth", "rebuildAll", "preview", "checkDiary"})
            QTest::newRow(action) << action;
    }
    void runActionsFromTheStatusLogMenu()
    {
        QFETCH(QString, action);
        SampleFolder sample;
        Form1 form(sample.folder());
        FakeDesktop desktop;
        desktop.install(form);
        // Accepts the new month without a dialog, so the click does not wait on a question.
        form.hooks().confirmNewMonth = [](QWidget*, const QString&) { return true; };
        form.hooks().checkDiary = nullptr;  // the window's own check, which takes events too
        // Set before the window is shown, so every run in this test takes events while it works.
        form.processEventsAtEveryPoint();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(!form.Form_Load().has_value());
        qputenv("SOURCE_DATE_EPOCH", "1798848000");  // 2027-01-01: the new month may begin
        auto* text1 = form.findChild<QPlainTextEdit*>("Text1");
        // Three rounds, each with a new menu, since the menu deletes itself after each choice.
        for (int round = 0; round < 3; ++round) {
            emit text1->customContextMenuRequested(QPoint(10, 10));
            // A QPointer becomes null when the menu is deleted, so the test can wait for that
            // instead of keeping a dangling pointer.
            QPointer<QMenu> menu = form.findChild<QMenu*>("statusLogMenu");
            QVERIFY(menu != nullptr && menu->isVisible());
            QAction* chosen = form.findChild<QAction*>(action);
            QVERIFY(chosen != nullptr);
            // Counts taken before the click; a round counts as done once the log grew or an
            // address was opened, and no run is going on.
            const qsizetype before = form.statusLog().size();
            const qsizetype openedBefore = desktop.opened.size();
            // Clicks the middle of the chosen entry, so the choice goes through the menu's own
            // mouse handling.
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
            QTRY_VERIFY(menu.isNull());  // closed and freed
            QTRY_VERIFY((form.statusLog().size() > before || desktop.opened.size() > openedBefore) &&
                        !form.isRunning());
        }
        // Puts back the time used by the other tests.
        qputenv("SOURCE_DATE_EPOCH", "1796000000");
        form.close();
    }

    // Qt's own texts (standard buttons) speak Japanese once its translations are loaded.
    void qtTextsAreJapanese()
    {
        QTranslator* translator = installQtTranslations();
        // A null translator means Qt's translations could not be loaded.
        QVERIFY2(translator != nullptr, "qt6-translations-l10n is not installed");
        QDialogButtonBox buttons(QDialogButtonBox::Cancel);
        const QString cancel = buttons.button(QDialogButtonBox::Cancel)->text();
        // Removed and deleted before the comparison, because a failing QCOMPARE returns at once
        // and would leave the translator installed for later tests.
        QCoreApplication::removeTranslator(translator);
        delete translator;
        QCOMPARE(cancel, QString("キャンセル"));
    }

    // The desktop entry's Exec line gives the editor's command for the diary.
    void editorCommandFromTheDesktopEntry()
    {
        // A path with non-ASCII letters and a space, to show it stays one argument.
        const QString file = "/d/日記 1/mirelta.txt";
        // Expected commands: %F and %f become the path, %U the file address, a line without a
        // field code gets the path appended, %c and %i vanish, %% becomes %, a quoted program
        // stays one argument, Terminal=true puts a terminal with -e in front, and an Exec only
        // outside [Desktop Entry] gives no command.
        struct Row {
            const char* name;
            const char* entry;
            QStringList command;
        } rows[] = {
            {"%F", "[Desktop Entry]\nName=Text\nExec=gnome-text-editor %F\n", {"gnome-text-editor", file}},
            {"%U as an address",
             "[Desktop Entry]\nExec=kate -b %U\n",
             {"kate", "-b", QUrl::fromLocalFile(file).toString()}},
            {"no field code", "[Desktop Entry]\nExec=mousepad\n", {"mousepad", file}},
            {"quotes and other codes",
             "[Desktop Entry]\nExec=\"/opt/my editor/ed\" --name=%c %i %f 100%%\n",
             {"/opt/my editor/ed", "--name=", file, "100%"}},
            {"in a terminal",
             "[Desktop Entry]\nExec=vim %F\nTerminal=true\n",
             {"x-terminal-emulator", "-e", "vim", file}},
            {"only in another group", "[Desktop Action new]\nExec=other %F\n[Desktop Entry]\nName=x\n", {}},
        };
        for (const Row& row : rows) {
            // Prints the row's name, since QCOMPARE inside a loop otherwise does not say which row
            // failed.
            qInfo() << row.name;
            QCOMPARE(editorCommand(QString::fromUtf8(row.entry), file), row.command);
        }
    }

    // A folder or its diary dropped on the window opens it; anything else is refused.
    void droppedFolderOpens()
    {
        SampleFolder sample;
        SampleFolder other;
        SampleFolder third;
        Form1 form(sample.folder());
        FakeDesktop desktop;
        desktop.install(form);
        QVERIFY(!form.Form_Load().has_value());
        // Sends the drag-enter event first and sends the drop only if the window accepted it; the
        // return value says whether it was accepted.
        const auto drop = [&](const QString& path) {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(path)});
            QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&form, &enter);
            if (!enter.isAccepted())
                return false;
            QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&form, &dropped);
            return true;
        };
        // A file that is not the diary is refused at drag-enter, and the folder stays the same.
        QVERIFY(!drop(other.path("tuki.txt")));
        QCOMPARE(form.folder(), sample.folder());
        QVERIFY(drop(other.dir.path()));
        QCOMPARE(absoluteFolder(form.folder()), absoluteFolder(other.folder()));
        // Dropping a diary file opens the folder that holds it and remembers that folder.
        QVERIFY(drop(third.path("mirelta.txt")));
        QCOMPARE(absoluteFolder(form.folder()), absoluteFolder(third.folder()));
        QCOMPARE(rememberedFolder().value(), absoluteFolder(third.folder()));
    }

    // The last five folders, the latest first, each once; one picked from the menu opens.
    void recentFoldersInTheMenu()
    {
        // Seven folders remembered in order, kept alive until the end so each path still exists
        // when the menu opens it.
        std::vector<std::unique_ptr<SampleFolder>> samples;
        for (int i = 0; i < 7; ++i) {
            samples.push_back(std::make_unique<SampleFolder>());
            rememberFolder(resolved(samples.back()->folder()));
        }
        // Remembered again, so it moves to the front rather than appearing twice.
        rememberFolder(resolved(samples[4]->folder()));  // again: moves to the front
        std::vector<fs::path> expected;
        // After 0 to 6 the list, latest first and cut to five, is 6, 5, 4, 3, 2; remembering 4
        // again gives 4, 6, 5, 3, 2.
        for (int i : {4, 6, 5, 3, 2})
            expected.push_back(absoluteFolder(samples[i]->folder()));
        QCOMPARE(recentFolders(), expected);

        Form1 form(samples[0]->folder());
        QVERIFY(!form.Form_Load().has_value());
        auto* recent = form.findChild<QMenu*>("recentFoldersMenu");
        // The menu is filled when it is about to show, so the signal is emitted before its actions
        // are read.
        emit recent->aboutToShow();
        QCOMPARE(recent->actions().size(), 5);
        // The third entry is samples[5], shown as its native path.
        QCOMPARE(recent->actions()[2]->text(), QString::fromStdString(expected[2].native()));
        recent->actions()[2]->trigger();
        QCOMPARE(absoluteFolder(form.folder()), expected[2]);
        // Opening from the menu moves the folder to the front of the list.
        QCOMPARE(recentFolders().front(), expected[2]);
    }

    // A folder without a diary, picked in the chooser, is offered as a new diary: declined, the
    // window stays; accepted, the new diary is written and opened.
    void folderWithoutDiaryIsOfferedAsNew()
    {
        SampleFolder sample;
        QTemporaryDir empty;
        Form1 form(sample.folder());
        FakeDesktop desktop;
        desktop.install(form);
        QVERIFY(!form.Form_Load().has_value());
        // The same empty folder for both attempts below.
        desktop.picks = {fs::path(empty.path().toStdString()), fs::path(empty.path().toStdString())};
        form.findChild<QAction*>("chooseFolder")->trigger();
        // One offer naming the folder; declining keeps the window where it was and writes nothing
        // into the folder.
        QCOMPARE(desktop.newDiaryOffers, QStringList{empty.path()});
        QCOMPARE(form.folder(), sample.folder());
        QVERIFY(QDir(empty.path()).isEmpty());

        desktop.acceptNewDiary = true;
        form.findChild<QAction*>("chooseFolder")->trigger();
        QCOMPARE(desktop.newDiaryOffers.size(), 2);
        // Accepted: the window moves to the new folder, which now holds the diary and its settings
        // file.
        QCOMPARE(absoluteFolder(form.folder()), absoluteFolder(empty.path().toStdString()));
        QVERIFY(QFile::exists(empty.filePath("mirelta.txt")));
        QVERIFY(QFile::exists(empty.filePath("mirelta.toml")));
        form.findChild<QPushButton*>("re_mirelta")->click();
        // The new diary can be run at once.
        QCOMPARE(runsIn(form), 1);
    }

    void ctrlQEndsTheProgram()
    {
        SampleFolder sample;
        Form1 form(sample.folder());
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QVERIFY(!form.Form_Load().has_value());
        // Ctrl+Q closes the window, waited for because the close may be queued.
        QTest::keySequence(&form, QKeySequence("Ctrl+Q"));
        QTRY_VERIFY(!form.isVisible());
    }

    // A rebuild after a save that fails is told outside the window too, with its problem; a run
    // from the button that fails is not.
    void failedRebuildOnSaveNotifies()
    {
        SampleFolder sample;
        Form1 form(sample.folder());
        FakeDesktop desktop;
        desktop.install(form);
        QVERIFY(!form.Form_Load().has_value());
        // Renaming a footer file the run needs makes every run fail, with that file named in the
        // problem.
        QFile::rename(sample.path("footer_tuki.txt"), sample.path("footer.moved"));
        form.findChild<QPushButton*>("re_mirelta")->click();
        // The failed run from the button sends no notification.
        QVERIFY(desktop.notified.isEmpty());
        form.setRebuildOnSave(true, 0);
        saveByRename(sample.path("mirelta.txt"), readFile(sample.path("mirelta.txt")) + "<par>\r\nmore\r\n");
        // The failed rebuild after a save sends exactly one, naming the missing footer.
        QTRY_COMPARE(desktop.notified.size(), 1);
        QVERIFY2(desktop.notified[0].contains("footer_tuki.txt"), qPrintable(desktop.notified[0]));
    }

    // A save during a run gives one more run, after the one going on has finished.
    void aRunInProgressFinishesBeforeTheNext()
    {
        SampleFolder sample;
        // A large diary, so a run lasts long enough for a save to land during it.
        const std::string diary = largeDiary().substr(0, 400000);
        writeFile(sample.path("mirelta.txt"), diary);
        Form1 form(sample.folder());
        // The run takes events while it works, which is what lets the zero timer below fire during
        // the click.
        form.processEventsAtEveryPoint();
        QVERIFY(!form.Form_Load().has_value());
        form.setRebuildOnSave(true, 0);
        bool savedDuringRun = false;
        // Fires inside the run started by the click; `savedDuringRun` proves the save came
        // mid-run.
        QTimer::singleShot(0, &form, [&] {
            savedDuringRun = form.isRunning();
            saveByRename(sample.path("mirelta.txt"), diary + "<par>\r\nsaved during the run\r\n");
        });
        form.findChild<QPushButton*>("re_mirelta")->click();
        QVERIFY(savedDuringRun);
        // The click returns after the first run; the save gives a second run only after that.
        QCOMPARE(runsIn(form), 1);
        QTRY_COMPARE_WITH_TIMEOUT(runsIn(form), 2, 60000);
        QVERIFY(!form.isRunning());
        // The diary cut short may give warnings of the check after each run: only the runs count.
        QStringList log = form.statusLog().split("\r\n");
        log.removeIf([](const QString& line) { return line.startsWith("注意:"); });
        // Two runs: the first logs messages 1 to 11, the second 2 to 11 without repeating message
        // 1.
        QCOMPARE(log.join("\r\n"), messages({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
        // The second run read the diary saved during the first.
        QVERIFY(readFile(sample.path("202612_1.html")).find("saved during the run") != std::string::npos);
    }
};

// Makes a new test object for the program that runs the tests; the caller owns it.
std::unique_ptr<QObject> newWindowLoopTest()
{
    return std::make_unique<WindowLoopTest>();
}

#include "window_loop_test.moc"
