/*
 * Chooses the folder the window starts in, then runs the window. runWindow installs Qt's Japanese
 * texts, hands the run options to a Form1 and calls openFirstFolder. That function takes the given
 * folder, else the current folder when it holds a diary, else the remembered one, else asks the
 * person. It then tries setFolder, and after a failure in a picked folder it loops over new
 * choices. Only after a successful start does the window get its rebuild-on-save flag and enter
 * the event loop.
 */
#include "window_start.h"

#include "folder_path.h"
#include "form1.h"
#include "window_settings.h"
#include "window_text.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool openFirstFolder(Form1& form, const std::optional<std::filesystem::path>& given, int& status)
{
    WindowHooks& hooks = form.hooks();
    std::optional<std::filesystem::path> folder = given;
    bool picked = false;  // by the person, now or on an earlier start
    if (!folder) {
        std::error_code error;
        const std::optional<std::filesystem::path> remembered = rememberedFolder();
        // A diary in the current folder wins over the remembered folder and is not counted as
        // picked, so a failure there ends the start-up instead of offering another folder.
        if (holdsDiary(".")) {
            folder = ".";
        } else if (remembered && std::filesystem::is_directory(*remembered, error)) {
            folder = remembered;
            picked = true;
        } else {
            folder = hooks.chooseFolder(&form);
            picked = true;
        }
    }
    while (folder) {
        std::error_code error;
        // A new diary is offered only for a picked folder that exists but holds no diary.
        if (picked && hooks.offerNewDiary && std::filesystem::is_directory(*folder, error) && !holdsDiary(*folder))
            form.offerNewDiary(*folder);  // declined or failed: the start-up below says what is missing
        const std::optional<QString> failure = form.setFolder(*folder);
        if (!failure) {
            rememberFolder(form.resolvedFolder());
            return true;
        }
        const QString message = windowText("Window", "Could not start in the folder %1.\n%2")
                                    .arg(QString::fromStdString(resolved(*folder).shown), *failure);
        // A folder that was given or found in the current directory gets no second choice: the
        // failure is shown and the exit status is 1.
        if (!picked) {
            hooks.showStartFailure(&form, message);
            status = 1;
            return false;
        }
        if (!hooks.offerAnotherFolder(&form, message + windowText("Window", "\n\nChoose another folder?"))) {
            status = 1;
            return false;
        }
        // An empty choice ends the loop, which falls through to status 0 below.
        folder = hooks.chooseFolder(&form);
    }
    status = 0;  // the person cancelled the choice
    return false;
}

QTranslator* installQtTranslations()
{
    auto* translator = new QTranslator(QCoreApplication::instance());
    // The translator is parented to the application, so it lives as long as the application does;
    // on a failed load it is deleted and nullptr is returned.
    if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), "qtbase", "_",
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

int runWindow(const std::optional<std::filesystem::path>& given, const RunOptions& options)
{
    installQtTranslations();
    Form1 form;
    form.setRunOptions(options);
    int status = 0;
    if (!openFirstFolder(form, given, status))
        return status;
    // Read only after a successful start, so a window that never opens leaves the flag untouched.
    form.setRebuildOnSave(rememberedRebuildOnSave());
    form.show();
    return QApplication::exec();
}
