// The platform tests load the static core with: the bench platform (the
// operating system's sockets, a simulated driver once given) with a clock
// of the test's choice, memory that runs out on request, and, where a test
// wants them, sockets and a socket layer of its own making.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "tests/support/SteppingClock.h"
#include "src/api/Library.h"
#include "sim/platform/BenchPlatform.h"

namespace pelmora::test {

class TestPlatform : public sim::BenchPlatform {
public:
    // The operating system's clock until a stepping clock is given.
    void UseClock(SteppingClock* clock) { stepping.store(clock); }
    SteppingClock* ClockInUse() const { return stepping.load(); }
    int64_t NowMs() override;
    void SleepMs(uint32_t ms) override;

    // After `skip` more successful allocations the next `count` fail.
    void FailAllocations(int skip, int count);
    void* Allocate(std::size_t bytes) noexcept override;

    // When set, sockets come from here instead of the operating system.
    std::function<std::unique_ptr<platform::DatagramSocket>(platform::SocketKind)> socketMaker;
    std::unique_ptr<platform::DatagramSocket> OpenSocket(platform::SocketKind kind) override;

    // What the trace is written to; empty (the default): no trace, whatever
    // the environment of the test run says.
    std::string traceSetting;
    std::string TraceSetting() override { return traceSetting; }

    // When set, the socket layer grants this instead of the system's.
    std::optional<platform::SocketLayerGrant> layerGrant;
    platform::SocketLayerGrant StartSocketLayer() override;
    void EndSocketLayer() override;
    int LayerStarts() const;
    int LayerEnds() const;

private:
    std::atomic<SteppingClock*> stepping{nullptr};
    mutable std::mutex mutex;
    int skipAllocations = 0;
    int failAllocations = 0;
    int layerStarts = 0;
    int layerEnds = 0;
};

// Uses a stepping clock on a platform while it lives, then the clock used
// before.
class ScopedClock {
public:
    ScopedClock(TestPlatform& p, SteppingClock& clock) : platform(p), previous(p.ClockInUse()) {
        platform.UseClock(&clock);
    }
    ~ScopedClock() { platform.UseClock(previous); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    TestPlatform& platform;
    SteppingClock* previous;
};

}  // namespace pelmora::test
