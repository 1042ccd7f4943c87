// A clock for tests: every reading moves time on by a fixed step, so that a
// busy wait that polls the clock reaches its one-second limit after a
// bounded number of polls and no real time passes.  Sleeping moves the
// clock by the time slept.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/Clock.h"

namespace pelmora::test {

class SteppingClock final : public platform::Clock {
public:
    explicit SteppingClock(int64_t startMs = 0, int64_t stepMs = 1) : nowMs(startMs), step(stepMs) {}
    int64_t NowMs() override { return nowMs.fetch_add(step); }
    void SleepMs(uint32_t ms) override { nowMs += ms; }
    void Advance(int64_t ms) { nowMs += ms; }
    void SetStep(int64_t ms) { step = ms; }
    int64_t Peek() const { return nowMs; }

private:
    std::atomic<int64_t> nowMs;
    std::atomic<int64_t> step;
};

// Installs a clock for the boards built while it lives.
class ScopedClock {
public:
    explicit ScopedClock(platform::Clock& clock) { platform::InstallClock(&clock); }
    ~ScopedClock() { platform::InstallClock(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

}  // namespace pelmora::test
