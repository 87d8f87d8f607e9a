#include "preview_module.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>

#include "preview_backend.h"
#include "preview_server.h"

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
    auto refuse = [&path](const std::string& reason) -> const MireltaPreviewBackend& {
        throw PreviewServerError("the preview module " + path + " cannot be loaded: " + reason);
    };
    // RTLD_LOCAL: the module's libraries (httplib, OpenSSL) stay out of the program's own lookups.
    // The handle is never closed: the server's code must outlive every PreviewServer.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = ::dlerror();
        return refuse(reason != nullptr ? reason : "unknown reason");
    }
    ::dlerror();
    void* entry = ::dlsym(handle, MIRELTA_PREVIEW_ENTRY);
    if (entry == nullptr) {
        const char* reason = ::dlerror();
        return refuse(reason != nullptr ? reason : "no " MIRELTA_PREVIEW_ENTRY);
    }
    const auto* backend = reinterpret_cast<const MireltaPreviewBackend* (*)()>(entry)();
    // A module left from another version of the program would be called with the wrong table.
    if (backend == nullptr || backend->abi != MIRELTA_PREVIEW_ABI)
        return refuse("it belongs to another version of mirelta");
    return *backend;
}

}  // namespace

std::string previewModulePath()
{
    char self[PATH_MAX];
    if (::realpath("/proc/self/exe", self) == nullptr)
        throw PreviewServerError(std::string("the preview module cannot be found: /proc/self/exe: ") +
                                 std::strerror(errno));
    // The program's folder is resolved already, so ".." in the path from it can go lexically.
    return (std::filesystem::path(self).parent_path() / MIRELTA_PREVIEW_MODULE).lexically_normal().string();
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
