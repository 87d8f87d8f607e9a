#pragma once
// The publish command after a window's run, as the window shows it: the command's output lines
// in the status log under "公開: " (the last ones kept, each cut at a readable length), its end as
// a line of its own, and a run asked for meanwhile started once it has ended, since the command
// may still read the pages.

#include "output_lines.h"
#include "publish_step.h"

#include <QString>

#include <functional>
#include <memory>
#include <string_view>

class StatusLog;
struct RunResult;

class PublishView {
public:
    using Message = std::function<void(std::string_view message)>;
    using Run = std::function<void()>;

    // Output goes to `log`; the closing line to `message` (a status message as a run's);
    // `runAfter` is called when the command ends after a run was asked for.
    PublishView(StatusLog& log, Message message, Run runAfter);
    ~PublishView();  // stops a command still running

    // Starts the command the run's gate admitted (none when result.publish is empty).
    void start(const RunResult& result);
    bool isRunning() const { return step_.isRunning(); }
    // The command running, as the person is asked whether to stop it.
    const QString& command() const { return command_; }
    // A run asked for while the command runs: started after it.
    void runAfterIt() { runAfter_ = true; }
    // The window works in another folder: no run waits.
    void forgetRunAfter() { runAfter_ = false; }
    void stop() { step_.stop(); }

private:
    void ended(const PublishStep::Outcome& done);

    StatusLog& log_;
    Message message_;
    Run run_;
    QString command_;
    bool runAfter_ = false;
    std::unique_ptr<OutputLines> lines_;
    PublishStep step_;  // last, so that a command still running is waited for first
};
