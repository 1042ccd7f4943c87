#include "src/platform/Deadline.h"

#include "src/platform/Platform.h"

namespace pelmora::platform {

Deadline::Deadline(Platform& c, int64_t limitMs) : Deadline(c, limitMs, true) {}

Deadline::Deadline(Platform& c, int64_t limitMs, bool startNow) : clock(&c), limit(limitMs) {
    if (startNow) Begin();
}

void Deadline::Begin() const {
    if (started) return;
    start = clock->NowMs();
    started = true;
}

int64_t Deadline::ElapsedMs() const {
    if (!started) {
        Begin();
        return 0;  // it starts now
    }
    return clock->NowMs() - start;
}

uint32_t Deadline::RemainingUs() const {
    const int64_t left = limit - ElapsedMs();
    if (left <= 0) return 0;
    if (left >= int64_t{0xFFFFFFFF} / 1000) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(left * 1000);
}

void Deadline::Sleep(uint32_t ms) const { clock->SleepMs(ms); }

// A pause waits for hardware to settle, not for a byte: it sleeps until a
// millisecond before its end, then polls the clock to the end.
void PauseUntil(const Deadline& deadline) {
    constexpr int64_t PolledLastMs = 1;
    const int64_t left = deadline.LimitMs() - deadline.ElapsedMs();
    if (left > PolledLastMs && left - PolledLastMs <= int64_t{0xFFFFFFFF}) {
        deadline.Sleep(static_cast<uint32_t>(left - PolledLastMs));
    }
    while (deadline.ElapsedMs() < deadline.LimitMs()) {
    }
}

}  // namespace pelmora::platform
