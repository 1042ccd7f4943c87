// When one scheduled fault holds.  It starts at `afterSeconds`, or once
// `afterRequests` commands (or datagrams) are done, or at once; it then
// holds for `forSeconds`, or for `forRequests` more, or for good.  A start
// given in one measure and a length in the other is measured from the
// moment the start was first seen, so the window keeps that moment.
//
// Not locked: each window is asked from one place under one lock (a
// board's firmware, the driver, a unit).
#pragma once

#include <cstdint>
#include <optional>

#include "sim/bench/BenchConfig.h"

namespace pelmora::sim {

class FaultWindow {
public:
    explicit FaultWindow(const FaultConfig& fault) : config(fault) {}

    // Whether the fault holds at t seconds with `requests` done.
    bool Holds(double t, int64_t requests);
    // Whether the answer depends on the time at all.
    bool FollowsTime() const { return config.afterSeconds.has_value() || config.forSeconds.has_value(); }
    const FaultConfig& Config() const { return config; }

private:
    FaultConfig config;
    bool started = false;
    double startSeconds = 0.0;
    int64_t startRequests = 0;
};

}  // namespace pelmora::sim
