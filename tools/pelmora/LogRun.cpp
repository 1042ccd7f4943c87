/*
 * Runs a log from its first tick to its last. RunLog asks TickSchedule when a tick is due, lets
 * the LogClock wait for it, takes a reading and hands it to the writer. The end of each reading
 * then decides the next tick, so late readings cost ticks and never shift the schedule. What
 * happened on the way gathers in one LogSummary, which the writer's End receives and SummaryText
 * turns into a line.
 */
#include "tools/pelmora/LogRun.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <thread>

#include "tools/pelmora/LogText.h"

namespace pelmora::tool {

TickSchedule::Next TickSchedule::After(uint64_t tick, std::chrono::nanoseconds elapsed) const {
    uint64_t next = tick + 1;
    // At 100 ms, tick 3 ending at 450 ms: tick 4 was due at 400, so `ahead` is 5 and one tick is
    // skipped. Ending at exactly 400 ms keeps tick 4.
    if (elapsed > TimeOf(next)) {
        // The first tick at or after `elapsed`, by integer division: no
        // sum of intervals to accumulate rounding.
        const auto ahead = static_cast<uint64_t>((elapsed.count() + interval.count() - 1) / interval.count());
        next = std::max(next, ahead);
    }
    return {next, next - (tick + 1)};
}

bool SteadyLogClock::WaitUntil(std::chrono::nanoseconds elapsed, const std::function<bool()>& stop) {
    // In short sleeps, so that a signal's request to stop is seen at once
    // (a sleep is not cut short by the signal).
    constexpr std::chrono::nanoseconds Slice = std::chrono::milliseconds(20);
    for (;;) {
        if (stop()) return false;
        const std::chrono::nanoseconds left = elapsed - Elapsed();
        if (left <= std::chrono::nanoseconds::zero()) return true;
        std::this_thread::sleep_for(std::min(left, Slice));
    }
}

LogSummary RunLog(const LogLimits& limits, LogClock& clock, const std::function<bool()>& stop,
                  const std::function<Reading()>& take, LogWriter& writer) {
    const TickSchedule schedule(limits.interval);
    LogSummary summary;
    if (!writer.Begin()) {
        summary.outputFailed = true;
        // Taken before End runs, which could change errno.
        summary.outputError = errno;
        writer.End(summary);
        return summary;
    }
    uint64_t tick = 0;
    for (;;) {
        // Tick 0 is exempt, so there is a reading however short the duration. One second at 250 ms
        // reads ticks 0 to 3; tick 4 falls on the limit.
        if (limits.duration && tick > 0 && schedule.TimeOf(tick) >= *limits.duration) break;
        if (!clock.WaitUntil(schedule.TimeOf(tick), stop)) {
            summary.interrupted = true;
            break;
        }
        const std::chrono::nanoseconds elapsed = clock.Elapsed();
        const std::chrono::system_clock::time_point wall = clock.Wall();
        Reading reading = take();
        reading.elapsed = elapsed;
        reading.time = wall;
        ++summary.readings;
        summary.faulted += reading.faults != 0 ? 1 : 0;
        summary.lastElapsed = elapsed;
        if (!writer.Write(reading)) {
            summary.outputFailed = true;
            summary.outputError = errno;
            break;
        }
        // Asked before `stop`, so a log that reached its count is not called interrupted.
        if (limits.count && summary.readings >= *limits.count) break;
        if (stop()) {
            summary.interrupted = true;
            break;
        }
        const TickSchedule::Next next = schedule.After(tick, clock.Elapsed());
        summary.skipped += next.skipped;
        tick = next.tick;
    }
    writer.End(summary);
    return summary;
}

std::string SummaryText(const LogSummary& summary) {
    const double seconds = ElapsedSeconds(summary.lastElapsed);
    // Intervals, not readings: 100 readings over 0.99 s make 100.0. With no reading the time is 0,
    // which also keeps the unsigned subtraction from wrapping.
    const double rate = seconds > 0.0 ? static_cast<double>(summary.readings - 1) / seconds : 0.0;
    char text[200];
    std::snprintf(text, sizeof text, "%llu readings in %.3f s (%.1f per second), %llu ticks skipped, %llu with a fault",
                  static_cast<unsigned long long>(summary.readings), seconds, rate,
                  static_cast<unsigned long long>(summary.skipped), static_cast<unsigned long long>(summary.faulted));
    std::string out = text;
    if (summary.interrupted) out += ", interrupted";
    if (summary.outputFailed) out += ", the output failed";
    return out;
}

}  // namespace pelmora::tool
