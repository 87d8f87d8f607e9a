#pragma once
// Everything one step of a run works on: the working folder, the run state, the host, the
// scratch texts and the input slot.

#include "field_reader.h"
#include "run_host.h"
#include "run_state.h"

#include <filesystem>

struct RunContext {
    std::filesystem::path folder;
    RunState& state;
    RunHost& host;
    ScratchTexts& scratch;
    FieldReader input;

    RunContext(std::filesystem::path workFolder, RunState& runState, RunHost& runHost, ScratchTexts& texts)
        : folder(std::move(workFolder)), state(runState), host(runHost), scratch(texts)
    {
    }

    void status(std::string_view message) { host.appendStatus(message); }
    void eventPoint() { host.eventPoint(scratch); }
};
