#pragma once
// The program's arguments, read as the bytes given (no conversion, so any folder name works).
// A wrong use comes back as a problem to print with exit status 2.

#include <optional>
#include <string>

enum class Mode { Window, Batch, Watch, Serve, Init, Check, Allow, Help, Version, NewMonth, RebuildAll };

struct CommandLine {
    Mode mode = Mode::Window;
    std::optional<std::string> folder;  // DIR or -C DIR, as given
    bool noPublish = false;             // --no-publish: skip the publish command of mirelta.toml
    bool noWait = false;                // --no-wait: fail at once when another run holds the folder
    bool quiet = false;                 // --quiet (--batch, --watch): problems and the files written only
    std::optional<int> port;            // --port N (1-65535, with --serve only): that port and no other
    std::string problem;                // UTF-8; empty when the arguments are fine
};

CommandLine parseCommandLine(int argc, const char* const* argv);

// The text of --help.
std::string helpText();
