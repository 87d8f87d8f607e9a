// mirelta: turns the diary mirelta.txt into its month page and index.html.

#include "agreement_gate.h"
#include "batch_runner.h"
#include "check_command.h"
#include "command_line.h"
#include "failure_text.h"
#include "folder_path.h"
#include "generation_run.h"
#include "month_commands.h"
#include "new_folder.h"
#include "page_time.h"
#include "serve_runner.h"
#include "version.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <QCoreApplication>

#ifdef MIRELTA_WINDOW
#include "window_start.h"

#include <QApplication>
#include <QMessageBox>
#endif

namespace {

int usageError(const std::string& problem)
{
    std::fprintf(stderr, "mirelta: %s\nTry 'mirelta --help'.\n", problem.c_str());
    return 2;
}

bool isSet(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// Everything main does; exceptions that escape it are reported by main.
int runProgram(int argc, char** argv)
{
    // The arguments are read as bytes before any application object exists: only an opened
    // window needs a display, so everything else works without one.
    const CommandLine line = parseCommandLine(argc, argv);
    if (!line.problem.empty())
        return usageError(line.problem);
    switch (line.mode) {
        case Mode::Help:
            std::fputs(helpText().c_str(), stdout);
            return 0;
        case Mode::Version:
            std::printf("mirelta %s\n", MIRELTA_VERSION);
            return 0;
        case Mode::Init:
            if (line.folder && line.folder->empty())
                return usageError("the folder name is empty");
            return writeNewFolder(line.folder.value_or("."), pageTime());  // SOURCE_DATE_EPOCH as the pages read it
        default:
            break;
    }

    std::optional<std::filesystem::path> folder;
    std::string folderProblem;
    if (line.folder) {
        FolderChoice choice = resolveFolder(*line.folder);
        folderProblem = std::move(choice.problem);
        folder = std::move(choice.folder);
    }
    if (!folderProblem.empty() && line.mode != Mode::Window)
        return usageError(folderProblem);
    if (line.mode == Mode::Check)
        return runCheckCommand(folder.value_or("."), line.folder.has_value());
    if (line.mode == Mode::Allow)
        return runAllowCommand(folder.value_or("."), !line.noPublish);
    RunOptions options;
    options.publish = !line.noPublish;
    if (line.mode == Mode::NewMonth || line.mode == Mode::RebuildAll) {
        QCoreApplication app(argc, argv);  // for the publish command
        options.waitForFolder = !line.noWait;
        const std::string given = line.folder.value_or("");
        return line.mode == Mode::NewMonth ? runNewMonth(folder.value_or("."), options, given)
                                           : runRebuildAll(folder.value_or("."), options, given);
    }
    if (line.mode == Mode::Batch || line.mode == Mode::Watch) {
        QCoreApplication app(argc, argv);  // for the publish command
        options.waitForFolder = !line.noWait;
        BatchRunner runner(folder.value_or("."), options, line.folder.value_or(""));
        runner.setQuiet(line.quiet);
        return line.mode == Mode::Batch ? runner.run() : runner.watch();
    }
    if (line.mode == Mode::Serve) {
        QCoreApplication app(argc, argv);  // for the publish command
        options.waitForFolder = !line.noWait;
        return runServe(folder.value_or("."), options, line.port, line.folder.value_or(""));
    }
#ifdef MIRELTA_WINDOW
    // Without a display Qt would abort; a platform named in QT_QPA_PLATFORM is left to Qt.
    if (!isSet("QT_QPA_PLATFORM") && !isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY"))
        return usageError(!folderProblem.empty() ? folderProblem
                                                 : "no display (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                                                   "use 'mirelta --batch' to write the pages without a window");
    QApplication app(argc, argv);
    QApplication::setApplicationName("mirelta");
    QApplication::setOrganizationName("mirelta");
    QApplication::setApplicationVersion(MIRELTA_VERSION);
    if (!folderProblem.empty()) {
        // Started from a file manager or the desktop, nobody reads standard error.
        QMessageBox::critical(nullptr, kCaption, QString::fromStdString(folderProblem));
        return usageError(folderProblem);
    }
    return runWindow(folder, options);  // a run in the window waits for another run
#else
    (void)isSet;
    return usageError("this build has no window; use --batch");
#endif
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        return runProgram(argc, argv);
    } catch (const std::exception& error) {
        // The runs report their own failures; this is for what fails around them.
        std::fprintf(stderr, "mirelta: %s\n", failureText(error).c_str());
        return 1;
    }
}
