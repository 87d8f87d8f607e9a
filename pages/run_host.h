#pragma once
// What a generation run needs from whoever runs it (the window, the batch command line, a
// test): a status log, the two scratch texts a person may look at and edit, and the points
// where the run lets the window repaint and take input.

#include "scratch_texts.h"

#include <exception>
#include <limits>
#include <string>
#include <string_view>

// Thrown from an event point when the person ended the run.
class RunEnded : public std::exception {
public:
    const char* what() const noexcept override { return "the run was ended"; }
};

class RunHost {
public:
    virtual ~RunHost() = default;
    // Appends one status message (UTF-8).
    virtual void appendStatus(std::string_view message) = 0;
    // Shows `scratch`, processes pending window events and takes into `scratch` what the person
    // typed into the scratch areas. Throws RunEnded when the run is to end here.
    virtual void eventPoint(ScratchTexts& scratch) = 0;
    // Of the event points a run passes for each field or line it reads, how many come to one
    // eventPoint() (at least 1; asked again after each). A host that only looks for an ending
    // signal there needs far fewer calls than one that keeps a window responsive.
    virtual unsigned fieldsPerEventPoint() const { return 1; }

protected:
    // Fields read between two looks for an ending signal: a few hundred microseconds' work.
    static constexpr unsigned kFieldsPerSignalLook = 4096;
};

// A host with no status log and no window, for what only reads the folder (a start-up, a check).
class QuietHost final : public RunHost {
public:
    void appendStatus(std::string_view) override {}
    void eventPoint(ScratchTexts&) override {}
    unsigned fieldsPerEventPoint() const override { return std::numeric_limits<unsigned>::max(); }
};
