#pragma once
// The program's own modules (the preview's HTTP part) and its window program, each found at a fixed
// place from the running program's real file: never a search path, the environment or the working
// folder. A module that cannot be found or loaded is a ModuleError naming its path and why.

#include <stdexcept>
#include <string>

struct ModuleError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The path from the running program's folder to the modules' folder. The command line's program
// lies in bin/ and takes the default; the window program, which lies among the modules, defines
// its own (".").
extern const char* const kModuleFolderFromProgram;

// The path of the module or private program `fileName` for this program: the folder of
// /proc/self/exe, resolved, and kModuleFolderFromProgram. Throws ModuleError.
std::string modulePath(const std::string& fileName);

// Loads the module at `path` (it is never unloaded) and returns the address of
// its exported `entry`. `what` names the module in the error ("the preview module"). Throws ModuleError.
void* moduleEntry(const std::string& path, const char* entry, const std::string& what);

// The error of a module that was loaded but is not fit to use (e.g. of another build), said as a
// failed load is.
ModuleError moduleRefused(const std::string& path, const std::string& what, const std::string& reason);
