#include "window_module.h"

#include "failure_text.h"
#include "generation_run.h"
#include "version.h"
#include "window_start.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include <QApplication>
#include <QMessageBox>

namespace {

int run(const MireltaWindowStart* start)
{
    // Nothing may leave the module as an exception: the program that called it was built apart.
    try {
        int argc = start->argc;  // QApplication keeps a reference for its whole life
        QApplication app(argc, start->argv);
        QApplication::setApplicationName("mirelta");
        QApplication::setOrganizationName("mirelta");
        QApplication::setApplicationVersion(MIRELTA_VERSION);
        const std::string problem = start->folderProblem;
        if (!problem.empty()) {
            // Started from a file manager or the desktop, nobody reads standard error.
            QMessageBox::critical(nullptr, kCaption, QString::fromStdString(problem));
            return 2;
        }
        std::optional<std::filesystem::path> folder;
        if (start->hasFolder)
            folder = std::filesystem::path(std::string(start->folder, start->folderLength));
        RunOptions options;
        options.waitForFolder = start->waitForFolder != 0;
        options.publish = start->publish != 0;
        return runWindow(folder, options);  // a run in the window waits for another run
    } catch (const std::exception& error) {
        std::fprintf(stderr, "mirelta: %s\n", failureText(error).c_str());
    } catch (...) {
        std::fputs("mirelta: the window failed\n", stderr);
    }
    return 1;
}

constexpr MireltaWindowModule kModule = {MIRELTA_WINDOW_ABI, run};

}  // namespace

const MireltaWindowModule* mirelta_window_module(void)
{
    return &kModule;
}
