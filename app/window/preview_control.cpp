/*
 * Keeps at most one PreviewServer behind `server_`, with `address_` and `lastOutput_` as the state
 * the window reads back. `start` serves `lastOutput_`. `rebuilt` records each good run's output
 * even while no server exists, so a later `start` serves the newest pages. `stop` drops the server
 * and its address. `forget` also drops the remembered output.
 */
#include "preview_control.h"

#include "diary_check.h"
#include "failure_text.h"
#include "generation_run.h"
#include "page_lines.h"
#include "preview_server.h"
#include "window_text.h"

#include <string>
#include <system_error>
#include <utility>

PreviewControl::PreviewControl() = default;

PreviewControl::~PreviewControl() = default;

std::optional<QString> PreviewControl::start(const std::filesystem::path& workFolder)
{
    try {
        // The server is built in a local and moved into `server_` only after `start` returns, so a
        // throwing start leaves `isRunning()` false.
        auto server = std::make_unique<PreviewServer>();
        address_ = QString::fromStdString(server->start(lastOutput_, workFolder, 8000, true));
        server_ = std::move(server);
    } catch (const std::exception& error) {
        address_.clear();
        return windowText("Window", "The preview cannot start: %1").arg(QString::fromStdString(failureText(error)));
    }
    return std::nullopt;
}

std::optional<QString> PreviewControl::rebuilt(const RunResult& result, const std::filesystem::path& workFolder)
{
    // The output is taken before the null check, so it is kept even when no preview runs.
    const std::filesystem::path before = std::exchange(lastOutput_, result.output);
    if (server_ == nullptr)
        return std::nullopt;
    std::error_code error;
    // An empty `before` or a path that does not exist makes this false through `error`, so the
    // server is restarted on the new folder.
    if (!std::filesystem::equivalent(result.output, before, error)) {
        // The settings send the pages elsewhere now, and the run's gate admitted it: serve them there.
        const int port = server_->port();
        try {
            server_->stop();
            address_ = QString::fromStdString(server_->start(result.output, workFolder, port, false));
        } catch (const std::exception& failure) {
            // Clears `server_` and `address_`, so the window sees no preview after the failure.
            stop();
            return windowText("Window", "The preview cannot go on: %1")
                .arg(QString::fromStdString(failureText(failure)));
        }
    }
    // One formatted problem per line; the string stays empty when the run had no warnings.
    std::string problems;
    for (const DiaryProblem& problem : result.warnings)
        problems += formatProblem(problem, page::kDiarySource) + "\n";
    server_->rebuilt(problems);
    return std::nullopt;
}

void PreviewControl::failed(const QString& message)
{
    if (server_ != nullptr)
        server_->failed(message.toStdString());
}

void PreviewControl::stop()
{
    server_.reset();  // stops the server and waits for its threads
    address_.clear();
}

void PreviewControl::forget()
{
    stop();
    lastOutput_.clear();
}
