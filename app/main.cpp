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
#include "window_module.h"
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
// Opens the window from its module; the exit status. A module that cannot be loaded is said on
// standard error only (status 1): without it there is no Qt Widgets to show a message box with.
int openWindow(int argc, char** argv, const std::optional<std::filesystem::path>& folder,
               const std::string& folderProblem, const RunOptions& options)
{
    const MireltaWindowModule* module = nullptr;
    try {
        const std::string path = modulePath("mirelta-window.so");
        void* entry = moduleEntry(path, MIRELTA_WINDOW_ENTRY, "the window module");
        module = reinterpret_cast<const MireltaWindowModule* (*)()>(entry)();
        // A module left from another version of the program would be called with the wrong structures.
        if (module == nullptr || module->abi != MIRELTA_WINDOW_ABI)
            throw moduleRefused(path, "the window module", "it belongs to another version of mirelta");
    } catch (const ModuleError& error) {
        std::fprintf(stderr, "mirelta: %s\n", error.what());
        return 1;
    }
    const std::string bytes = folder ? folder->string() : std::string();
    const MireltaWindowStart start{argc,
                                   argv,
                                   bytes.data(),
                                   bytes.size(),
                                   folder.has_value() ? 1 : 0,
                                   folderProblem.c_str(),
                                   options.waitForFolder ? 1 : 0,
                                   options.publish ? 1 : 0};
    return module->run(&start);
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
    const int status = openWindow(argc, argv, folder, folderProblem, options);
    // The module showed the folder's problem in a message box; standard error has it too.
    return folderProblem.empty() ? status : usageError(folderProblem);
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
