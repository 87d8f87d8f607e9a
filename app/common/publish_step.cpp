/*
 * Runs a finished run's publish command in its working folder. begin parses the command and
 * prepares a QProcess, launch starts it in a process group of its own, and outcome turns its end
 * into a result. run waits in place and can stop the command on a signal; the two start forms
 * report through callbacks from the Qt event loop, and one of them also passes output as it comes.
 * stop signals the whole group, waits out a grace period, then kills what is left. A step runs one
 * command at a time, since begin first waits for any earlier one.
 */
#include "publish_step.h"

#include <QFile>
#include <QProcessEnvironment>

#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <signal.h>
#include <unistd.h>

#include "generation_run.h"
#include "message_text.h"
#include "run_host.h"

#include <algorithm>
#include <utility>

// One absolute, normalized path per page, each ending in a newline; a page whose absolute form
// fails stays as given.
QByteArray pagesVariable(const std::vector<std::filesystem::path>& pages)
{
    QByteArray value;
    for (const std::filesystem::path& page : pages) {
        // Whole paths: the command runs in the working folder, not where mirelta was started.
        std::error_code error;
        std::filesystem::path whole = std::filesystem::absolute(page, error);
        const std::string path = (error ? page : whole.lexically_normal()).native();
        value.append(path.data(), qsizetype(path.size())).append('\n');
    }
    return value;
}

namespace {

// Whether any process of `group` is left.
bool groupAlive(qint64 group)
{
    // Signal 0 with a negative id only probes whether the group still has members.
    return group > 0 && ::kill(pid_t(-group), 0) == 0;
}

void pause(long milliseconds)
{
    // The whole span goes into tv_nsec, which must stay under a second; callers pass at most 20.
    const timespec span{0, milliseconds * 1000000L};
    ::nanosleep(&span, nullptr);
}

}  // namespace

// Drops the callback before waiting, so a command still running ends without reporting to an owner
// being destroyed.
PublishStep::~PublishStep()
{
    if (folderFd_ >= 0)
        ::close(folderFd_);
    if (process_ && process_->state() != QProcess::NotRunning) {
        finished_ = nullptr;
        process_->waitForFinished(-1);
    }
}

bool PublishStep::begin(const RunResult& result)
{
    // Any earlier command is waited out before its QProcess is replaced.
    wait();
    group_ = 0;
    command_ = QString::fromUtf8(result.publish);
    startProblem_.clear();
    const QStringList words = QProcess::splitCommand(command_);
    // An empty or blank command means there is no publish step: false, and no process is made.
    if (command_.trimmed().isEmpty())
        return false;
    process_ = std::make_unique<QProcess>();
    // A command that splits into no words becomes a problem that outcome reports instead of a
    // start; true says there is a step.
    if (words.isEmpty()) {
        startProblem_ =
            QString::fromStdString(MIRELTA_TR("Publish", "the publish command cannot be read: %1")).arg(command_);
        return true;
    }
    // The folder is opened here, by its bytes: a name that is not UTF-8 would not survive a QString.
    const int folderFd = ::open(result.folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) {
        startProblem_ =
            QString::fromStdString(MIRELTA_TR("Publish", "cannot open the publish command's working folder (%1): %2"))
                .arg(QString::fromLocal8Bit(std::strerror(errno)),
                     QFile::decodeName(QByteArray::fromStdString(result.folder.native())));
        return true;
    }
    folderFd_ = folderFd;
    // In the child, between fork and exec: only async-signal-safe calls. Its own process group lets
    // a signal reach the command and all it started, and keeps Ctrl+C in the terminal for mirelta to pass on.
    // Put in the user's language here: the child may only copy it out.
    const std::string cannotEnter =
        "mirelta: " + MIRELTA_TR("Publish", "cannot change to the publish command's working folder") + "\n";
    // Captured by value, since the lambda runs in the child after fork.
    process_->setChildProcessModifier([folderFd, cannotEnter] {
        ::setpgid(0, 0);
        sigset_t none;
        // Clears the signal mask inherited from mirelta, so the command receives signals as usual.
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::signal(SIGPIPE, SIG_DFL);  // mirelta ignores it for itself; the command should not
        // A folder that cannot be entered ends the child with status 127 and the prepared message
        // on standard error.
        if (::fchdir(folderFd) != 0) {
            [[maybe_unused]] const ssize_t written = ::write(2, cannotEnter.data(), cannotEnter.size());
            ::_exit(127);
        }
    });
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Environment values are QStrings, so the paths are decoded with the file-name codec.
    environment.insert("MIRELTA_PAGES", QFile::decodeName(pagesVariable(result.pages)));
    process_->setProcessEnvironment(environment);
    // Standard input is the null device, so the command cannot read from the terminal.
    process_->setStandardInputFile(QProcess::nullDevice());
    process_->setProgram(words.first());
    process_->setArguments(words.mid(1));
    return true;
}

