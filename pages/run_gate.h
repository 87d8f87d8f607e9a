#pragma once
// The one judgement of what a run's settings reach outside its folder (a publish command with
// the scripts it names, an output folder outside). A run reads its settings once, under the
// folder's lock, and hands exactly those values to its gate before it makes any folder, writes
// any page or copy, or starts any command; nothing acts on a value the gate did not see.

#include "folder_agreement.h"

#include <functional>
#include <stdexcept>
#include <string>

// A run that its gate refused; what() is the message to show (UTF-8). Nothing was written.
class RunRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class RunGate {
public:
    virtual ~RunGate() = default;
    // Returns when a run may act on `reaching` (of which something reaches outside); throws
    // RunRefused when it may not, FileError when the agreements cannot be read.
    virtual void admit(const ReachingSettings& reaching) = 0;
};

// The gate of the runs without a window: the agreements recorded in agreementFile(). A refusal
// names what reaches outside and `mirelta --allow DIR`, DIR being `folderShown` (as the user named
// the folder; empty for the current folder).
class AgreementFileGate final : public RunGate {
public:
    explicit AgreementFileGate(std::string folderShown) : folderShown_(std::move(folderShown)) {}
    void admit(const ReachingSettings& reaching) override;

private:
    std::string folderShown_;
};

// The window's gate: the agreements recorded in agreementFile(), and where none covers the
// settings, the user's answer to `ask` (shown agreementQuestion), recorded when yes. A no is a
// refusal whose message says that nothing was done.
class AskingGate final : public RunGate {
public:
    using Ask = std::function<bool(const ReachingSettings& reaching)>;
    explicit AskingGate(Ask ask) : ask_(std::move(ask)) {}
    void admit(const ReachingSettings& reaching) override;

private:
    Ask ask_;
};
