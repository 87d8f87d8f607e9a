// A preview module as one of another version of the program would be: its table has another
// number, and none of its functions may be called.
#include <cstdlib>

#include "preview_backend.h"

namespace {

MireltaPreview* create()
{
    std::abort();
}

constexpr MireltaPreviewBackend kStale = {
    MIRELTA_PREVIEW_ABI + 1, create, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

}  // namespace

const MireltaPreviewBackend* mirelta_preview_backend(void)
{
    return &kStale;
}
