// A type 431 board attached through Wine's Windows Sockets to the simulated
// IoNet unit that runs on Linux (host/ionet_bench_unit), and read end to
// end: identity words, raw counts and engineering units of both modules,
// ambient temperatures, unit requests.  Then FreeLibrary: the board's
// detach gives its use of the socket layer back.
//
// run-ionet-end-to-end.sh starts the unit on a loopback address and passes
// that address in PELMORA_IONET_UNIT; without it these tests skip.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <array>

#include "tests/windows/LoadedModule.h"
#include "tests/windows/SimulatedUnits.h"
#include "tests/windows/host/IoNetBench.h"

namespace pelmora::wintest {
namespace {

constexpr int32_t Slot = 6;
constexpr int16_t DefaultSensorType = 2;  // every channel after attach
constexpr uint32_t NetFault = 0x80;

// Whether this process can open a socket without a WSAStartup of its own,
// that is, whether anyone in the process holds the socket layer.
bool SocketLayerHeld() {
    const SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET) return false;
    closesocket(s);
    return true;
}

class IoNetEndToEnd : public LoadedModule {
protected:
    void SetUp() override {
        unitText = UnitAddressText(BenchUnitVariable);
        if (unitText.empty()) GTEST_SKIP() << "PELMORA_IONET_UNIT names no simulated unit";
        LoadedModule::SetUp();
        if (HasFatalFailure()) return;
        unit = Fn().InetAtoN(unitText.c_str());
        ASSERT_NE(unit, 0xFFFFFFFFu) << unitText;
        ASSERT_EQ(Fn().SetBoardAttr(Slot, bench::UnitType, unit), 1) << "faults 0x" << std::hex
                                                                      << Fn().GetFaultFlags(Slot);
    }

    std::string unitText;
    uint32_t unit = 0;
};

TEST_F(IoNetEndToEnd, IdentityAndUnitWords) {
    const Exports& f = Fn();
    EXPECT_EQ(f.GetBoardAdrs(Slot), unit);
    EXPECT_EQ(f.GetFWVersion(Slot), bench::FirmwareVersion);
    // A network board names its type code as its product.
    EXPECT_EQ(f.GetProductID(Slot), bench::UnitType);
    EXPECT_EQ(f.GetIoNetVersion(Slot), bench::UnitVersion);
    const int32_t reset = f.ChkIoNetReset(Slot);
    EXPECT_TRUE(reset == 0 || reset == 1) << reset;
    EXPECT_EQ(f.GetFaultFlags(Slot), 0u);
}

TEST_F(IoNetEndToEnd, ChannelsOfBothModulesReadRawAndInUnits) {
    const Exports& f = Fn();
    std::array<int16_t, bench::ChannelCount> types{};
    types.fill(DefaultSensorType);
    types[3] = 3;    // module 0
    types[12] = 29;  // module 1
    f.SetSensorType(Slot, 3, types[3]);
    f.SetSensorType(Slot, 12, types[12]);
    // Sensor type 0 has no code on network boards: channel 5 keeps its type.
    f.SetSensorType(Slot, 5, 0);

    for (int32_t c = 0; c < bench::ChannelCount; ++c) {
        const int16_t raw = bench::RawCount(c);
        const double units = f.DiagFunc0(0, types[static_cast<std::size_t>(c)], raw);
        EXPECT_EQ(f.DiagFunc2(Slot, c), raw) << "channel " << c;
        EXPECT_DOUBLE_EQ(f.GetSensorData(Slot, c), units) << "channel " << c;
    }

    std::array<int16_t, 32> allRaw;
    allRaw.fill(0x5A5A);
    f.DiagFunc1(Slot, allRaw.data());
    std::array<double, 32> allUnits;
    allUnits.fill(-1.0);
    f.GetAllSensors(Slot, allUnits.data());
    for (std::size_t c = 0; c < allRaw.size(); ++c) {
        if (c < static_cast<std::size_t>(bench::ChannelCount)) {
            const int16_t raw = bench::RawCount(static_cast<int>(c));
            EXPECT_EQ(allRaw[c], raw) << "channel " << c;
            EXPECT_DOUBLE_EQ(allUnits[c], f.DiagFunc0(0, types[c], raw)) << "channel " << c;
        } else {
            EXPECT_EQ(allRaw[c], 0x5A5A) << "written past 16 channels at " << c;
            EXPECT_EQ(allUnits[c], -1.0) << "written past 16 channels at " << c;
        }
    }
    EXPECT_EQ(f.GetFaultFlags(Slot), 0u);
}

TEST_F(IoNetEndToEnd, AmbientTemperatureOfEachModule) {
    const Exports& f = Fn();
    for (int group = 0; group < bench::ModuleCount; ++group) {
        EXPECT_NEAR(f.GetAmbientTemp(Slot, group), bench::AmbientTenths(group) * 0.1, 1e-9) << "group " << group;
    }
    EXPECT_EQ(f.GetFaultFlags(Slot), 0u);
}

TEST_F(IoNetEndToEnd, ModesReachTheUnitAndShowInStatus) {
    const Exports& f = Fn();
    f.SetHiSpeedMode(Slot);
    f.SetReject50Hz(Slot);
    EXPECT_EQ(f.GetStatusFlags(Slot) & 0x0A00, 0x0A00);
    EXPECT_EQ(f.GetFaultFlags(Slot), 0u);
    f.ResetBoard(Slot);
    EXPECT_EQ(f.GetStatusFlags(Slot) & 0x0E00, 0);
    // The board still answers after its reset.
    EXPECT_EQ(f.DiagFunc2(Slot, 9), bench::RawCount(9));
    EXPECT_EQ(f.GetFaultFlags(Slot) & NetFault, 0u);
}

// The board holds the process's socket layer while it is attached (this
// program never starts it itself); FreeLibrary's detach destroys the board
// and gives it back.
TEST_F(IoNetEndToEnd, FreeLibraryReleasesTheSocketLayer) {
    EXPECT_TRUE(SocketLayerHeld());
    EXPECT_TRUE(dll->Unload());
    EXPECT_FALSE(SocketLayerHeld());
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
}

// Replacing the board by a placeholder gives the socket layer back too.
TEST_F(IoNetEndToEnd, DetachingTheSlotReleasesTheSocketLayer) {
    EXPECT_TRUE(SocketLayerHeld());
    EXPECT_EQ(Fn().SetBoardAttr(Slot, 5, 0), 0);
    EXPECT_FALSE(SocketLayerHeld());
    EXPECT_EQ(Fn().GetFaultFlags(Slot), PlaceholderFaults);
}

}  // namespace
}  // namespace pelmora::wintest
