#pragma once
// Rebuilding on save, for the window: watches the files a run reads in one folder and says when a
// burst of saves has ended (the folder quiet for a while) and when the folder is gone. Starting
// fails with std::system_error when the folder cannot be watched.

#include <QObject>
#include <QTimer>

#include <filesystem>
#include <memory>

class SaveWatcher : public QObject {
    Q_OBJECT

public:
    explicit SaveWatcher(QObject* parent = nullptr);
    ~SaveWatcher() override;

    // Watches `folder` from now on (instead of any folder watched so far).
    void start(const std::filesystem::path& folder);
    // Stops watching; a burst not yet ended is forgotten.
    void stop();
    bool isWatching() const { return watching_ != nullptr; }
    // How long the folder stays quiet before a burst counts as ended.
    void setQuietTime(int ms) { quiet_.setInterval(ms); }

signals:
    // A burst of saves of read files has ended.
    void saved();
    // The folder was removed or moved away; the watching has stopped.
    void folderGone();

private:
    void readNotifications();

    struct Watching;  // the inotify watch and the notifier that listens to it
    std::unique_ptr<Watching> watching_;
    QTimer quiet_;
};