PublishStep::Outcome PublishStep::outcome()
{
    Outcome done;
    done.ran = true;
    if (!startProblem_.isEmpty()) {
        done.problem = startProblem_;
        return done;
    }
    // Only the callback forms merge output into the process; in forwarded mode it already went to
    // mirelta's own output.
    if (process_->processChannelMode() == QProcess::MergedChannels)
        done.output = process_->readAllStandardOutput();
    // Checked in this order: a failed start, then a crash, then a nonzero exit code; only a normal
    // exit with code 0 succeeds.
    if (process_->error() == QProcess::FailedToStart) {
        done.problem = QString::fromStdString(MIRELTA_TR("Publish", "cannot start the publish command: %1 (%2)"))
                           .arg(process_->program(), process_->errorString());
    } else if (process_->exitStatus() == QProcess::CrashExit) {
        done.problem = QString::fromStdString(MIRELTA_TR("Publish", "the publish command crashed: %1")).arg(command_);
    } else if (process_->exitCode() != 0) {
        done.problem = QString::fromStdString(MIRELTA_TR("Publish", "the publish command failed (exit code %1): %2"))
                           .arg(process_->exitCode())
                           .arg(command_);
    } else {
        done.succeeded = true;
    }
    return done;
}

void PublishStep::launch()
{
    process_->start();
    // Zero when the start failed, and stop then does nothing.
    group_ = process_->processId();
    if (group_ > 0)
        ::setpgid(pid_t(group_), pid_t(group_));  // also here, so that no signal finds the group not yet made
    ::close(std::exchange(folderFd_, -1));
}

PublishStep::Outcome PublishStep::run(const RunResult& result)
{
    return run(result, nullptr);
}

PublishStep::Outcome PublishStep::run(const RunResult& result, const std::function<int()>& endingSignal)
{
    if (!begin(result))
        return {};
    int endedBy = 0;
    if (startProblem_.isEmpty()) {
        process_->setProcessChannelMode(QProcess::ForwardedChannels);
        launch();
        // Without endingSignal it waits with no limit; with one it checks for a signal every 100
        // ms. The state check ends the loop when the wait returned false because the process had
        // already ended or never started.
        while (!process_->waitForFinished(endingSignal ? 100 : -1) && process_->state() != QProcess::NotRunning) {
            if (const int signal = endingSignal(); signal != 0) {
                stop(signal, kStopGrace);
                endedBy = signal;
                break;
            }
        }
    }
    Outcome done = outcome();
    // A stop overrides whatever outcome reported: the command counts as stopped.
    if (endedBy != 0) {
        done.succeeded = false;
        done.endedBy = endedBy;
        done.problem = QString::fromStdString(MIRELTA_TR("Publish", "stopped the publish command (signal %1): %2"))
                           .arg(endedBy)
                           .arg(command_);
    }
    return done;
}

bool PublishStep::start(const RunResult& result, Finished finished)
{
    // False only when there is no command; a start problem is reported through the callback before
    // this returns true.
    if (!begin(result))
        return false;
    finished_ = std::move(finished);
    if (!startProblem_.isEmpty()) {
        if (finished_)
            finished_(outcome());
        return true;
    }
    process_->setProcessChannelMode(QProcess::MergedChannels);
    QProcess* process = process_.get();
    // The callback is taken out with exchange, so a finished signal and a failed-start error, if
    // both arrive, report only once.
    QObject::connect(process, &QProcess::finished, process, [this] {
        if (finished_)
            std::exchange(finished_, nullptr)(outcome());
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart && finished_)
            std::exchange(finished_, nullptr)(outcome());
    });
    launch();
    return true;
}

