// A clock for tests: every reading moves time on by a fixed step, so that a
// busy wait that polls the clock reaches its one-second limit after a
// bounded number of polls and no real time passes.  Sleeping moves the
// clock by the time slept.
#pragma once

#include <atomic>
#include <cstdint>

namespace pelmora::test {

class SteppingClock {
public:
    explicit SteppingClock(int64_t startMs = 0, int64_t stepMs = 1) : nowMs(startMs), step(stepMs) {}
    int64_t NowMs() { return nowMs.fetch_add(step); }
    void SleepMs(uint32_t ms) {
        nowMs += ms;
        slept += ms;
    }
    void Advance(int64_t ms) { nowMs += ms; }
    void SetStep(int64_t ms) { step = ms; }
    int64_t Peek() const { return nowMs; }
    // Milliseconds slept in all, by every sleeper.
    int64_t Slept() const { return slept; }

private:
    std::atomic<int64_t> nowMs;
    std::atomic<int64_t> step;
    std::atomic<int64_t> slept{0};
};

}  // namespace pelmora::test
