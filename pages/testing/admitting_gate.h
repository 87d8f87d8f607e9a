#pragma once
// A run gate for tests that are no tests of the agreements.

#include "run_gate.h"

#include <functional>
#include <vector>

// A gate that admits whatever it is shown and keeps what that was; `onAdmit` may act meanwhile.
class AdmittingGate final : public RunGate {
public:
    void admit(const ReachingSettings& reaching) override
    {
        judged.push_back(reaching);
        if (onAdmit)
            onAdmit(reaching);
    }
    std::vector<ReachingSettings> judged;
    std::function<void(const ReachingSettings&)> onAdmit;
};
