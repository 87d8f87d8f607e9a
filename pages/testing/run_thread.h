#pragma once
// A generation run on a thread of its own, for tests of runs at once: the test can hold it at
// its event points, see whether it waits for another run or has ended, let it go and end it.

#include "admitting_gate.h"
#include "generation_run.h"
#include "run_state.h"
#include "test_folder.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <mutex>
#include <thread>

class RunThread {
public:
    struct Seen {
        bool held = false;     // stands at an event point, held
        bool waiting = false;  // said that it waits for another run
        bool done = false;     // ended, well or not
    };

    explicit RunThread(std::filesystem::path folder, RunOptions options = {})
        : folder_(std::move(folder)), options_(options)
    {
        if (options_.gate == nullptr)
            options_.gate = &gate_;  // folders that write to each other reach outside: admitted here
        host_.onStatus = [this](std::string_view message) {
            if (message.starts_with("注意: 別の処理が")) {
                const std::lock_guard<std::mutex> lock(mutex_);
                seen_.waiting = true;
                changed_.notify_all();
            }
        };
        host_.onEventPoint = [this](ScratchTexts&, long) {
            std::unique_lock<std::mutex> lock(mutex_);
            if (holding_ && !ended_) {
                seen_.held = true;
                changed_.notify_all();
                changed_.wait(lock, [this] { return !holding_ || ended_; });
                seen_.held = false;
            }
            if (ended_)
                throw RunEnded();
        };
    }
    // Ends a run still going (at its next event point) and waits for it.
    ~RunThread()
    {
        end();
        if (thread_.joinable())
            thread_.join();
    }
    RunThread(const RunThread&) = delete;
    RunThread& operator=(const RunThread&) = delete;

    // From now on the run stays at each event point it reaches until letGo().
    void hold() { setFlag(holding_, true); }
    void letGo() { setFlag(holding_, false); }
    // The run throws RunEnded at its next event point (also those while it waits for a lock).
    void end() { setFlag(ended_, true); }

    void start()
    {
        thread_ = std::thread([this] {
            try {
                result_ = runGeneration(folder_, state_, host_, scratch_, options_);
            } catch (...) {
                failure_ = std::current_exception();
            }
            const std::lock_guard<std::mutex> lock(mutex_);
            seen_.done = true;
            changed_.notify_all();
        });
    }

    // Waits until `until` holds for what the run shows, and returns that. The limit only keeps
    // a test of a faulty program from hanging: a run of a small folder takes milliseconds.
    template <typename Until>
    Seen waitFor(Until until, std::chrono::seconds limit = std::chrono::seconds(30))
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, limit, [&] { return until(seen_); });
        return seen_;
    }
    Seen waitUntilDone(std::chrono::seconds limit = std::chrono::seconds(30))
    {
        return waitFor([](const Seen& seen) { return seen.done; }, limit);
    }

    // After the run is done: its failure, if any, rethrown.
    void rethrow() const
    {
        if (failure_)
            std::rethrow_exception(failure_);
    }
    const RunResult& result() const { return result_; }

private:
    void setFlag(bool& flag, bool value)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        flag = value;
        changed_.notify_all();
    }

    std::filesystem::path folder_;
    AdmittingGate gate_;
    RunOptions options_;
    RunState state_;
    FakeHost host_;
    ScratchTexts scratch_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    Seen seen_;
    bool holding_ = false;
    bool ended_ = false;
    RunResult result_;
    std::exception_ptr failure_;
};
