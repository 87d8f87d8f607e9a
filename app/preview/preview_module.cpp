#include "preview_module.h"

#include <mutex>
#include <optional>

#include "module_loader.h"
#include "preview_backend.h"
#include "preview_error.h"

namespace {

// Everything below is shared by the whole process, under this lock.
std::mutex& lock()
{
    static std::mutex mutex;
    return mutex;
}
const MireltaPreviewBackend* chosen = nullptr;  // linked in or loaded
std::optional<std::string> modulePathOverride;

const MireltaPreviewBackend& load(const std::string& path)
{
    try {
        void* entry = moduleEntry(path, MIRELTA_PREVIEW_ENTRY, "the preview module");
        const auto* backend = reinterpret_cast<const MireltaPreviewBackend* (*)()>(entry)();
        // A module left from another version of the program would be called with the wrong table.
        if (backend == nullptr || backend->abi != MIRELTA_PREVIEW_ABI)
            throw moduleRefused(path, "the preview module", "it belongs to another version of mirelta");
        return *backend;
    } catch (const ModuleError& error) {
        throw PreviewServerError(error.what());
    }
}

}  // namespace

std::string previewModulePath()
{
    try {
        return modulePath("mirelta-preview.so");
    } catch (const ModuleError& error) {
        throw PreviewServerError(error.what());
    }
}

const MireltaPreviewBackend& previewBackend()
{
    std::lock_guard guard(lock());
    if (chosen == nullptr)
        chosen = &load(modulePathOverride ? *modulePathOverride : previewModulePath());
    return *chosen;
}

void usePreviewBackend(const MireltaPreviewBackend* backend)
{
    std::lock_guard guard(lock());
    chosen = backend;
    modulePathOverride.reset();
}

void usePreviewModule(const std::string& modulePath)
{
    std::lock_guard guard(lock());
    chosen = nullptr;
    modulePathOverride = modulePath;
}
