#include "preview_server.h"

#include <mutex>
#include <optional>
#include <utility>

#include "folder_settings.h"
#include "message_text.h"
#include "page_lines.h"
#include "preview_backend.h"
#include "preview_module.h"

namespace {

// The names in a working folder that a run reads, each ended by a NUL: never served. "archive" holds
// the kept month diaries.
std::string runInputs()
{
    std::string names;
    for (const auto name : page::kInputFiles)
        names.append(name).push_back('\0');
    names.append(kSettingsFileName).push_back('\0');
    names.append("archive").push_back('\0');
    return names;
}

// The words the page script shows, looked up here, in the program that holds the catalogue.
struct PageWords {
    std::string failed = MIRELTA_TR("Preview", "mirelta: the last rebuild failed; this page is from the run before.");
    std::string warned =
        MIRELTA_TR("Preview", "mirelta: the last rebuild succeeded with problems; this page is up to date.");
    std::string fold = MIRELTA_TR("Preview", "show or hide the problems");
    std::string close = MIRELTA_TR("Preview", "close");
};

}  // namespace

// The server itself lives in the backend, loaded at the first start(): a program that never
// previews never loads libmicrohttpd and GnuTLS, whose start-up work every run would pay otherwise.
struct PreviewServer::Impl {
    // Guards the fields below; held only for calls into the backend that return at once, so that
    // rebuilt() from one thread never waits for stop() on another.
    std::mutex lock;
    const MireltaPreviewBackend* backend = nullptr;
    MireltaPreview* server = nullptr;     // made at the first start(), kept until the end
    std::optional<std::string> problems;  // told before the server was made
    bool problemsFailed = false;          // those of a failed rebuild, not warnings

    // The backend and the server, made on the first call. Throws PreviewServerError.
    std::pair<const MireltaPreviewBackend*, MireltaPreview*> made(const std::string& outputFolder);
};

std::pair<const MireltaPreviewBackend*, MireltaPreview*> PreviewServer::Impl::made(const std::string& outputFolder)
{
    std::lock_guard guard(lock);
    if (server == nullptr) {
        try {
            backend = &previewBackend();
        } catch (const PreviewServerError& failure) {
            throw PreviewServerError("cannot serve " + outputFolder + ": " + failure.what());
        }
        server = backend->create();
        if (server == nullptr)
            throw PreviewServerError("cannot serve " + outputFolder + ": out of memory");
        // Pages opened after the first start show the problems of a failed run before it.
        if (problems && problemsFailed)
            backend->failed(server, problems->data(), problems->size());
        else if (problems)
            backend->rebuilt(server, problems->data(), problems->size());
        problems.reset();
    }
    return {backend, server};
}

PreviewServer::PreviewServer() : impl_(std::make_unique<Impl>()) {}

PreviewServer::~PreviewServer()
{
    if (impl_->server != nullptr)
        impl_->backend->destroy(impl_->server);  // stops it first
}

std::string PreviewServer::start(const std::string& outputFolder, const std::string& workFolder, int firstPort,
                                 bool tryNext)
{
    const auto [backend, server] = impl_->made(outputFolder);
    char* error = nullptr;
    const std::string inputs = runInputs();
    const PageWords words;
    const MireltaPreviewTexts texts{words.failed.c_str(), words.warned.c_str(), words.fold.c_str(),
                                    words.close.c_str()};
    const int port = backend->start(server, outputFolder.c_str(), workFolder.c_str(), inputs.data(), inputs.size(),
                                    &texts, firstPort, tryNext ? 1 : 0, &error);
    if (port == 0) {
        const std::string reason = error != nullptr ? error : "cannot serve " + outputFolder + ": out of memory";
        backend->freeText(error);
        throw PreviewServerError(reason);
    }
    return "http://127.0.0.1:" + std::to_string(port) + "/";
}

void PreviewServer::stop()
{
    const MireltaPreviewBackend* backend;
    MireltaPreview* server;
    {
        std::lock_guard guard(impl_->lock);
        backend = impl_->backend;
        server = impl_->server;
    }
    if (server != nullptr)
        backend->stop(server);
}

int PreviewServer::port() const
{
    const MireltaPreviewBackend* backend;
    MireltaPreview* server;
    {
        std::lock_guard guard(impl_->lock);
        backend = impl_->backend;
        server = impl_->server;
    }
    return server != nullptr ? backend->port(server) : 0;
}

void PreviewServer::rebuilt(const std::string& warningsText)
{
    std::lock_guard guard(impl_->lock);
    if (impl_->server != nullptr) {
        impl_->backend->rebuilt(impl_->server, warningsText.data(), warningsText.size());
        return;
    }
    impl_->problems.reset();
    if (!warningsText.empty())
        impl_->problems = warningsText;
    impl_->problemsFailed = false;
}

void PreviewServer::failed(const std::string& problemsText)
{
    std::lock_guard guard(impl_->lock);
    if (impl_->server != nullptr) {
        impl_->backend->failed(impl_->server, problemsText.data(), problemsText.size());
        return;
    }
    impl_->problems = problemsText;
    impl_->problemsFailed = true;
}
