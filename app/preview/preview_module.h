#pragma once
// Where PreviewServer finds its HTTP backend: the module mirelta-preview.so at a fixed place from
// the running program's own file (never a search path, the environment or the working folder),
// loaded once and kept; or a backend linked into a test program and handed over here.
// A module that cannot be loaded is a PreviewServerError naming its path and the loader's reason.

#include <string>

struct MireltaPreviewBackend;

// The module's path for this program: the folder of /proc/self/exe, resolved, and the path from the
// installed program's folder to the module's.
std::string previewModulePath();

// The backend to use, loading the module on the first call. Throws PreviewServerError.
const MireltaPreviewBackend& previewBackend();

// Test programs: use this linked backend from now on, loading nothing.
void usePreviewBackend(const MireltaPreviewBackend* backend);
// Test programs: load the module at modulePath on the next call (nothing linked in is used then).
void usePreviewModule(const std::string& modulePath);
