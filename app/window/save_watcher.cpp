#include "save_watcher.h"

#include "folder_watch.h"

#include <QSocketNotifier>

// The notifier is declared after the watch, so it is gone before the descriptor it listens to
// is closed.
struct SaveWatcher::Watching {
    explicit Watching(const std::filesystem::path& folder) : watch(folder) {}

    FolderWatch watch;
    QSocketNotifier notifier{watch.descriptor(), QSocketNotifier::Read};
};

SaveWatcher::SaveWatcher(QObject* parent) : QObject(parent)
{
    quiet_.setSingleShot(true);
    quiet_.setInterval(300);
    connect(&quiet_, &QTimer::timeout, this, &SaveWatcher::saved);
}

SaveWatcher::~SaveWatcher() = default;

void SaveWatcher::start(const std::filesystem::path& folder)
{
    auto watching = std::make_unique<Watching>(folder);
    connect(&watching->notifier, &QSocketNotifier::activated, this, &SaveWatcher::readNotifications);
    quiet_.stop();
    watching_ = std::move(watching);
}

void SaveWatcher::stop()
{
    watching_.reset();
    quiet_.stop();
}

void SaveWatcher::readNotifications()
{
    if (watching_ == nullptr)
        return;
    if (watching_->watch.inputChanged())
        quiet_.start();  // each change starts the quiet time again
    if (watching_->watch.folderGone()) {
        stop();
        emit folderGone();
    }
}
