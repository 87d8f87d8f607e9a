#include "preview_backend.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "preview_engine.h"

struct MireltaPreview {
    PreviewEngine engine;
};

// The C side: every exception stops here, as a failed start's text or as nothing done.

namespace {

char* copyText(const std::string& text)
{
    auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy != nullptr)
        std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

MireltaPreview* create()
{
    try {
        return new MireltaPreview;
    } catch (...) {
        return nullptr;
    }
}

void destroy(MireltaPreview* server)
{
    if (server == nullptr)
        return;
    try {
        delete server;  // stops it first
    } catch (...) {
    }
}

int start(MireltaPreview* server, const char* outputFolder, const char* workFolder, const char* inputs,
          size_t inputsLength, const MireltaPreviewTexts* texts, int firstPort, int tryNext, char** error)
{
    try {
        std::vector<std::string> names;
        for (size_t at = 0; at < inputsLength;) {
            const auto end = std::string_view(inputs + at, inputsLength - at).find('\0');
            const size_t length = end == std::string_view::npos ? inputsLength - at : end;
            names.emplace_back(inputs + at, length);
            at += length + 1;
        }
        PageTexts words{texts->failed, texts->warned, texts->fold, texts->close};
        return server->engine.start(outputFolder, workFolder, std::move(names), std::move(words), firstPort,
                                    tryNext != 0);
    } catch (const std::exception& failure) {
        *error = copyText(failure.what());
    } catch (...) {
        *error = copyText(std::string("cannot serve ") + outputFolder + ": an unknown failure");
    }
    return 0;
}

// The mutexes and std::thread::join throw only when the system refuses; nothing more can be done then.
void stop(MireltaPreview* server)
{
    try {
        server->engine.stop();
    } catch (...) {
    }
}

int port(const MireltaPreview* server)
{
    try {
        return server->engine.port();
    } catch (...) {
        return 0;
    }
}

void rebuilt(MireltaPreview* server, const char* warnings, size_t length)
{
    try {
        server->engine.events().rebuilt(std::string(warnings, length));
    } catch (...) {
        // Out of memory: the pages reload without the warnings.
        try {
            server->engine.events().rebuilt({});
        } catch (...) {
        }
    }
}

void failed(MireltaPreview* server, const char* problems, size_t length)
{
    try {
        server->engine.events().failed(std::string(problems, length));
    } catch (...) {
        // Out of memory: the pages keep what they show now.
    }
}

void freeText(char* text)
{
    std::free(text);
}

constexpr MireltaPreviewBackend kBackend = {
    MIRELTA_PREVIEW_ABI, create, destroy, start, stop, port, rebuilt, failed, freeText};

}  // namespace

const MireltaPreviewBackend* mirelta_preview_backend(void)
{
    return &kBackend;
}
