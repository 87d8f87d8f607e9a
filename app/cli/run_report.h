#pragma once
// What the command line says about a run on standard output, in the user's language: the diary
// read, each file written, and the time it took; with the time of day when runs follow each other
// (--watch, --serve). Quiet: only the files written, one path a line. Of a run's status lines
// only the notices are printed (waiting for another run, files copied, months moved): the window's
// fixed progress lines speak of the window and of steps the command line does not show.

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class RunReport {
public:
    void setQuiet(bool quiet) { quiet_ = quiet; }
    void setTimeOfDay(bool timeOfDay) { timeOfDay_ = timeOfDay; }
    bool quiet() const { return quiet_; }

    // A run begins: its clock starts; nothing is printed until it is admitted.
    void begin();
    // The run was admitted and reads `file` (printed once a run).
    void reading(const std::filesystem::path& file);
    // A status line of the run (UTF-8): printed when it is a notice and not quiet.
    void status(std::string_view message);
    // Any other line about the run (UTF-8), not printed when quiet.
    void say(const std::string& line);
    // The files the run wrote and the time it took since begin().
    void written(const std::vector<std::filesystem::path>& pages);

private:
    bool quiet_ = false;
    bool timeOfDay_ = false;
    bool readingSaid_ = false;
    std::chrono::steady_clock::time_point began_;
};
