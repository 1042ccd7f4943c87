// The time base: the operating system's platform counts 64-bit
// milliseconds from its creation and never steps back, and every wait and
// pause ends by one rule on the platform's clock.
#include <gtest/gtest.h>

#include <vector>

#include "src/platform/Deadline.h"
#include "src/platform/OsPlatform.h"
#include "tests/support/SteppingClock.h"
#include "tests/support/TestPlatform.h"

namespace pelmora {
namespace {

// A test platform on a clock that moves 1 ms on at every reading.
struct SteppingPlatform {
    SteppingPlatform() { platform.UseClock(&clock); }
    test::SteppingClock clock;
    test::TestPlatform platform;
};

TEST(Deadline, OsPlatformClockCountsFromItsCreationAndIsMonotonic) {
    platform::OsPlatform os;
    int64_t last = os.NowMs();
    EXPECT_GE(last, 0);
    EXPECT_LT(last, 1000);
    for (int i = 0; i < 1000; ++i) {
        const int64_t now = os.NowMs();
        EXPECT_GE(now, last);
        last = now;
    }
    os.SleepMs(20);
    EXPECT_GE(os.NowMs() - last, 19);
}

// The limits of the library's waits: the status wait, the IoNet try window,
// the gage pause and the echo probe's window.  Whatever the start, exactly
// the limit still waits and one millisecond more has expired.
TEST(Deadline, ExactlyTheLimitStillWaitsAndOneMillisecondMoreExpiresForEveryStart) {
    test::SteppingClock clock(0, 0);
    test::TestPlatform platform;
    platform.UseClock(&clock);
    for (const int64_t limit : {1000, 200, 22, 500}) {
        int stillWaiting = 0;
        int expired = 0;
        for (int64_t start = 0; start < 100000; ++start) {
            clock.Advance(start - clock.Peek());
            const platform::Deadline d(platform, limit);
            clock.Advance(limit);
            stillWaiting += d.Expired() ? 0 : 1;
            clock.Advance(1);
            expired += d.Expired() ? 1 : 0;
        }
        EXPECT_EQ(stillWaiting, 100000) << "limit " << limit << " ms";
        EXPECT_EQ(expired, 100000) << "limit " << limit << " ms";
    }
}

TEST(Deadline, FromItsFirstLookStartsWhenFirstAskedAndReadsNoClockBefore) {
    test::SteppingClock clock(0, 0);
    test::TestPlatform platform;
    platform.UseClock(&clock);
    const auto d = platform::Deadline::FromFirstLook(platform, 200);
    clock.Advance(5000);  // time that passes before anyone looks counts for nothing
    EXPECT_EQ(d.RemainingUs(), 200000u);
    EXPECT_EQ(d.StartMs(), 5000);
    clock.Advance(201);
    EXPECT_TRUE(d.Expired());
}

TEST(Deadline, RemainingTimeForSystemWaits) {
    test::SteppingClock clock(0, 0);
    test::TestPlatform platform;
    platform.UseClock(&clock);
    const platform::Deadline d(platform, 200);
    EXPECT_EQ(d.RemainingUs(), 200000u);
    clock.Advance(150);
    EXPECT_EQ(d.RemainingUs(), 50000u);
    clock.Advance(50);
    EXPECT_EQ(d.RemainingUs(), 0u) << "the limit is reached";
    clock.Advance(10);
    EXPECT_EQ(d.RemainingUs(), 0u);
}

TEST(Deadline, PollUntilLooksAtTheConditionFirstAndGivesUpAfterTheLimit) {
    SteppingPlatform base;  // every clock reading moves 1 ms on
    std::vector<int64_t> looks;
    const platform::Deadline d(base.platform, 1000);
    EXPECT_FALSE(platform::PollUntil(d, [&] {
        looks.push_back(base.clock.Peek());
        return false;
    }));
    ASSERT_FALSE(looks.empty());
    EXPECT_EQ(looks.front(), 1) << "the first look comes before any clock reading but the start";
    EXPECT_EQ(looks.size(), 1001u) << "one look per clock reading up to 1.000 s, then the expiry";

    int calls = 0;
    const platform::Deadline quick(base.platform, 1000);
    EXPECT_TRUE(platform::PollUntil(quick, [&] { return ++calls == 3; }));
    EXPECT_EQ(calls, 3);
}

TEST(Deadline, PauseLastsUntilTheLimitIsReached) {
    SteppingPlatform base;
    const int64_t before = base.clock.Peek();
    platform::PauseUntil(platform::Deadline(base.platform, 22));
    EXPECT_GE(base.clock.Peek() - before, 22);
    EXPECT_LE(base.clock.Peek() - before, 24);
}

}  // namespace
}  // namespace pelmora
