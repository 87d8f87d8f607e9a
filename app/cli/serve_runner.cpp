#include "serve_runner.h"

#include "batch_runner.h"
#include "diary_check.h"
#include "failure_text.h"
#include "file_error.h"
#include "folder_settings.h"
#include "message_catalogue.h"
#include "page_lines.h"
#include "preview_server.h"
#include "run_gate.h"

#include <pthread.h>

#include <algorithm>
#include <csignal>
#include <iostream>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr int kDefaultPort = 8000;

// The server's threads take the signal mask of the thread that starts them. With the ending signals
// blocked in all of them, a signal always reaches the main thread, and so ends its wait for a save;
// caught by a server thread, it would only be seen at the next save.
class ServerThreadsSpared {
public:
    ServerThreadsSpared()
    {
        sigset_t blocked;
        sigemptyset(&blocked);
        for (int signal : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&blocked, signal);
        pthread_sigmask(SIG_BLOCK, &blocked, &previous_);
    }
    ~ServerThreadsSpared() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    ServerThreadsSpared(const ServerThreadsSpared&) = delete;
    ServerThreadsSpared& operator=(const ServerThreadsSpared&) = delete;

private:
    sigset_t previous_;
};

// The folder served until the first good run: the output folder of the settings as they stand,
// judged by `gate` as a run judges its own (so an outside folder is served only once agreed to).
// Settings that cannot be read serve the working folder: the first run reports them. Throws
// RunRefused as the gate does.
fs::path firstServed(const fs::path& folder, const RunOptions& options, RunGate& gate)
{
    FolderSettings settings;
    try {
        settings = loadFolderSettings(folder);
    } catch (const FileError&) {
        return folder;
    }
    const fs::path output = settings.outputFolder(folder);
    const ReachingSettings reaching =
        reachingSettings(folder, options.publish ? settings.publish : std::string(), output);
    if (reaching.any())
        gate.admit(reaching);
    return output;
}

bool sameFolder(const fs::path& one, const fs::path& other)
{
    std::error_code error;
    return fs::equivalent(one, other, error);
}

}  // namespace

std::string withDiaryProblems(const std::string& failure, const std::vector<DiaryProblem>& problems)
{
    // The problem the run stopped at, named by its message at its place in the run's form
    // ("mirelta.txt 10行目") or the check's ("mirelta.txt:10:8") and with its words, is shown once:
    // as the check has it, with its column, instead of the run's message.
    const auto namedByFailure = [&failure](const DiaryProblem& problem) {
        const std::string file = problem.file.empty() ? std::string(page::kDiarySource) : problem.file;
        const std::string line = std::to_string(problem.line);
        const bool placed = problem.line <= 0 || failure.find(file + " " + line + "行目") != std::string::npos ||
                            failure.find(file + ":" + line + ":") != std::string::npos;
        return placed && failure.find(problem.message) != std::string::npos;
    };
    std::string text;
    if (std::none_of(problems.begin(), problems.end(), namedByFailure)) {
        text = failure;
        if (!text.empty() && text.back() != '\n')
            text += '\n';
    }
    for (const DiaryProblem& problem : problems) {
        const std::string shown = formatProblem(problem, page::kDiarySource) + '\n';
        if (text.find(shown) == std::string::npos)
            text += shown;
    }
    return text;
}

int runServe(const fs::path& folder, const RunOptions& options, std::optional<int> port,
             const std::string& folderAsGiven, bool quiet)
{
    fs::path served;
    try {
        AgreementFileGate gate(folderAsGiven);
        served = firstServed(folder, options, gate);
    } catch (const RunRefused& refusal) {
        std::cerr << "mirelta: " << refusal.what() << '\n';
        return 1;
    } catch (const FileError& failure) {
        std::cerr << "mirelta: " << failureText(failure) << '\n';
        return 1;
    }
    std::error_code error;
    // The first run would make it; the server needs it now, to fail on a taken port before any run.
    fs::create_directories(served, error);
    if (error) {
        std::cerr << "mirelta: "
                  << filled(translate("ServeRunner", "cannot serve %1: %2"), {served.native(), error.message()})
                  << '\n';
        return 1;
    }
    const int firstPort = port.value_or(kDefaultPort);
    PreviewServer server;
    std::string address;
    try {
        const ServerThreadsSpared spared;
        address = server.start(served.string(), folder.string(), firstPort, !port.has_value());
    } catch (const PreviewServerError& failure) {
        std::cerr << "mirelta: " << failure.what() << '\n';
        return 1;
    }

    RunOptions serveOptions = options;
    serveOptions.everyProblem = true;  // a failed rebuild shows all its diary's problems at once
    BatchRunner runner(folder, serveOptions, folderAsGiven);
    runner.setQuiet(quiet);
    bool first = true;
    runner.setAfterRun(
        [&](const RunResult* good, const std::string& problems, const std::vector<DiaryProblem>& failedDiary) {
            // A changed mirelta.toml may send the pages elsewhere: once a run was admitted there by
            // its gate and wrote its pages, serve them there, on the same port.
            if (good != nullptr && !sameFolder(good->output, served)) {
                const fs::path output = good->output;
                const int servedPort = server.port();
                server.stop();
                const ServerThreadsSpared spared;
                for (const fs::path& next : {output, served}) {
                    try {
                        server.start(next.string(), folder.string(), servedPort, false);
                        served = next;
                        break;
                    } catch (const PreviewServerError& failure) {
                        std::cerr << "mirelta: " << failure.what() << '\n';
                    }
                }
            }
            if (good != nullptr) {
                server.rebuilt(problems);  // its warnings stay shown until the next rebuild
            } else {
                server.failed(withDiaryProblems(problems, failedDiary));
            }
            if (first)
                std::cout << address << '\n' << std::flush;
            first = false;
        });
    const int status = runner.watch();
    server.stop();
    return status;
}
