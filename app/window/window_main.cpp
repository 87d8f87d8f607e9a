// mirelta-window: the window, started by mirelta (which links no Qt Widgets) in its own place with
// the same arguments. It lies among the program's modules, not on the search path.

#include "command_line.h"
#include "failure_text.h"
#include "folder_path.h"
#include "generation_run.h"
#include "message_catalogue.h"
#include "module_loader.h"
#include "version.h"
#include "window_start.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include <QApplication>
#include <QMessageBox>

// This program lies in the modules' folder itself.
extern const char* const kModuleFolderFromProgram = ".";

namespace {

// As mirelta says a wrong use: the person started mirelta, not this program.
int usageError(const std::string& problem)
{
    std::fprintf(stderr, "mirelta: %s\nTry 'mirelta --help'.\n", problem.c_str());
    return 2;
}

int runProgram(int argc, char** argv)
{
    const CommandLine line = parseCommandLine(argc, argv);
    if (!line.problem.empty() || line.mode != Mode::Window)
        return usageError(!line.problem.empty() ? line.problem : "only the window is opened by mirelta-window");
    std::optional<std::filesystem::path> folder;
    std::string folderProblem;
    if (line.folder) {
        FolderChoice choice = resolveFolder(*line.folder);
        folderProblem = std::move(choice.problem);
        folder = std::move(choice.folder);
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("mirelta");
    QApplication::setOrganizationName("mirelta");
    QApplication::setApplicationVersion(MIRELTA_VERSION);
    if (!folderProblem.empty()) {
        // Started from a file manager or the desktop, nobody reads standard error.
        QMessageBox::critical(nullptr, kCaption, QString::fromStdString(folderProblem));
        return usageError(folderProblem);
    }
    RunOptions options;
    options.publish = !line.noPublish;
    options.waitForFolder = true;  // a run in the window waits for another run
    return runWindow(folder, options);
}

}  // namespace

int main(int argc, char** argv)
{
    std::signal(SIGXFSZ, SIG_IGN);  // as mirelta: a write past ulimit -f fails and is reported
    try {
        loadMessageCatalogue();  // the messages in the user's language, as mirelta's
        return runProgram(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "mirelta: %s\n", failureText(error).c_str());
        return 1;
    }
}
