#pragma once
// What the window asks of the desktop: a folder chooser, questions and messages in dialogs,
// opening a file or folder in the person's own programs, and the diary check. Tests put in
// their own so that no real dialog opens and the opened addresses can be looked at.

#include <QString>
#include <QUrl>

#include <filesystem>
#include <functional>
#include <optional>

class QWidget;

struct WindowHooks {
    // The folder the person picks; nothing when they cancel.
    std::function<std::optional<std::filesystem::path>(QWidget* parent)> chooseFolder;
    // Tells of a start-up that failed in a folder the person picked; true to pick another.
    std::function<bool(QWidget* parent, const QString& message)> offerAnotherFolder;
    // Tells of a start-up that failed in the folder given on the command line.
    std::function<void(QWidget* parent, const QString& message)> showStartFailure;
    // Opens a file or folder with the desktop's default program; false when that failed.
    std::function<bool(const QUrl& url)> openUrl;
    // Asks whether the folder's settings that reach outside it (`question` shows the folder, the
    // command and the output folder) may act; true to allow them from now on.
    std::function<bool(QWidget* parent, const QString& question)> askAgreement;
    // Asks, as the window closes, whether to stop the publish command `command` still running;
    // true to stop it and close, false to keep the window open.
    std::function<bool(QWidget* parent, const QString& command)> askStopPublish;
    // Opens a text file in the desktop's text editor; false when there is none or it failed.
    std::function<bool(const std::filesystem::path& file)> openInEditor;
    // Offers to start a new diary in `folder`, which holds none; true to write one there.
    std::function<bool(QWidget* parent, const QString& folder)> offerNewDiary;
    // Asks before a new month moves the diary `diary` into the archive; true to go on.
    std::function<bool(QWidget* parent, const QString& diary)> confirmNewMonth;
    // Tells the person outside the window (a desktop notification); does nothing where no
    // notification service runs.
    std::function<void(const QString& title, const QString& body)> notify;
    // Checks the diary of the window's folder; when unset, the window lists the problems in
    // its log itself.
    std::function<void(QWidget* parent)> checkDiary;
};

// The hooks of a real desktop: Qt dialogs, QDesktopServices, the text editor for text/plain and
// freedesktop notifications over D-Bus.
WindowHooks desktopHooks();

// The title of the folder chooser.
inline const QString kChooseFolderTitle = QStringLiteral("日記のフォルダを選んでください");
