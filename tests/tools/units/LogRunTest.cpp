// The log's schedule: ticks at k * interval on the steady clock, skipped
// ticks after an overrun, and the ends of a log (count, duration, a stop
// request, a failed output), run on a clock the test moves.
#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include "tools/pelmora/LogRun.h"

namespace pelmora::tool {
namespace {

using namespace std::chrono_literals;
using std::chrono::nanoseconds;

TEST(TickSchedule, NextTickAfterAReading) {
    const TickSchedule schedule(100ms);
    struct Case {
        uint64_t tick;
        nanoseconds ended;
        uint64_t next;
        uint64_t skipped;
    };
    const Case cases[] = {
        {0, 10ms, 1, 0},         // on time
        {0, 100ms, 1, 0},        // ended exactly at the next tick: it is read
        {0, 100ms + 1ns, 2, 1},  // just after it: that tick is gone
        {2, 450ms, 5, 2},        // 300 and 400 missed
        {7, 0ms, 8, 0},          // never the same tick again
        {3, 10s, 100, 96},
    };
    for (const Case& c : cases) {
        const TickSchedule::Next next = schedule.After(c.tick, c.ended);
        EXPECT_EQ(next.tick, c.next) << c.tick << " ended at " << c.ended.count();
        EXPECT_EQ(next.skipped, c.skipped) << c.tick << " ended at " << c.ended.count();
    }
    EXPECT_EQ(schedule.TimeOf(1000000), 100000s);  // a product, not a sum: no drift
}

// A clock that only the test moves: waiting jumps to the deadline, a
// reading takes the time the test gives it.
class MovedClock final : public LogClock {
public:
    nanoseconds Elapsed() override { return now; }
    std::chrono::system_clock::time_point Wall() override { return std::chrono::system_clock::time_point{} + now; }
    bool WaitUntil(nanoseconds elapsed, const std::function<bool()>& stop) override {
        if (stop()) return false;
        now = std::max(now, elapsed);
        return true;
    }
    nanoseconds now{0};
};

class KeptRows final : public LogWriter {
public:
    bool Begin() override {
        begun = true;
        return true;
    }
    bool Write(const Reading& reading) override {
        rows.push_back(reading);
        if (failAt == 0 || rows.size() < failAt) return true;
        errno = ENOSPC;  // as a failed fwrite or fflush leaves it
        return false;
    }
    void End(const LogSummary&) override {
        ended = true;
        errno = 0;  // what runs after the failure may change errno
    }
    std::vector<Reading> rows;
    std::size_t failAt = 0;  // the row whose write fails (1-based); 0: none
    bool begun = false;
    bool ended = false;
};

LogLimits Every(nanoseconds interval, std::optional<uint64_t> count = {}, std::optional<nanoseconds> duration = {}) {
    LogLimits limits;
    limits.interval = interval;
    limits.count = count;
    limits.duration = duration;
    return limits;
}

struct LogFixture : ::testing::Test {
    // Runs a log whose n-th reading takes took[n] (the last repeats) and
    // carries faults[n] (0 past the end).
    LogSummary Run(const LogLimits& limits, std::vector<nanoseconds> took, std::vector<uint32_t> faults = {},
                   std::function<bool()> stop = [] { return false; }) {
        std::size_t n = 0;
        return RunLog(
            limits, clock, stop,
            [&] {
                Reading r;
                r.faults = n < faults.size() ? faults[n] : 0;
                clock.now += took[std::min(n, took.size() - 1)];
                ++n;
                return r;
            },
            rows);
    }
    std::vector<nanoseconds> Starts() const {
        std::vector<nanoseconds> out;
        for (const Reading& r : rows.rows) out.push_back(r.elapsed);
        return out;
    }
    MovedClock clock;
    KeptRows rows;
};

TEST_F(LogFixture, ReadingsStayOnTheTicksWhateverTheyTake) {
    const LogSummary summary = Run(Every(100ms, 5), {30ms, 70ms, 99ms, 1ms});
    EXPECT_EQ(Starts(), (std::vector<nanoseconds>{0ms, 100ms, 200ms, 300ms, 400ms}));
    EXPECT_EQ(summary.readings, 5u);
    EXPECT_EQ(summary.skipped, 0u);
    EXPECT_EQ(summary.lastElapsed, 400ms);
    EXPECT_TRUE(rows.begun);
    EXPECT_TRUE(rows.ended);
    EXPECT_FALSE(summary.interrupted);
}

TEST_F(LogFixture, AnOverrunSkipsTheTicksItMissedAndDoesNotShiftTheRest) {
    // The second reading takes 1.25 s (a board's one-second time-out).
    const LogSummary summary = Run(Every(100ms, 5), {10ms, 1250ms, 10ms});
    EXPECT_EQ(Starts(), (std::vector<nanoseconds>{0ms, 100ms, 1400ms, 1500ms, 1600ms}));
    EXPECT_EQ(summary.skipped, 12u);  // 200 ms to 1300 ms
}

TEST_F(LogFixture, TheDurationEndsBeforeTheFirstTickPastIt) {
    Run(Every(300ms, {}, 1s), {5ms});
    EXPECT_EQ(Starts(), (std::vector<nanoseconds>{0ms, 300ms, 600ms, 900ms}));
}

TEST_F(LogFixture, CountAndDurationWhicheverComesFirst) {
    EXPECT_EQ(Run(Every(100ms, 3, 10s), {5ms}).readings, 3u);
    rows.rows.clear();
    clock.now = 0ms;
    EXPECT_EQ(Run(Every(100ms, 1000, 250ms), {5ms}).readings, 3u);  // 0, 100, 200
}

TEST_F(LogFixture, AStopEndsAfterTheCurrentRowAndCountsAsInterrupted) {
    // No count, no duration: until stopped.
    const LogSummary summary = Run(Every(100ms), {5ms}, {}, [&] { return rows.rows.size() >= 3; });
    EXPECT_EQ(rows.rows.size(), 3u);
    EXPECT_TRUE(summary.interrupted);
    EXPECT_TRUE(rows.ended);
}

TEST_F(LogFixture, FaultedReadingsAreWrittenAndCounted) {
    const LogSummary summary = Run(Every(100ms, 4), {5ms}, {0, 0x01, 0x01, 0});
    ASSERT_EQ(rows.rows.size(), 4u);
    EXPECT_EQ(rows.rows[1].faults, 0x01u);
    EXPECT_EQ(summary.faulted, 2u);
}

TEST_F(LogFixture, AFailedOutputEndsTheLog) {
    rows.failAt = 2;
    const LogSummary summary = Run(Every(100ms, 10), {5ms});
    EXPECT_TRUE(summary.outputFailed);
    EXPECT_EQ(summary.readings, 2u);
    EXPECT_EQ(summary.outputError, ENOSPC);  // errno of the failed write, not of what came after
}

TEST(SummaryText, SaysWhatHappened) {
    LogSummary summary;
    summary.readings = 11;
    summary.lastElapsed = std::chrono::seconds(1);
    summary.skipped = 2;
    summary.faulted = 1;
    summary.interrupted = true;
    EXPECT_EQ(SummaryText(summary), "11 readings in 1.000 s (10.0 per second), 2 ticks skipped, 1 with a fault, interrupted");
}

}  // namespace
}  // namespace pelmora::tool
