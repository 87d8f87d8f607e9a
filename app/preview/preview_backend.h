#pragma once
// The HTTP part of the preview (preview_engine.h), behind plain C functions so that the program can
// load it as a module (mirelta-preview.so) only when a preview starts, or have it linked in. No exception and no C++
// type crosses: a failed start returns 0 and a text the caller releases with freeText.

#include <stddef.h>

extern "C" {

// Raised whenever the table below changes; a module of another version is refused.
#define MIRELTA_PREVIEW_ABI 4
// The name of the module's one exported function.
#define MIRELTA_PREVIEW_ENTRY "mirelta_preview_backend"

// One preview server, opaque outside the backend. Every function but create/destroy may be called
// from any thread, as PreviewServer's members may.
typedef struct MireltaPreview MireltaPreview;

// The words the page script shows (UTF-8, in the user's language; page_script.h names each): the
// module holds no messages of its own.
struct MireltaPreviewTexts {
    const char* failed;
    const char* warned;
    const char* fold;
    const char* close;
};

struct MireltaPreviewBackend {
    int abi;                          // MIRELTA_PREVIEW_ABI
    MireltaPreview* (*create)(void);  // null when it cannot be made
    void (*destroy)(MireltaPreview* server);
    // Returns the port served on; 0 with *error set (UTF-8, to freeText) when it cannot start.
    // inputs: the names in workFolder that a run reads, each ended by a NUL, inputsLength bytes in all.
    int (*start)(MireltaPreview* server, const char* outputFolder, const char* workFolder, const char* inputs,
                 size_t inputsLength, const struct MireltaPreviewTexts* texts, int firstPort, int tryNext,
                 char** error);
    void (*stop)(MireltaPreview* server);
    int (*port)(const MireltaPreview* server);
    // A good rebuild; its warnings, if any (length 0 for none), shown as warnings.
    void (*rebuilt)(MireltaPreview* server, const char* warnings, size_t length);
    void (*failed)(MireltaPreview* server, const char* problems, size_t length);
    void (*freeText)(char* text);
};

// The backend's table; the same for the whole process.
__attribute__((visibility("default"))) const struct MireltaPreviewBackend* mirelta_preview_backend(void);
}
