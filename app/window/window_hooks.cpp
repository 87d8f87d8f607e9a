#include "window_hooks.h"

#include "text_editor.h"
#include "version.h"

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
        if (folder.isEmpty())
            return std::nullopt;
        return std::filesystem::path(QFile::encodeName(folder).toStdString());
    };
    hooks.offerAnotherFolder = [](QWidget* parent, const QString& message) {
        return QMessageBox::question(parent, kCaption, message, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
               QMessageBox::Yes;
    };
    hooks.showStartFailure = [](QWidget* parent, const QString& message) {
        QMessageBox::critical(parent, kCaption, message);
    };
    hooks.askAgreement = [](QWidget* parent, const QString& question) {
        QMessageBox box(QMessageBox::Question, kCaption, question, QMessageBox::NoButton, parent);
        QPushButton* allow = box.addButton(QStringLiteral("許可する"), QMessageBox::AcceptRole);
        box.setDefaultButton(box.addButton(QStringLiteral("今はしない"), QMessageBox::RejectRole));
        box.exec();
        return box.clickedButton() == allow;
    };
    hooks.askStopPublish = [](QWidget* parent, const QString& command) {
        QMessageBox box(QMessageBox::Question, kCaption,
                        QStringLiteral("公開のコマンドがまだ動いています:\n%1\n\n止めて終わりますか？").arg(command),
                        QMessageBox::NoButton, parent);
        QPushButton* stop = box.addButton(QStringLiteral("止めて終わる"), QMessageBox::AcceptRole);
        box.setDefaultButton(box.addButton(QStringLiteral("終わらない"), QMessageBox::RejectRole));
        box.exec();
        return box.clickedButton() == stop;
    };
    hooks.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    hooks.openInEditor = [](const std::filesystem::path& file) { return openInTextEditor(file); };
    hooks.offerNewDiary = [](QWidget* parent, const QString& folder) {
        QMessageBox box(QMessageBox::Question, kCaption,
                        QStringLiteral("フォルダ %1 には日記 mirelta.txt がありません。\n"
                                       "ここに新しい日記（mirelta.txt、ひな形 5 つ、mirelta.toml）を作りますか？")
                            .arg(folder),
                        QMessageBox::NoButton, parent);
        QPushButton* create = box.addButton(QStringLiteral("新しい日記を作る"), QMessageBox::AcceptRole);
        box.addButton(QMessageBox::Cancel);
        box.exec();
        return box.clickedButton() == create;
    };
    hooks.confirmNewMonth = [](QWidget* parent, const QString& diary) {
        QMessageBox box(
            QMessageBox::Question, kCaption,
            QStringLiteral("今月のページを仕上げ、日記 %1 を archive に移して新しい月を始めますか？").arg(diary),
            QMessageBox::NoButton, parent);
        QPushButton* start = box.addButton(QStringLiteral("新しい月を始める"), QMessageBox::AcceptRole);
        box.setDefaultButton(box.addButton(QMessageBox::Cancel));
        box.exec();
        return box.clickedButton() == start;
    };
    hooks.notify = [](const QString& title, const QString& body) {
        const QString service = QStringLiteral("org.freedesktop.Notifications");
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected() || bus.interface() == nullptr || !bus.interface()->isServiceRegistered(service))
            return;
        QDBusMessage call =
            QDBusMessage::createMethodCall(service, "/org/freedesktop/Notifications", service, "Notify");
        call << QStringLiteral("mirelta") << 0u << QStringLiteral("mirelta") << title << body << QStringList()
             << QVariantMap() << -1;
        bus.call(call, QDBus::NoBlock);
    };
    return hooks;
}
