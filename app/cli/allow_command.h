#pragma once
// mirelta --allow [DIR]: shows the folder's settings that reach outside it and records the
// user's agreement to them, which the runs' gate (run_gate.h) then finds.

#include <filesystem>

// Prints what reaches outside and records the agreement to it (without the command when
// `withPublish` is false). Exit status 0, or 1 with the message on standard error when
// mirelta.toml or the agreement file cannot be read or written.
int runAllowCommand(const std::filesystem::path& folder, bool withPublish);
