// The schedule of a log: readings at fixed ticks of a steady clock,
// tick k at k * interval after the first, so that the time a reading
// takes never shifts the ones after it (no drift).  A reading that
// overruns one or more ticks skips them: the next reading waits for the
// first tick still ahead, and the skipped ticks are counted.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "tools/pelmora/LogWriter.h"
#include "tools/pelmora/Reading.h"

namespace pelmora::tool {

class TickSchedule {
public:
    explicit TickSchedule(std::chrono::nanoseconds every) : interval(every) {}

    std::chrono::nanoseconds TimeOf(uint64_t tick) const { return interval * static_cast<int64_t>(tick); }

    // After the reading of `tick` ended at `elapsed`: the next tick to read
    // (the first at or after `elapsed`, and never `tick` again) and how
    // many ticks before it were skipped.
    struct Next {
        uint64_t tick;
        uint64_t skipped;
    };
    Next After(uint64_t tick, std::chrono::nanoseconds elapsed) const;

private:
    std::chrono::nanoseconds interval;
};

// When a log ends: after `count` readings, or at the first tick at or past
// `duration`, whichever comes first; with neither, when stopped.
struct LogLimits {
    std::chrono::nanoseconds interval{std::chrono::seconds(1)};
    std::optional<uint64_t> count;
    std::optional<std::chrono::nanoseconds> duration;
};

// The clocks of a log: steady time since the log began, to schedule by,
// and the wall clock, to stamp readings with.
class LogClock {
public:
    virtual ~LogClock() = default;
    virtual std::chrono::nanoseconds Elapsed() = 0;
    virtual std::chrono::system_clock::time_point Wall() = 0;
    // Waits until Elapsed() reaches `elapsed`; false when `stop` said so
    // first (it is asked at least every few tens of milliseconds).
    virtual bool WaitUntil(std::chrono::nanoseconds elapsed, const std::function<bool()>& stop) = 0;
};

// std::chrono::steady_clock and system_clock, from the moment it is made.
class SteadyLogClock final : public LogClock {
public:
    SteadyLogClock() : start(std::chrono::steady_clock::now()) {}
    std::chrono::nanoseconds Elapsed() override { return std::chrono::steady_clock::now() - start; }
    std::chrono::system_clock::time_point Wall() override { return std::chrono::system_clock::now(); }
    bool WaitUntil(std::chrono::nanoseconds elapsed, const std::function<bool()>& stop) override;

private:
    std::chrono::steady_clock::time_point start;
};

// Runs a log: at each tick takes a reading (`take` fills its faults,
// values and raw counts; the time and elapsed are stamped here, as the
// reading starts) and writes it.  `stop` is asked after every row and
// while waiting: the log then ends after the current row, which is
// always written whole.
LogSummary RunLog(const LogLimits& limits, LogClock& clock, const std::function<bool()>& stop,
                  const std::function<Reading()>& take, LogWriter& writer);

// "100 readings in 0.99 s (100.0 per second), 0 ticks skipped, 0 with a fault[, interrupted]"
std::string SummaryText(const LogSummary& summary);

}  // namespace pelmora::tool
