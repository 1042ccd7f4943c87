#include "platform/Deadline.h"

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

void PauseUntil(const Deadline& deadline) {
    while (deadline.Elapsed() < deadline.Limit()) {
    }
}

}  // namespace pelmora::platform
