// The time base: the system clock counts 64-bit milliseconds from the
// library's load and never steps back; an installed clock replaces it for
// the boards built while it is installed.
#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "support/SteppingClock.h"

namespace pelmora {
namespace {

TEST(Clock, SystemClockCountsFromLoadAndIsMonotonic) {
    platform::StartSystemClock();
    platform::Clock& clock = platform::SystemClock();
    int64_t last = clock.NowMs();
    EXPECT_GE(last, 0);
    EXPECT_LT(last, 1000);
    for (int i = 0; i < 1000; ++i) {
        const int64_t now = clock.NowMs();
        EXPECT_GE(now, last);
        last = now;
    }
    clock.SleepMs(20);
    EXPECT_GE(clock.NowMs() - last, 19);
}

TEST(Clock, InstalledClockIsTheActiveOneUntilRemoved) {
    EXPECT_EQ(&platform::ActiveClock(), &platform::SystemClock());
    test::SteppingClock stepping(5000, 1);
    {
        test::ScopedClock installed(stepping);
        EXPECT_EQ(&platform::ActiveClock(), &stepping);
        EXPECT_EQ(platform::ActiveClock().NowMs(), 5000);
        EXPECT_EQ(platform::ActiveClock().NowMs(), 5001);
        platform::ActiveClock().SleepMs(1000);  // costs no real time
        EXPECT_EQ(stepping.Peek(), 6002);
    }
    EXPECT_EQ(&platform::ActiveClock(), &platform::SystemClock());
}

}  // namespace
}  // namespace pelmora
