#pragma once
// Runs the start-up and one generation run without a window: each status message goes to
// standard output as it comes, a failure to standard error. SIGINT, SIGTERM and SIGHUP end the
// run at its next event point, keeping the old pages.

#include "run_host.h"

#include <filesystem>

class BatchRunner : public RunHost {
public:
    explicit BatchRunner(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // Exit status: 0 done, 1 failed, 128 + the signal when ended by one (130 SIGINT, 143 SIGTERM).
    int run();

    void appendStatus(std::string_view message) override;
    void eventPoint(ScratchTexts& scratch) override;

private:
    std::filesystem::path folder_;
};
