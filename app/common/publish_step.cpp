#include "publish_step.h"

#include <QFile>
#include <QProcessEnvironment>
#include <cstdio>

#include <signal.h>
#include <unistd.h>

#include "generation_run.h"
#include "run_host.h"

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

PublishStep::~PublishStep()
{
    if (process_ && process_->state() != QProcess::NotRunning) {
        finished_ = nullptr;
        process_->waitForFinished(-1);
    }
}

bool PublishStep::begin(const RunResult& result)
{
    wait();
    command_ = QString::fromUtf8(result.publish);
    startProblem_.clear();
    const QStringList words = QProcess::splitCommand(command_);
    if (command_.trimmed().isEmpty())
        return false;
    process_ = std::make_unique<QProcess>();
    if (words.isEmpty()) {
        startProblem_ = QString("公開のコマンドが読み取れません: %1").arg(command_);
        return true;
    }
    process_->setWorkingDirectory(QFile::decodeName(QByteArray::fromStdString(result.folder.native())));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("MIRELTA_PAGES", QFile::decodeName(pagesVariable(result.pages)));
    process_->setProcessEnvironment(environment);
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
    if (process_->processChannelMode() == QProcess::MergedChannels)
        done.output = process_->readAllStandardOutput();
    if (process_->error() == QProcess::FailedToStart) {
        done.problem =
            QString("公開のコマンドを起動できません: %1 (%2)").arg(process_->program(), process_->errorString());
    } else if (process_->exitStatus() == QProcess::CrashExit) {
        done.problem = QString("公開のコマンドが異常終了しました: %1").arg(command_);
    } else if (process_->exitCode() != 0) {
        done.problem =
            QString("公開のコマンドが失敗しました（終了コード %1）: %2").arg(process_->exitCode()).arg(command_);
    } else {
        done.succeeded = true;
    }
    return done;
}

PublishStep::Outcome PublishStep::run(const RunResult& result)
{
    if (!begin(result))
        return {};
    if (startProblem_.isEmpty()) {
        process_->setProcessChannelMode(QProcess::ForwardedChannels);
        process_->start();
        process_->waitForFinished(-1);
    }
    return outcome();
}

bool PublishStep::start(const RunResult& result, Finished finished)
{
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
    QObject::connect(process, &QProcess::finished, process, [this] {
        if (finished_)
            std::exchange(finished_, nullptr)(outcome());
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart && finished_)
            std::exchange(finished_, nullptr)(outcome());
    });
    process_->start();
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
    // A group of its own, so that stopping it also ends what it started (a shell's children).
    process_->setChildProcessModifier([] { ::setpgid(0, 0); });
    QProcess* process = process_.get();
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
    process_->start();
    return true;
}

void PublishStep::stop(int graceMs)
{
    if (!isRunning())
        return;
    finished_ = nullptr;
    output_ = nullptr;
    const pid_t group = pid_t(process_->processId());
    if (group > 0)
        ::kill(-group, SIGTERM);
    if (!process_->waitForFinished(graceMs)) {
        if (group > 0)
            ::kill(-group, SIGKILL);
        process_->kill();
        process_->waitForFinished(-1);
    }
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

int publishInBatch(const RunResult& result)
{
    PublishStep step;
    std::fflush(stdout);
    const PublishStep::Outcome done = step.run(result);
    if (!done.ran || done.succeeded)
        return 0;
    std::fprintf(stderr, "mirelta: %s\n", done.problem.toUtf8().constData());
    return 1;
}

void publishInWindow(PublishStep& step, const RunResult& result, RunHost& host)
{
    step.start(result, [&host](const PublishStep::Outcome& done) {
        QString output = QString::fromUtf8(done.output).replace("\r\n", "\n");
        if (output.endsWith('\n'))
            output.chop(1);
        if (!output.isEmpty())
            for (const QString& line : output.split('\n'))
                host.appendStatus(("公開: " + line).toStdString());
        host.appendStatus(("公開: " + (done.succeeded ? QString("終わりました") : done.problem)).toStdString());
    });
}
