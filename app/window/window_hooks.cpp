#include "window_hooks.h"

#include "version.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>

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
    hooks.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return hooks;
}
