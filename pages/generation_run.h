#pragma once
// One generation run: the month page, then the index page, then both are published together.
// A run that fails or is ended leaves the old pages exactly as they were and no temporary file.

#include <filesystem>

class RunHost;
struct RunState;
class ScratchTexts;

// Every run starts from the files: year and month are read again from mirelta.txt, day,
// weekday and paragraph counter start empty, and both scratch texts are emptied.
// Throws FileError on a failure and RunEnded when the host ends the run.
void runGeneration(const std::filesystem::path& folder, RunState& state, RunHost& host, ScratchTexts& scratch);
