// The network transport's time limits on the real clock and real UDP, on
// purpose: each of these waits out real reply windows.  The windows and
// tries themselves are counted exactly on a stepping clock in the datagram
// tests; here only what cannot fail under load is checked of the time (a
// wait is never shorter than its limit).
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "sim/ionet/LoopbackBinding.h"
#include "sim/ionet/SimulatedIoNetUnit.h"
#include "src/net/IoNetProtocol.h"
#include "tests/net/UdpUnitBench.h"
#include "pelmora.h"
#include "src/platform/OsSocket.h"

namespace pelmora::test {
namespace {

using namespace std::chrono_literals;
using sim::Decoy;

using NetworkRealTime = UdpUnitBench;

TEST_F(NetworkRealTime, ASilentUnitCostsThreeTriesThenSilenceUntilResetBoard) {
    Attach(431);
    Server().DropReplies(1000);
    const auto start = std::chrono::steady_clock::now();
    std::array<double, 16> values{};
    values.fill(-1.0);
    GetAllSensors(Slot, values.data());
    const auto took = std::chrono::steady_clock::now() - start;

    EXPECT_EQ(GetFaultFlags(Slot), PELMORA_NET_FAULT);
    for (double v : values) EXPECT_EQ(v, 0.0);
    const auto requests = Server().Requests();
    ASSERT_EQ(requests.size(), 3u);
    for (std::size_t i = 1; i < requests.size(); ++i) {
        EXPECT_GE(requests[i].received - requests[i - 1].received, 190ms) << i;
    }
    EXPECT_GE(took, 590ms);

    GetFWVersion(Slot);
    SetFilter(Slot, 0, 1);
    EXPECT_EQ(GetStatusFlags(Slot), 0);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(Server().RequestCount(), 3u) << "a blocked board sends nothing";

    Server().DropReplies(0);
    ResetBoard(Slot);
    EXPECT_EQ(GetFaultFlags(Slot), 0u);
    EXPECT_GT(Server().RequestCount(), 3u);
}

TEST_F(NetworkRealTime, ADelayedReplyWithinTheLimitIsTaken) {
    Attach(430);
    unit->Module(0).SetFirmwareVersion(0x0505);
    Server().DelayReplies(100ms);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(GetFWVersion(Slot), 0x0505);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
    EXPECT_EQ(Server().RequestCount(), 1u);
}

TEST_F(NetworkRealTime, AUnitThatIsSwitchedOffStillAttaches) {
    // A loopback address whose unit port is held by a socket nobody reads.
    uint32_t address = 0;
    platform::OsSocketLayer layer;
    platform::OsSocket deaf = sim::BindFreeLoopback(net::IoNetUnitPort, address);
    ASSERT_TRUE(deaf.Valid());
    ASSERT_EQ(SetBoardAttr(Slot, 430, address), 1);
    EXPECT_EQ(GetFaultFlags(Slot), 0u);
    SetFilter(Slot, 0, 1);  // fire and forget
    EXPECT_EQ(GetFaultFlags(Slot), 0u);
    EXPECT_EQ(GetFWVersion(Slot), 0);
    EXPECT_EQ(GetFaultFlags(Slot), PELMORA_NET_FAULT);
}

TEST_F(NetworkRealTime, AUnitThatWentAwayAttachesAndFaultsOnFirstUse) {
    uint32_t address = 0;
    {
        sim::SimulatedIoNetUnit gone(430);
        ASSERT_TRUE(gone.Running());
        address = gone.Address();
    }
    ASSERT_EQ(SetBoardAttr(1, 430, address), 1);
    EXPECT_EQ(GetFaultFlags(1), 0u);
    EXPECT_EQ(GetFWVersion(1), 0);
    EXPECT_EQ(GetFaultFlags(1), 0x80u);
}

// Only the unit may answer: a reply from elsewhere, or one that is stale,
// costs a try, over real sockets too.
TEST_F(NetworkRealTime, FalseRepliesInsteadOfTheTrueOneCostATry) {
    for (Decoy decoy : {Decoy::ForeignAddress, Decoy::PreviousSequence}) {
        Attach(430);
        unit->Module(0).SetFirmwareVersion(0x0777);
        Server().ReplaceReplies(1, decoy);
        EXPECT_EQ(GetFWVersion(Slot), 0x0777);
        EXPECT_EQ(GetFaultFlags(Slot), 0u);
        EXPECT_EQ(Server().RequestCount(), 2u);
    }
}

// A silent unit, while another host trickles junk at the board's port
// every 0.15 s: the call ends after its three windows, not when the
// trickle stops.
TEST_F(NetworkRealTime, ATrickleOfJunkDoesNotHoldACall) {
    platform::OsSocketLayer layer;
    uint32_t unitAddress = 0;
    uint32_t otherAddress = 0;
    platform::OsSocket silent = sim::BindFreeLoopback(net::IoNetUnitPort, unitAddress);
    platform::OsSocket junk = sim::BindFreeLoopback(0, otherAddress);
    ASSERT_TRUE(silent.Valid() && junk.Valid());
    std::atomic<bool> stop{false};
    std::thread trickler([&] {
        platform::Ipv4Endpoint board{};
        std::array<uint8_t, 1500> request{};
        auto nextJunk = std::chrono::steady_clock::now();
        const auto until = nextJunk + 4s;
        while (!stop && std::chrono::steady_clock::now() < until) {
            // Whatever the board sends tells where it listens; nothing is answered.
            if (silent.WaitReadable(10000)) {
                const platform::IoResult r = silent.ReceiveFrom(request);
                if (r.status == platform::IoStatus::Done) board = r.from;
            }
            if (board.port == 0 || std::chrono::steady_clock::now() < nextJunk) continue;
            nextJunk += 150ms;
            const std::array<uint8_t, 4> rightLengthAndSequence{request[0], request[1], 0x12, 0x34};
            junk.SendTo(rightLengthAndSequence, board);  // from another address
            const std::array<uint8_t, 4> stale{static_cast<uint8_t>(request[0] - 1), request[1], 0x12, 0x34};
            silent.SendTo(stale, board);  // from the unit, under an old number
        }
    });
    ASSERT_EQ(SetBoardAttr(Slot, 430, unitAddress), 1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(GetSensorData(Slot, 0), 0.0);
    const auto took = std::chrono::steady_clock::now() - start;
    stop = true;
    trickler.join();
    EXPECT_EQ(GetFaultFlags(Slot), PELMORA_NET_FAULT);
    EXPECT_GE(took, 590ms);
    EXPECT_LT(took, 2s) << "the trickle went on for four seconds";
}

// The real probe of this host.  A probe that could not open its raw socket
// answers 3 (raw sockets need root or CAP_NET_RAW).
TEST_F(NetworkRealTime, TheEchoProbeOfLocalhostAnswers) {
    constexpr uint32_t Localhost = 0x7F000001;
    const int32_t code = SetBoardAttr(PELMORA_PROBE_INDEX, 4, Localhost);
    if (code == 3) GTEST_SKIP() << "no raw ICMP socket for this process (needs root or CAP_NET_RAW): probe answered 3";
    EXPECT_EQ(code, 0);
    // Again, and at another loopback address, which the host answers too.
    EXPECT_EQ(SetBoardAttr(PELMORA_PROBE_INDEX, 4, Localhost), 0);
    EXPECT_EQ(SetBoardAttr(PELMORA_PROBE_INDEX, 4, 0x7F000042), 0);
    EXPECT_EQ(platform.LayerStarts(), 3);
    EXPECT_EQ(platform.LayerEnds(), 3);
}

}  // namespace
}  // namespace pelmora::test
