// POSIX half of the clock seam: CLOCK_MONOTONIC and nanosleep.
#include <cerrno>
#include <ctime>

#include "platform/Clock.h"

namespace pelmora::platform {

namespace {

int64_t MonotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

class PosixClock final : public Clock {
public:
    int64_t NowMs() override { return MonotonicMs() - epochMs; }
    void SleepMs(uint32_t ms) override {
        // Split because nanosleep rejects a nanosecond part of a full second: 1500 ms becomes 1 s
        // and 500000000 ns.
        timespec rest{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
        // A signal makes nanosleep store the time left in rest, so only the remainder is slept;
        // other errors end the loop.
        while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
        }
    }
    int64_t epochMs = MonotonicMs();
};

PosixClock& TheClock() {
    static PosixClock clock;
    return clock;
}

}  // namespace

Clock& SystemClock() { return TheClock(); }

// Moves the zero point to now, so calling it after times have been taken would make NowMs step
// back.
void StartSystemClock() { TheClock().epochMs = MonotonicMs(); }

}  // namespace pelmora::platform
