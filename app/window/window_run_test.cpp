// WindowRun on its own: what a run's end decides (a close, the run a save asked for, nothing),
// what a failure shows, and the state an end asked for during the agreement question leaves.
#include "window_run.h"

#include "file_error.h"
#include "run_gate.h"
#include "scratch_texts.h"
#include "window_test_support.h"

#include <QTest>

#include <functional>
#include <string>
#include <vector>

namespace {

// A window that records what the run gives it.
struct Recorder {
    std::vector<std::string> messages;
    std::vector<std::pair<QString, bool>> failures;  // message, afterSave
    WindowRun::Window window()
    {
        return {[this](std::string_view message) { messages.emplace_back(message); }, [](const ScratchTexts&) {},
                [](ScratchTexts&) {},
                [this](const QString& message, bool afterSave) { failures.emplace_back(message, afterSave); }};
    }
};

}  // namespace

class WindowRunTest : public QObject {
    Q_OBJECT

private slots:
    // Each way a run's body can end, and what the window is told to do after it.
    void endOfARun()
    {
        struct Row {
            const char* name;
            std::function<void(WindowRun& run, ScratchTexts& scratch)> body;
            bool afterSave;
            WindowRun::After after;
            std::vector<std::string> messages;
            int failures;
        } rows[] = {
            {"a good run",
             [](WindowRun& run, ScratchTexts&) { run.appendStatus("done"); },
             false,
             WindowRun::After::Nothing,
             {"done"},
             0},
            {"ended at an event point",
             [](WindowRun& run, ScratchTexts& scratch) {
                 QVERIFY(run.endAtNextPoint());
                 run.eventPoint(scratch);
             },
             false,
             WindowRun::After::Close,
             {},
             0},
            {"refused by the gate",
             [](WindowRun&, ScratchTexts&) { throw RunRefused("not agreed"); },
             false,
             WindowRun::After::Nothing,
             {"not agreed"},
             0},
            {"a file error after a save",
             [](WindowRun&, ScratchTexts&) { throw FileError(FailureKind::ReadFailed, "mirelta.txt", 3); },
             true,
             WindowRun::After::Nothing,
             {},
             1},
            {"a save during the run",
             [](WindowRun& run, ScratchTexts&) { run.saved(); },
             false,
             WindowRun::After::RunAgain,
             {},
             0},
        };
        for (const Row& row : rows) {
            Recorder recorder;
            WindowRun run(recorder.window());
            run.processEventsAtEveryPoint();
            ScratchTexts scratch;
            const WindowRun::After after = run.run([&] { row.body(run, scratch); }, row.afterSave);
            QVERIFY2(after == row.after, row.name);
            QVERIFY2(run.state() == WindowRun::State::Idle, row.name);
            QVERIFY2(recorder.messages == row.messages, row.name);
            QVERIFY2(int(recorder.failures.size()) == row.failures, row.name);
            if (row.failures > 0) {
                QVERIFY2(recorder.failures[0].first.contains("mirelta.txt"), row.name);
                QCOMPARE(recorder.failures[0].second, row.afterSave);
            }
        }
    }

    // "end mirelta" while the agreement question is open: the run still ends at its next event
    // point once the question is answered, and the window then closes.
    void endDuringTheQuestionEndsTheRun()
    {
        Recorder recorder;
        WindowRun run(recorder.window());
        run.processEventsAtEveryPoint();
        ScratchTexts scratch;
        bool reachedAfterQuestion = false;
        const WindowRun::After after = run.run([&] {
            const bool answer = run.ask([&] {
                [&] { QVERIFY(run.state() == WindowRun::State::Asking); }();
                return run.endAtNextPoint();
            });
            QVERIFY(answer);
            QVERIFY(run.state() == WindowRun::State::Ending);
            run.eventPoint(scratch);
            reachedAfterQuestion = true;
        });
        QVERIFY(!reachedAfterQuestion);
        QVERIFY(after == WindowRun::After::Close);
    }

    // Outside a run there is nothing to end, and a save taken by a run is not run again.
    void idleAndTakenSaves()
    {
        Recorder recorder;
        WindowRun run(recorder.window());
        QVERIFY(!run.endAtNextPoint());
        QVERIFY(run.state() == WindowRun::State::Idle);
        run.saved();
        QVERIFY(run.takeSave());
        QVERIFY(!run.takeSave());
        QVERIFY(run.run([] {}) == WindowRun::After::Nothing);
    }
};

std::unique_ptr<QObject> newWindowRunTest()
{
    return std::make_unique<WindowRunTest>();
}

#include "window_run_test.moc"
