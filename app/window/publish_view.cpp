#include "publish_view.h"

#include "generation_run.h"
#include "status_log.h"
#include "window_text.h"

namespace {

// A command's output in the log: its last lines, each cut at a length a person can still read.
const QString kPublishPrefix = QStringLiteral("公開: ");
constexpr int kKeptOutputLines = 1000;
constexpr qsizetype kLongestOutputLine = 4096;

}  // namespace

PublishView::PublishView(StatusLog& log, Message message, Run runAfter)
    : log_(log), message_(std::move(message)), run_(std::move(runAfter))
{
}

PublishView::~PublishView()
{
    step_.stop();  // closing asked first; nothing is left running behind the window
}

void PublishView::start(const RunResult& result)
{
    if (result.publish.empty())
        return;  // the command the run's gate admitted, or none
    command_ = QString::fromStdString(result.publish);
    log_.beginOutput(kPublishPrefix, kKeptOutputLines);
    lines_ =
        std::make_unique<OutputLines>([this](const QString& line) { log_.appendOutput(line); }, kLongestOutputLine);
    step_.start(
        result, [this](QByteArrayView bytes) { lines_->feed(bytes); },
        [this](const PublishStep::Outcome& done) { ended(done); });
}

void PublishView::ended(const PublishStep::Outcome& done)
{
    if (lines_)
        lines_->finish();
    log_.endOutput();
    message_((kPublishPrefix + (done.succeeded ? windowText("Publish", "done") : done.problem)).toStdString());
    if (runAfter_) {
        runAfter_ = false;
        run_();
    }
}
