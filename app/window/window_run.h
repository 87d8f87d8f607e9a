#pragma once
// The host of the window's runs: one run at a time, every action's run started with run(body).
// At the run's event points (at most every 10 ms of them) the window shows the scratch texts,
// handles its events and hands back the person's edits; an end asked for meanwhile ("end mirelta",
// closing the window) ends the run there, keeping the old pages. What the window is to do once a
// run is over (close, or the run a save asked for meanwhile) is decided here and returned.

#include "run_host.h"

#include <QString>

#include <chrono>
#include <functional>
#include <string_view>
#include <utility>

class ScratchTexts;

class WindowRun : public RunHost {
public:
    enum class State {
        Idle,     // no run
        Running,  // a run goes on
        Asking,   // a run waits for the person's answer to the agreement question
        Ending,   // a run is to end at its next event point
    };
    // What the window does after a run.
    enum class After { Nothing, Close, RunAgain };

    // What a run needs of the window.
    struct Window {
        std::function<void(std::string_view message)> appendStatus;
        std::function<void(const ScratchTexts& scratch)> showScratch;  // when they changed
        std::function<void(ScratchTexts& scratch)> takeEdits;
        // The run failed with `message`; `afterSave`: it followed a save, the person is elsewhere.
        std::function<void(const QString& message, bool afterSave)> showFailure;
    };

    explicit WindowRun(Window window) : window_(std::move(window)) {}

    State state() const { return state_; }
    bool isRunning() const { return state_ != State::Idle; }

    // Runs `body` as a run: a refusal by the gate is a status message, any other failure is
    // shown as the run's (afterSave passed on); the end of the run takes input queued during it.
    After run(const std::function<void()>& body, bool afterSave = false);
    // Asks the agreement question (`ask` gives the person's answer) in the state Asking.
    bool ask(const std::function<bool()>& ask);
    // Ends the run going on at its next event point; false when none goes on.
    bool endAtNextPoint();
    // A read file was saved: the next run is one that a save asked for, and when a run goes on now
    // it is run again after it.
    void saved() { saveWaiting_ = true; }
    // Whether the next run follows a save; the save counts as taken by it.
    bool takeSave() { return std::exchange(saveWaiting_, false); }
    // Events at every event point instead of at most every 10 ms (for tests).
    void processEventsAtEveryPoint() { everyPoint_ = true; }

    void appendStatus(std::string_view message) override { window_.appendStatus(message); }
    void eventPoint(ScratchTexts& scratch) override;

private:
    Window window_;
    State state_ = State::Idle;
    bool saveWaiting_ = false;  // a save that no run has built yet
    unsigned eventPointCount_ = 0;
    bool everyPoint_ = false;
    std::chrono::steady_clock::time_point lastEvents_{};
};
