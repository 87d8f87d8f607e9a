// A window module as one of another version of the program would be: its table has another
// number, and its run must never be called.
#include "window_module.h"

#include <cstdlib>

namespace {

int run(const MireltaWindowStart*)
{
    std::abort();
}

constexpr MireltaWindowModule kStale = {MIRELTA_WINDOW_ABI + 1, run};

}  // namespace

const MireltaWindowModule* mirelta_window_module(void)
{
    return &kStale;
}
