#include "src/platform/Deadline.h"

namespace pelmora::platform {

namespace {
// A day in seconds: a time base that restarts at midnight makes a wait's
// difference negative once; adding a day brings it back.
constexpr double OneDay = 86400.0;
constexpr double WrapThreshold = -0.00001;
}  // namespace

double ElapsedBetween(double start, double now) {
    const double d = now - start;
    if (d < WrapThreshold) return d + OneDay;
    return d;
}

uint32_t Deadline::RemainingUs() const {
    const double left = (limit - Elapsed()) * 1e6;
    if (!(left > 0.0)) return 0;
    if (left >= 4294967295.0) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(left + 0.5);
}

// A pause waits for hardware to settle, not for a byte: it sleeps until
// about a millisecond before its end, then polls the clock to the end.
void PauseUntil(const Deadline& deadline) {
    constexpr int64_t PolledLastMs = 1;
    const double left = deadline.Limit() - deadline.Elapsed();
    if (left > 0.0 && left < 86400.0) {
        const auto leftMs = static_cast<int64_t>(left * 1000.0 + 0.5);  // the clock counts whole milliseconds
        if (leftMs > PolledLastMs) deadline.Sleep(static_cast<uint32_t>(leftMs - PolledLastMs));
    }
    while (deadline.Elapsed() < deadline.Limit()) {
    }
}

}  // namespace pelmora::platform
