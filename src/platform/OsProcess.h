// What the operating system tells the calling process about itself: a
// monotonic clock, a sleep, the process's and the thread's ids, and its
// environment.
#pragma once

#include <cstdint>
#include <string>

namespace pelmora::platform {

// Milliseconds of a monotonic clock with an arbitrary origin, in 1 ms steps.
int64_t MonotonicMs();
// Pauses the calling thread for `ms` milliseconds (at least).
void SleepMilliseconds(uint32_t ms);
// The process's id as the system numbers it.
uint32_t CurrentProcessId();
// The calling thread's id as the system numbers its threads.
uint64_t CurrentThreadId();
// The value of an environment variable, read the way a library loaded into a
// privileged program must: on Linux with secure_getenv, so that a set-uid
// program or one given capabilities ignores it.  Empty when unset.
std::string SecureEnvironmentVariable(const char* name);

}  // namespace pelmora::platform
