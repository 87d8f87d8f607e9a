/*
 * Fills a WindowHooks with lambdas over Qt dialogs, QDesktopServices, the text/plain editor and
 * the session D-Bus. Each question dialog runs modally through `exec` and gives true only when its
 * own accept button was the one clicked, so Escape, the close button or the other button all count
 * as no. `checkDiary` is not set here.
 */
#include "window_hooks.h"

#include "text_editor.h"
#include "version.h"
#include "window_text.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

WindowHooks desktopHooks()
{
    WindowHooks hooks;
    hooks.chooseFolder = [](QWidget* parent) -> std::optional<std::filesystem::path> {
        const QString folder = QFileDialog::getExistingDirectory(parent, kChooseFolderTitle);
        // An empty string is what the dialog gives on cancel.
        if (folder.isEmpty())
            return std::nullopt;
        // encodeName gives the local 8-bit bytes, so the path names the folder as the file system
        // spells it.
        return std::filesystem::path(QFile::encodeName(folder).toStdString());
    };
    hooks.offerAnotherFolder = [](QWidget* parent, const QString& message) {
        // Yes is the default, so Enter picks another folder.
        return QMessageBox::question(parent, kCaption, message, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
               QMessageBox::Yes;
    };
    hooks.showStartFailure = [](QWidget* parent, const QString& message) {
        QMessageBox::critical(parent, kCaption, message);
    };
    hooks.askAgreement = [](QWidget* parent, const QString& question) {
        QMessageBox box(QMessageBox::Question, kCaption, question, QMessageBox::NoButton, parent);
        QPushButton* allow = box.addButton(windowText("Window", "Allow"), QMessageBox::AcceptRole);
        // "Not now" is the default button, so Enter does not allow the settings.
        box.setDefaultButton(box.addButton(windowText("Window", "Not now"), QMessageBox::RejectRole));
        box.exec();
        return box.clickedButton() == allow;
    };
    hooks.askStopPublish = [](QWidget* parent, const QString& command) {
        QMessageBox box(
            QMessageBox::Question, kCaption,
            windowText("Window", "The publish command is still running:\n%1\n\nStop it and quit?").arg(command),
            QMessageBox::NoButton, parent);
        QPushButton* stop = box.addButton(windowText("Window", "Stop and quit"), QMessageBox::AcceptRole);
        // "Do not quit" is the default, so Enter keeps the window and the command running.
        box.setDefaultButton(box.addButton(windowText("Window", "Do not quit"), QMessageBox::RejectRole));
        box.exec();
        return box.clickedButton() == stop;
    };
    hooks.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    hooks.openInEditor = [](const std::filesystem::path& file) { return openInTextEditor(file); };
    hooks.offerNewDiary = [](QWidget* parent, const QString& folder) {
        QMessageBox box(QMessageBox::Question, kCaption,
                        windowText("Window",
                                   "The folder %1 holds no diary mirelta.txt.\nWrite a new diary here (mirelta.txt, "
                                   "five templates, mirelta.toml)?")
                            .arg(folder),
                        QMessageBox::NoButton, parent);
        QPushButton* create = box.addButton(windowText("Window", "Write a new diary"), QMessageBox::AcceptRole);
        // No default button is set here.
        box.addButton(QMessageBox::Cancel);
        box.exec();
        return box.clickedButton() == create;
    };
    hooks.confirmNewMonth = [](QWidget* parent, const QString& diary) {
        QMessageBox box(
            QMessageBox::Question, kCaption,
            windowText("Window", "Finish this month's page, move the diary %1 to archive and start a new month?")
                .arg(diary),
            QMessageBox::NoButton, parent);
        QPushButton* start = box.addButton(windowText("Menu", "Start a new month"), QMessageBox::AcceptRole);
        // Cancel is the default, so Enter does not move the diary.
        box.setDefaultButton(box.addButton(QMessageBox::Cancel));
        box.exec();
        return box.clickedButton() == start;
    };
    hooks.notify = [](const QString& title, const QString& body) {
        const QString service = QStringLiteral("org.freedesktop.Notifications");
        QDBusConnection bus = QDBusConnection::sessionBus();
        // Returns quietly when there is no session bus or no notification service, so no call is
        // made that would fail.
        if (!bus.isConnected() || bus.interface() == nullptr || !bus.interface()->isServiceRegistered(service))
            return;
        QDBusMessage call =
            QDBusMessage::createMethodCall(service, "/org/freedesktop/Notifications", service, "Notify");
        // Notify's arguments in order: application name, 0 to replace no earlier notification,
        // icon, summary, body, no actions, no hints, and -1 for the server's own timeout.
        call << QStringLiteral("mirelta") << 0u << QStringLiteral("mirelta") << title << body << QStringList()
             << QVariantMap() << -1;
        // NoBlock sends the call without waiting for its reply, so the window is not held up.
        bus.call(call, QDBus::NoBlock);
    };
    return hooks;
}
