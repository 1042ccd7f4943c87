// The one time rule of every wait, and the one helper that polls.
//
// Time is the platform's monotonic count of whole milliseconds (64 bits,
// never wrapping).  A wait has expired once more than its limit has
// elapsed: at exactly the limit it still goes on, one millisecond later it
// has given up, whatever its start.  A pause, unlike a wait, lasts until its
// limit has been reached.
#pragma once

#include <cstdint>

namespace pelmora::platform {

class Platform;

class Deadline {
public:
    // Starts now on `clock`, which must outlive the deadline.
    Deadline(Platform& clock, int64_t limitMs);

    // A deadline that starts when it is first looked at: for a wait that is
    // seldom needed (a send the socket takes at once), so that the clock is
    // read only when there is something to wait for.
    static Deadline FromFirstLook(Platform& clock, int64_t limitMs) { return Deadline(clock, limitMs, false); }

    int64_t StartMs() const {
        Begin();
        return start;
    }
    int64_t LimitMs() const { return limit; }
    int64_t ElapsedMs() const;
    bool Expired() const { return ElapsedMs() > limit; }
    // Microseconds left until the limit (0 once it is reached), for a
    // system call that waits by itself.
    uint32_t RemainingUs() const;
    // Sleeps on the deadline's clock.
    void Sleep(uint32_t ms) const;

private:
    Deadline(Platform& clock, int64_t limitMs, bool startNow);
    void Begin() const;

    Platform* clock;
    int64_t limit;
    mutable int64_t start = 0;
    mutable bool started = false;
};

// Polls until `met()` holds or the deadline expires; true when it held.
// The condition is looked at first and after every look at the clock, so a
// wait that must look at the clock first writes `!d.Expired() && PollUntil(d, met)`.
template <class Condition>
bool PollUntil(const Deadline& deadline, Condition&& met) {
    while (!met()) {
        if (deadline.Expired()) return false;
    }
    return true;
}

// Holds the caller until the deadline's limit has been reached: asleep on
// the clock until a millisecond before the end, then polling it.  For the
// pauses that let hardware settle; waits for a status bit or a byte stay
// busy polls, since they end the moment it is there.
void PauseUntil(const Deadline& deadline);

}  // namespace pelmora::platform
