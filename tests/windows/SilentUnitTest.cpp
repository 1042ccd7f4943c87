// Real-time behaviour of a network board whose unit never answers (the
// silent unit that run-ionet-end-to-end.sh starts on Linux, which counts
// the requests: 3 for the first test, 6 for the second), through
// Wine's Windows Sockets and the Windows clock: each request is tried three
// times with 0.2 s to wait for its reply, then NetFault; a reset that got no
// answer is tried once more after one second measured on the library's
// clock (the Windows monotonic clock).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/windows/LoadedModule.h"
#include "tests/windows/SimulatedUnits.h"

namespace pelmora::wintest {
namespace {

constexpr int32_t Slot = 7;
constexpr uint32_t NetFault = 0x80;
constexpr uint32_t ResetFault = 0x04;

// Seconds taken by `f`, on the performance counter (not the library's clock).
template <class F>
double SecondsTaken(F&& f) {
    LARGE_INTEGER frequency{}, begin{}, end{};
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&begin);
    f();
    QueryPerformanceCounter(&end);
    return static_cast<double>(end.QuadPart - begin.QuadPart) / static_cast<double>(frequency.QuadPart);
}

class SilentNetworkUnit : public LoadedModule {
protected:
    void SetUp() override {
        const std::string unitText = UnitAddressText(SilentUnitVariable);
        if (unitText.empty()) GTEST_SKIP() << "PELMORA_SILENT_UNIT names no silent unit";
        LoadedModule::SetUp();
        if (HasFatalFailure()) return;
        const uint32_t unit = Fn().InetAtoN(unitText.c_str());
        ASSERT_NE(unit, 0xFFFFFFFFu) << unitText;
        // Attaching sends nothing, so it succeeds without an answer.
        ASSERT_EQ(Fn().SetBoardAttr(Slot, 430, unit), 1);
    }
};

TEST_F(SilentNetworkUnit, ARequestIsTriedThreeTimesThenNetFault) {
    const Exports& f = Fn();
    const double seconds = SecondsTaken([&] { f.GetFWVersion(Slot); });
    EXPECT_EQ(f.GetFaultFlags(Slot) & NetFault, NetFault);
    EXPECT_GE(seconds, 0.55);  // three tries, 0.2 s of waiting each
    EXPECT_LT(seconds, 3.0);

    // With NetFault set nothing more is sent, at once.
    const double again = SecondsTaken([&] { f.GetSensorData(Slot, 0); });
    EXPECT_LT(again, 0.1);
}

TEST_F(SilentNetworkUnit, AnUnansweredResetIsTriedAgainAfterOneSecond) {
    const Exports& f = Fn();
    const double seconds = SecondsTaken([&] { f.ResetBoard(Slot); });
    const uint32_t faults = f.GetFaultFlags(Slot);
    EXPECT_EQ(faults & NetFault, NetFault);
    EXPECT_EQ(faults & ResetFault, ResetFault);
    // Two reset attempts (each starts afresh, NetFault cleared) of three
    // tries of 0.2 s each, and between them the library's own one-second
    // wait on its clock: without that wait this takes 1.2 s.
    EXPECT_GE(seconds, 2.1);
    EXPECT_LT(seconds, 5.0);
}

}  // namespace
}  // namespace pelmora::wintest
