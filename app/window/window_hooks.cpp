#include "window_hooks.h"

#include "version.h"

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
    return hooks;
}
