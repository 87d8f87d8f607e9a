// mirelta: turns the diary mirelta.txt into its month page and index.html.

#include "allow_command.h"
#include "batch_runner.h"
#include "check_command.h"
#include "command_line.h"
#include "failure_text.h"
#include "folder_path.h"
#include "generation_run.h"
#include "message_catalogue.h"
#include "month_commands.h"
#include "new_folder.h"
#include "page_time.h"
#include "serve_runner.h"
#include "version.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <QCoreApplication>

#ifdef MIRELTA_WINDOW
#include "module_loader.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>
#endif

namespace {

int usageError(const std::string& problem)
{
    std::fprintf(stderr, "mirelta: %s\n%s\n", problem.c_str(), translate("main", "Try 'mirelta --help'.").c_str());
    return 2;
}

bool isSet(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

#ifdef MIRELTA_WINDOW
// Starts the window program in this process's place with the same arguments: only it links Qt
// Widgets, and it reads the command line again itself. A program that cannot be started is said on
// standard error only (status 1): without it there is no Qt Widgets to show a message box with.
int openWindow(char** argv)
{
    const std::string path = modulePath("mirelta-window");
    ::execv(path.c_str(), argv);
    std::fprintf(stderr, "mirelta: the window program %s cannot be started: %s\n", path.c_str(), std::strerror(errno));
    return 1;
}
#endif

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
                return usageError(translate("main", "the folder name is empty"));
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
        return line.mode == Mode::NewMonth ? runNewMonth(folder.value_or("."), options, given, line.quiet)
                                           : runRebuildAll(folder.value_or("."), options, given, line.quiet);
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
        return runServe(folder.value_or("."), options, line.port, line.folder.value_or(""), line.quiet);
    }
#ifdef MIRELTA_WINDOW
    // Without a display Qt would abort; a platform named in QT_QPA_PLATFORM is left to Qt.
    if (!isSet("QT_QPA_PLATFORM") && !isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY"))
        return usageError(!folderProblem.empty()
                              ? folderProblem
                              : translate("main",
                                          "no display (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                                          "use 'mirelta --batch' to write the pages without a window"));
    return openWindow(argv);  // which shows a folder's problem in a message box, and on standard error
#else
    (void)isSet;
    return usageError(translate("main", "this build has no window; use --batch"));
#endif
}

}  // namespace

int main(int argc, char** argv)
{
    // Past a file size limit (ulimit -f) a write then fails with EFBIG and the run reports it,
    // keeping the old files, instead of the process dying without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        loadMessageCatalogue();
        return runProgram(argc, argv);
    } catch (const std::exception& error) {
        // The runs report their own failures; this is for what fails around them.
        std::fprintf(stderr, "mirelta: %s\n", failureText(error).c_str());
        return 1;
    }
}
