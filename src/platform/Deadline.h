// The one time rule of every wait, and the one helper that polls.
//
// A wait takes its start from the time base's Now() (seconds, millisecond
// resolution) and has expired once more than its limit has elapsed: exactly
// the limit still goes on.  The time base may restart at midnight: a
// difference below -0.00001 s has a day added.  A pause, unlike a wait,
// lasts until its limit has been reached.
//
// The time base is the platform's clock, read either directly (the echo
// probe) or through a board, whose Now() is that clock.
#pragma once

#include <cstdint>

namespace pelmora::platform {

// Seconds of a millisecond count.
constexpr double Seconds(int64_t ms) { return static_cast<double>(ms) * 0.001; }

// Seconds from `start` to `now`, with the midnight wrap.
double ElapsedBetween(double start, double now);

class Deadline {
public:
    // Starts now.  `timeBase` is anything with `double Now()` and
    // `void SleepMs(uint32_t)` (a board, or the platform); it must outlive
    // the deadline.
    template <class TimeBase>
    Deadline(TimeBase& timeBase, double limitSeconds) : Deadline(timeBase, limitSeconds, true) {}

    // A deadline that starts when it is first looked at: for a wait that is
    // seldom needed (a send the socket takes at once), so that the clock is
    // read only when there is something to wait for.
    template <class TimeBase>
    static Deadline FromFirstLook(TimeBase& timeBase, double limitSeconds) {
        return Deadline(timeBase, limitSeconds, false);
    }

    double Start() const {
        Begin();
        return start;
    }
    double Limit() const { return limit; }
    double Elapsed() const {
        if (!started) {
            Begin();
            return 0.0;  // it starts now
        }
        return ElapsedBetween(start, now(source));
    }
    bool Expired() const { return Elapsed() > limit; }
    // Microseconds left until the limit (0 once it is reached), for a
    // system call that waits by itself.
    uint32_t RemainingUs() const;
    // Sleeps on the time base.
    void Sleep(uint32_t ms) const { sleep(source, ms); }

private:
    template <class TimeBase>
    Deadline(TimeBase& timeBase, double limitSeconds, bool startNow)
        : source(&timeBase),
          now([](void* s) { return static_cast<TimeBase*>(s)->Now(); }),
          sleep([](void* s, uint32_t ms) { static_cast<TimeBase*>(s)->SleepMs(ms); }),
          limit(limitSeconds) {
        if (startNow) Begin();
    }
    void Begin() const {
        if (started) return;
        start = now(source);
        started = true;
    }

    void* source;
    double (*now)(void*);
    void (*sleep)(void*, uint32_t);
    mutable double start = 0.0;
    mutable bool started = false;
    double limit;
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
// the time base until about a millisecond before the end, then polling the
// clock.  For the pauses that let hardware settle; waits for a status bit
// or a byte stay busy polls, since they end the moment it is there.
void PauseUntil(const Deadline& deadline);

}  // namespace pelmora::platform
