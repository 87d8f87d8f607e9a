#pragma once
// The window's preview of the pages: served on 127.0.0.1 from the output folder of a run whose
// gate admitted it, moved with the pages when a good run sends them elsewhere, told of each run's
// end, and stopped when the window leaves the folder or closes. Failures come back as the
// message to show; the window shows it.

#include <QString>

#include <filesystem>
#include <memory>
#include <optional>

class PreviewServer;
struct RunResult;

class PreviewControl {
public:
    PreviewControl();
    ~PreviewControl();  // stops the preview and waits for its threads

    // The preview's address, "http://127.0.0.1:PORT/"; empty while no preview runs.
    const QString& address() const { return address_; }
    bool isRunning() const { return server_ != nullptr; }
    // The output folder of the last good run, as its gate judged it; empty before one.
    const std::filesystem::path& lastOutput() const { return lastOutput_; }

    // Serves the last good run's output, inputs of `workFolder` kept out, from port 8000 on.
    // Gives back the failure's message when it cannot.
    std::optional<QString> start(const std::filesystem::path& workFolder);
    // A good run: its output becomes the last; a running preview follows the pages there (on its
    // port) and shows the run's warnings. On a failure to follow it stops and gives back the message.
    std::optional<QString> rebuilt(const RunResult& result, const std::filesystem::path& workFolder);
    // A failed run: open pages show `message` until the next good run.
    void failed(const QString& message);
    void stop();
    // Stops, and forgets the last output: the window works in another folder.
    void forget();

private:
    std::unique_ptr<PreviewServer> server_;
    QString address_;
    std::filesystem::path lastOutput_;
};
