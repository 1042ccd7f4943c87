// Large measurement programs hold more than a thousand descriptors.  A
// board whose socket gets a descriptor above 1024, and the echo probe's raw
// socket likewise, work as any other.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <vector>

#include "tests/net/UdpUnitBench.h"
#include "pelmora.h"

namespace pelmora::test {
namespace {

constexpr int Held = 1100;

using ManyDescriptors = UdpUnitBench;

TEST_F(ManyDescriptors, ABoardAndTheProbeWorkAboveDescriptor1024) {
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    if (saved.rlim_max != RLIM_INFINITY && saved.rlim_max < static_cast<rlim_t>(Held + 100)) {
        GTEST_SKIP() << "the hard descriptor limit (" << saved.rlim_max << ") is below " << Held + 100;
    }
    rlimit raised = saved;
    raised.rlim_cur = std::max<rlim_t>(saved.rlim_cur, static_cast<rlim_t>(Held + 100));
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &raised), 0);

    // The unit first, on a low descriptor; then the process fills up.
    Attach(431);
    ASSERT_EQ(SetBoardAttr(Slot, 5, 0), 0) << "slot 0 holds no socket from here on";
    std::vector<int> held;
    while (static_cast<int>(held.size()) < Held) {
        const int fd = open("/dev/null", O_RDONLY);
        ASSERT_GE(fd, 0);
        held.push_back(fd);
    }
    ASSERT_GE(held.back(), 1024);

    // A slot that never held a socket: nothing low is freed for it.
    ASSERT_EQ(SetBoardAttr(7, 431, unit->Address()), 1);
    unit->Module(1).Update([&](sim::BoardSettings& s) { s.RawCount(3) = 4321; });
    EXPECT_EQ(DiagFunc2(7, 11), 4321);
    EXPECT_DOUBLE_EQ(GetSensorData(7, 11), 2.1605);  // sensor type 2: 0.0005 per count
    EXPECT_EQ(GetFaultFlags(7), 0u);
    ResetBoard(7);
    EXPECT_EQ(GetFaultFlags(7), 0u);

    const int32_t probe = SetBoardAttr(PELMORA_PROBE_INDEX, 4, 0x7F000001);

    SetBoardAttr(7, 5, 0);
    for (int fd : held) close(fd);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    if (probe == 3) GTEST_SKIP() << "the board read its unit; no raw ICMP socket for the probe (needs root)";
    EXPECT_EQ(probe, 0) << "the probe of this host with its socket above 1024";
}

}  // namespace
}  // namespace pelmora::test
