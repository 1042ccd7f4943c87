// The time base behind every wait of every board.
//
// Boards never read an OS clock themselves: they hold a Clock, normally the
// system's monotonic clock, which tests and the simulated bench replace with
// a clock of their own so that a one-second time-out costs no real second.
#pragma once

#include <cstdint>

namespace pelmora::platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since the library was loaded.  64 bits, monotonic: the
    // count never wraps and never steps back in a process's life.
    virtual int64_t NowMs() = 0;
    // Pauses the calling thread (a simulated clock just moves on).
    virtual void SleepMs(uint32_t ms) = 0;
};

// The operating system's monotonic clock and sleep.
Clock& SystemClock();

// The clock that boards built from now on will use.  It is the system clock
// unless a test or the simulated bench has installed another one.
Clock& ActiveClock();

// Installs `clock` (nullptr restores the system clock).  Boards keep the
// clock they were built with.
void InstallClock(Clock* clock);

// Marks the library's load: the system clock counts from here.
void StartSystemClock();

}  // namespace pelmora::platform
