// The time base: the operating system's platform counts 64-bit
// milliseconds from its creation and never steps back, and every wait and
// pause ends by one rule on whatever clock it is given.
#include <gtest/gtest.h>

#include <vector>

#include "src/platform/Deadline.h"
#include "src/platform/OsPlatform.h"
#include "tests/support/SteppingClock.h"

namespace pelmora {
namespace {

// A time base over a stepping clock, as a board or the platform is one.
struct SteppingTimeBase {
    test::SteppingClock clock;
    double Now() { return platform::Seconds(clock.NowMs()); }
    void SleepMs(uint32_t ms) { clock.SleepMs(ms); }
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

TEST(Deadline, ExactlyTheLimitStillWaitsAndOneMillisecondMoreExpires) {
    SteppingTimeBase base{test::SteppingClock(0, 0)};
    const platform::Deadline d(base, 1.0);
    base.clock.Advance(1000);
    EXPECT_FALSE(d.Expired());
    base.clock.Advance(1);
    EXPECT_TRUE(d.Expired());
}

TEST(Deadline, FromItsFirstLookStartsWhenFirstAskedAndReadsNoClockBefore) {
    SteppingTimeBase base{test::SteppingClock(0, 0)};
    const auto d = platform::Deadline::FromFirstLook(base, 0.2);
    base.clock.Advance(5000);  // time that passes before anyone looks counts for nothing
    EXPECT_EQ(d.RemainingUs(), 200000u);
    EXPECT_EQ(d.Start(), 5.0);
    base.clock.Advance(201);
    EXPECT_TRUE(d.Expired());
}

TEST(Deadline, RemainingTimeForSystemWaits) {
    SteppingTimeBase base{test::SteppingClock(0, 0)};
    const platform::Deadline d(base, 0.2);
    EXPECT_EQ(d.RemainingUs(), 200000u);
    base.clock.Advance(150);
    EXPECT_EQ(d.RemainingUs(), 50000u);
    base.clock.Advance(50);
    EXPECT_EQ(d.RemainingUs(), 0u) << "the limit is reached";
    base.clock.Advance(10);
    EXPECT_EQ(d.RemainingUs(), 0u);
}

TEST(Deadline, ElapsedWrapsAtMidnightOnly) {
    struct Case {
        double start;
        double now;
        double expected;
    };
    for (const Case& c : {Case{86400 - 0.5, 0.3, 0.8}, Case{10.0, 9.999995, -0.000005}, Case{10.0, 9.99999, -0.00001},
                          Case{10.0, 9.9, 86399.9}, Case{5.0, 6.25, 1.25}}) {
        EXPECT_NEAR(platform::ElapsedBetween(c.start, c.now), c.expected, 1e-9) << c.start << " -> " << c.now;
    }
}

TEST(Deadline, PollUntilLooksAtTheConditionFirstAndGivesUpAfterTheLimit) {
    SteppingTimeBase base;  // every clock reading moves 1 ms on
    std::vector<int64_t> looks;
    const platform::Deadline d(base, 1.0);
    EXPECT_FALSE(platform::PollUntil(d, [&] {
        looks.push_back(base.clock.Peek());
        return false;
    }));
    ASSERT_FALSE(looks.empty());
    EXPECT_EQ(looks.front(), 1) << "the first look comes before any clock reading but the start";
    EXPECT_EQ(looks.size(), 1001u) << "one look per clock reading up to 1.000 s, then the expiry";

    int calls = 0;
    const platform::Deadline quick(base, 1.0);
    EXPECT_TRUE(platform::PollUntil(quick, [&] { return ++calls == 3; }));
    EXPECT_EQ(calls, 3);
}

TEST(Deadline, PauseLastsUntilTheLimitIsReached) {
    SteppingTimeBase base;
    const int64_t before = base.clock.Peek();
    platform::PauseUntil(platform::Deadline(base, 0.022));
    EXPECT_GE(base.clock.Peek() - before, 22);
    EXPECT_LE(base.clock.Peek() - before, 24);
}

}  // namespace
}  // namespace pelmora
