#pragma once
// A working folder for whole generation runs, with the time of writing fixed.

#include "admitting_gate.h"
#include "generation_run.h"
#include "run_state.h"
#include "test_folder.h"

#include <cstdlib>

inline const std::vector<DiaryDay> kDecember8to12 = {{"19991208水", "First snow this morning."},
                                                     {"19991209木", "Library in the afternoon."},
                                                     {"19991210金", "Worked late."},
                                                     {"19991211土", "Cleaned the room."},
                                                     {"19991212日", "A quiet Sunday."}};

class RunFolder : public WorkFolder {
protected:
    RunFolder() { setenv("SOURCE_DATE_EPOCH", "946674303", 1); }  // 1999/12/31 21:05:03 UTC
    ~RunFolder() override { unsetenv("SOURCE_DATE_EPOCH"); }

    // A run whose settings reaching outside are admitted (this is no test of the agreements).
    RunResult run()
    {
        RunOptions options;
        options.gate = &gate;
        return runGeneration(folder_, state, host, scratch, options);
    }

    AdmittingGate gate;
    RunState state;
    FakeHost host;
    ScratchTexts scratch;
};
