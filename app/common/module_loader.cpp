#include "module_loader.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

// Weak: a program that lies elsewhere than bin/ gives its own (see the header).
__attribute__((weak)) extern const char* const kModuleFolderFromProgram = MIRELTA_MODULE_DIR;

std::string modulePath(const std::string& fileName)
{
    char self[PATH_MAX];
    if (::realpath("/proc/self/exe", self) == nullptr)
        throw ModuleError("the module " + fileName + " cannot be found: /proc/self/exe: " + std::strerror(errno));
    // The program's folder is resolved already, so ".." in the path from it can go lexically.
    return (std::filesystem::path(self).parent_path() / kModuleFolderFromProgram / fileName)
        .lexically_normal()
        .string();
}

ModuleError moduleRefused(const std::string& path, const std::string& what, const std::string& reason)
{
    return ModuleError(what + " " + path + " cannot be loaded: " + reason);
}

void* moduleEntry(const std::string& path, const char* entry, const std::string& what)
{
    // RTLD_NOW: a missing library or symbol fails here, with a message, not later in a call.
    // RTLD_LOCAL: the module's libraries stay out of the program's own lookups. The handle is
    // never closed: the module's code must outlive everything made with it.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = ::dlerror();
        throw moduleRefused(path, what, reason != nullptr ? reason : "unknown reason");
    }
    ::dlerror();
    void* address = ::dlsym(handle, entry);
    if (address == nullptr) {
        const char* reason = ::dlerror();
        throw moduleRefused(path, what, reason != nullptr ? reason : std::string("no ") + entry);
    }
    return address;
}
