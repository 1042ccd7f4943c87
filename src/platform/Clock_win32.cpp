// Windows half of the clock seam: GetTickCount64 (monotonic, 64-bit
// milliseconds) and Sleep.
#include <windows.h>

#include "platform/Clock.h"

namespace pelmora::platform {

namespace {

int64_t MonotonicMs() { return static_cast<int64_t>(GetTickCount64()); }

class Win32Clock final : public Clock {
public:
    int64_t NowMs() override { return MonotonicMs() - epochMs; }
    void SleepMs(uint32_t ms) override { Sleep(ms); }
    int64_t epochMs = MonotonicMs();
};

Win32Clock& TheClock() {
    static Win32Clock clock;
    return clock;
}

}  // namespace

Clock& SystemClock() { return TheClock(); }

void StartSystemClock() { TheClock().epochMs = MonotonicMs(); }

}  // namespace pelmora::platform
