// The operating system's monotonic clock and sleep.
#pragma once

#include <cstdint>

namespace pelmora::platform {

// Milliseconds of a monotonic clock with an arbitrary origin.
int64_t MonotonicMs();
// Pauses the calling thread for `ms` milliseconds (at least).
void SleepMilliseconds(uint32_t ms);

}  // namespace pelmora::platform
