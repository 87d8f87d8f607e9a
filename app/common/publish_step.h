#pragma once
// The folder's publish command, run after a successful run in the working folder with the written
// files in MIRELTA_PAGES (one path a line). A run with --no-publish names no command, so none runs. The command is
// split into words as QProcess does and run without a shell, in a process group of its own, its working folder
// opened from the folder's bytes. A command that cannot start or fails is reported with its exit status; it
// never touches the pages.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct RunResult;

class PublishStep {
public:
    // The outcome of one command.
    struct Outcome {
        bool ran = false;  // false: there was no command
        bool succeeded = false;
        QByteArray output;  // what start()'s command wrote on either channel (run() passes both on)
        QString problem;    // why it failed (UTF-8, names the command and the exit status)
        int endedBy = 0;    // the signal the command's group was stopped with, or 0
    };
    using Finished = std::function<void(const Outcome&)>;
    // Takes the command's output as it comes, in pieces of any size.
    using Output = std::function<void(QByteArrayView bytes)>;

    PublishStep() = default;
    ~PublishStep();  // waits for a command still running
    PublishStep(const PublishStep&) = delete;
    PublishStep& operator=(const PublishStep&) = delete;

    // Runs the command of `result` (none when it is empty) and waits for it to end.
    Outcome run(const RunResult& result);
    // The same, asking `endingSignal` every tenth of a second: once it gives a signal, the command is
    // stopped with it (stop()) and the outcome names that signal in `endedBy`.
    Outcome run(const RunResult& result, const std::function<int()>& endingSignal);
    // Starts the command of `result` and returns; `finished` is called from the event loop when it
    // ends. Returns false (and calls nothing) when there is no command.
    bool start(const RunResult& result, Finished finished);
    // As start(), in a process group of its own, passing the output (both channels) to `output`
    // as it comes instead of keeping it: Outcome::output stays empty, so the memory held is bounded.
    bool start(const RunResult& result, Output output, Finished finished);
    // Waits for a command started earlier to end (before the next run writes the pages).
    void wait();
    bool isRunning() const;
    // Passes `signal` to the command's process group and waits for the group to end; what is left of
    // it after `grace` is killed (SIGKILL). Returns when the command has ended; nothing when none runs.
    // `finished` and the output of start() are not called for a stopped command.
    void stop(int signal = SIGTERM, std::chrono::milliseconds grace = kStopGrace);

    static constexpr std::chrono::milliseconds kStopGrace{5000};

private:
    bool begin(const RunResult& result);
    void launch();
    Outcome outcome();

    std::unique_ptr<QProcess> process_;
    qint64 group_ = 0;   // the command's process group (its process id), 0 before it started
    int folderFd_ = -1;  // the working folder, open between begin() and the start
    QString command_;
    QString startProblem_;
    Finished finished_;
    Output output_;
};

class RunHost;

// After a run without a window: runs the command with its output going to stdout and stderr,
// and reports a failure on stderr. `endingSignal` gives the signal received, or 0: when one came
// before or while the command runs, its group is stopped and the status is 128 + the signal.
// `problem` is the failure reported (UTF-8), empty on success.
struct BatchPublish {
    int status = 0;
    std::string problem;
};
BatchPublish publishUntilSignal(const RunResult& result, const std::function<int()>& endingSignal);
// After a run in the window: starts the command and, when it ends, appends its output and how it
// ended to the host's status log as "公開:" lines.
void publishInWindow(PublishStep& step, const RunResult& result, RunHost& host);

// The value of MIRELTA_PAGES for `pages`: each path, made whole, followed by a newline.
QByteArray pagesVariable(const std::vector<std::filesystem::path>& pages);