bool PublishStep::start(const RunResult& result, Output output, Finished finished)
{
    if (!begin(result))
        return false;
    finished_ = std::move(finished);
    output_ = std::move(output);
    if (!startProblem_.isEmpty()) {
        if (finished_)
            std::exchange(finished_, nullptr)(outcome());
        return true;
    }
    process_->setProcessChannelMode(QProcess::MergedChannels);
    QProcess* process = process_.get();
    // Reads whatever is pending and hands it to output_, which stop clears.
    const auto pass = [this, process] {
        const QByteArray bytes = process->readAllStandardOutput();
        if (!bytes.isEmpty() && output_)
            output_(bytes);
    };
    QObject::connect(process, &QProcess::readyReadStandardOutput, process, pass);
    QObject::connect(process, &QProcess::finished, process, [this, pass] {
        pass();  // what came after the last notice
        if (finished_)
            std::exchange(finished_, nullptr)(outcome());
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart && finished_)
            std::exchange(finished_, nullptr)(outcome());
    });
    launch();  // in a group of its own, in the folder named by its bytes
    return true;
}

void PublishStep::wait()
{
    if (process_ && process_->state() != QProcess::NotRunning)
        process_->waitForFinished(-1);
}

bool PublishStep::isRunning() const
{
    return process_ && process_->state() != QProcess::NotRunning;
}

void PublishStep::stop(int signal, std::chrono::milliseconds grace)
{
    if (!process_ || group_ <= 0)
        return;
    // Callbacks are cleared first, so a stopped command reports nothing.
    finished_ = nullptr;
    output_ = nullptr;
    ::kill(pid_t(-group_), signal);
    const auto deadline = std::chrono::steady_clock::now() + grace;
    const auto left = [&deadline] {
        const auto span =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        return std::max<long>(0, long(span.count()));
    };
    if (process_->state() != QProcess::NotRunning)
        process_->waitForFinished(int(left()));
    // What the command started may outlive it; the grace covers the whole group.
    while (groupAlive(group_) && left() > 0)
        pause(std::min(20L, left()));
    // After the grace, anything left in the group, or the command itself, gets SIGKILL.
    if (groupAlive(group_) || process_->state() != QProcess::NotRunning)
        ::kill(pid_t(-group_), SIGKILL);
    process_->waitForFinished(-1);
}

BatchPublish publishUntilSignal(const RunResult& result, const std::function<int()>& endingSignal)
{
    // A signal already pending ends with 128 plus its number, for example 130 for SIGINT (2).
    if (const int signal = endingSignal(); signal != 0 && !result.publish.empty())
        return {128 + signal, {}};  // ended before the command started: it is not started at all
    PublishStep step;
    // Flushed so the run's own messages come before the command's forwarded output.
    std::fflush(stdout);
    const PublishStep::Outcome done = step.run(result, endingSignal);
    // No command, or a success, gives the default BatchPublish.
    if (!done.ran || done.succeeded)
        return {};
    const std::string problem = done.problem.toStdString();
    std::fprintf(stderr, "mirelta: %s\n", problem.c_str());
    // Status 128 plus the signal when the command was stopped, otherwise 1; the problem is also
    // printed on standard error.
    return {done.endedBy != 0 ? 128 + done.endedBy : 1, problem};
}

void publishInWindow(PublishStep& step, const RunResult& result, RunHost& host)
{
    step.start(result, [&host](const PublishStep::Outcome& done) {
        // CRLF becomes LF and one trailing newline is dropped, so no empty last line is shown;
        // each output line, and then the result, get the same prefix.
        QString output = QString::fromUtf8(done.output).replace("\r\n", "\n");
        if (output.endsWith('\n'))
            output.chop(1);
        if (!output.isEmpty())
            for (const QString& line : output.split('\n'))
                host.appendStatus(("公開: " + line).toStdString());
        host.appendStatus(
            ("公開: " + (done.succeeded ? QString::fromStdString(MIRELTA_TR("Publish", "done")) : done.problem))
                .toStdString());
    });
}
