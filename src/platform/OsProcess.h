// What the operating system tells the calling process about itself: a
// monotonic clock, a sleep, and the process's id.
#pragma once

#include <cstdint>

namespace pelmora::platform {

// Milliseconds of a monotonic clock with an arbitrary origin, in 1 ms steps.
int64_t MonotonicMs();
// Pauses the calling thread for `ms` milliseconds (at least).
void SleepMilliseconds(uint32_t ms);
// The process's id as the system numbers it.
uint32_t CurrentProcessId();

}  // namespace pelmora::platform
