#pragma once
// The window as a module (mirelta-window.so) that the program loads only to open it, so that no
// command-line run pays for loading Qt Widgets. Plain C types only cross: no exception, no C++
// type. A failure in the window is reported on standard error by the module and returned as status.

#include <stddef.h>

extern "C" {

// Raised whenever the structures below change; a module of another version is refused.
#define MIRELTA_WINDOW_ABI 1
// The name of the module's one exported function.
#define MIRELTA_WINDOW_ENTRY "mirelta_window_module"

// What the window is opened with, from the program's command line.
struct MireltaWindowStart {
    int argc;  // the program's own arguments, for QApplication
    char** argv;
    const char* folder;  // the folder's path as its bytes, folderLength of them; used when hasFolder
    size_t folderLength;
    int hasFolder;
    const char* folderProblem;  // why the named folder cannot be used (UTF-8); "" when it can
    int waitForFolder;          // RunOptions
    int publish;
};

struct MireltaWindowModule {
    int abi;  // MIRELTA_WINDOW_ABI
    // Opens the window and runs it; the program's exit status. With a folder problem it only
    // shows the problem in a message box and returns 2.
    int (*run)(const struct MireltaWindowStart* start);
};

// The module's table; the same for the whole process.
__attribute__((visibility("default"))) const struct MireltaWindowModule* mirelta_window_module(void);
}
