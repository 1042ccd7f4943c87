// Every export called through a stdcall pointer with the argument types of
// pelmora.h: the callee must remove exactly the argument bytes the caller
// pushed.  A cdecl export, or one that pops the wrong count, moves the stack
// pointer (and a wrong cleanup repeated in a loop runs the stack out).
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <utility>

#include "tests/windows/LoadedModule.h"
#include "tests/windows/StackMark.h"

namespace pelmora::wintest {
namespace {

constexpr int32_t Slot = 5;
constexpr int Repeats = 20000;

using CallingConvention = LoadedModule;

TEST_F(CallingConvention, EveryExportKeepsTheCallersStack) {
    const Exports& f = Fn();
    std::array<int16_t, 32> raw{};
    std::array<double, 32> values{};
    std::array<uint8_t, 128> bytes{};
    std::array<char, 16> text{};
    double gageValue = 0.0;
    int16_t gageWord = 0;

    // One call per export on a placeholder slot, which touches no hardware.
    const std::array<std::pair<const char*, std::function<bool()>>, ExportCount> calls = {{
        {"Calibrate", [&] { return CallKeepsStack(f.Calibrate, Slot, 1, 2, 1.5); }},
        {"ChkIoNetReset", [&] { return CallKeepsStack(f.ChkIoNetReset, Slot); }},
        {"DiagFunc0", [&] { return CallKeepsStack(f.DiagFunc0, Slot, 0, 1000); }},
        {"DiagFunc1", [&] { return CallKeepsStack(f.DiagFunc1, Slot, raw.data()); }},
        {"DiagFunc2", [&] { return CallKeepsStack(f.DiagFunc2, Slot, 3); }},
        {"DiagFunc3", [&] { return CallKeepsStack(f.DiagFunc3, Slot, 1); }},
        {"DiagFunc4", [&] { return CallKeepsStack(f.DiagFunc4, Slot, 1, 0x55); }},
        {"Diagnostic", [&] { return CallKeepsStack(f.Diagnostic, Slot, 0, 0x10, 0x20, 4, bytes.data()); }},
        {"GetAllSensors", [&] { return CallKeepsStack(f.GetAllSensors, Slot, values.data()); }},
        {"GetAmbientTemp", [&] { return CallKeepsStack(f.GetAmbientTemp, Slot, 0); }},
        {"GetBoardAdrs", [&] { return CallKeepsStack(f.GetBoardAdrs, Slot); }},
        {"GetFWVersion", [&] { return CallKeepsStack(f.GetFWVersion, Slot); }},
        {"GetFaultFlags", [&] { return CallKeepsStack(f.GetFaultFlags, Slot); }},
        {"GetGageCal", [&] { return CallKeepsStack(f.GetGageCal, Slot, 0, &gageValue, &gageWord); }},
        {"GetIoNetVersion", [&] { return CallKeepsStack(f.GetIoNetVersion, Slot); }},
        {"GetProductID", [&] { return CallKeepsStack(f.GetProductID, Slot); }},
        {"GetSensorData", [&] { return CallKeepsStack(f.GetSensorData, Slot, 2); }},
        {"GetStatusFlags", [&] { return CallKeepsStack(f.GetStatusFlags, Slot); }},
        {"InetAtoN", [&] { return CallKeepsStack(f.InetAtoN, "127.0.0.1"); }},
        {"InetNtoA", [&] { return CallKeepsStack(f.InetNtoA, text.data(), 0x7F000001u); }},
        {"ResetBoard", [&] { return CallKeepsStack(f.ResetBoard, Slot); }},
        // The probe index with a type other than 4 returns without probing.
        {"SetBoardAttr", [&] { return CallKeepsStack(f.SetBoardAttr, 0xFFFFFFFFu, 3, 0x7F000001u); }},
        {"SetCoefficients", [&] { return CallKeepsStack(f.SetCoefficients, Slot, 0, 1.0, 2.0, 3.0); }},
        {"SetFailMode", [&] { return CallKeepsStack(f.SetFailMode, Slot, 0, 1); }},
        {"SetFilter", [&] { return CallKeepsStack(f.SetFilter, Slot, 0, 3); }},
        {"SetGageCal", [&] { return CallKeepsStack(f.SetGageCal, Slot, 0, 2.5, 7); }},
        {"SetGageSpan", [&] { return CallKeepsStack(f.SetGageSpan, Slot, 0, 4); }},
        {"SetGageTare", [&] { return CallKeepsStack(f.SetGageTare, Slot, 0); }},
        {"SetGageZero", [&] { return CallKeepsStack(f.SetGageZero, Slot, 0); }},
        {"SetHiSpeedMode", [&] { return CallKeepsStack(f.SetHiSpeedMode, Slot); }},
        {"SetIoNetTimeout", [&] { return CallKeepsStack(f.SetIoNetTimeout, Slot, 5000); }},
        {"SetLoPwrStandby", [&] { return CallKeepsStack(f.SetLoPwrStandby, Slot, 1); }},
        {"SetReject50Hz", [&] { return CallKeepsStack(f.SetReject50Hz, Slot); }},
        {"SetSensorType", [&] { return CallKeepsStack(f.SetSensorType, Slot, 0, 2); }},
    }};

    for (const auto& [name, call] : calls) {
        int unbalanced = 0;
        for (int i = 0; i < Repeats; ++i) unbalanced += call() ? 0 : 1;
        EXPECT_EQ(unbalanced, 0) << name << " left the stack pointer moved";
    }
}

// Results come back in the registers the convention names: doubles on the
// floating-point stack, 8- and 16-bit results widened in the integer
// register as the header types say.
TEST_F(CallingConvention, ResultsArriveInTheirDeclaredTypes) {
    const Exports& f = Fn();
    EXPECT_DOUBLE_EQ(f.DiagFunc0(0, 0, 1000), 1.0);
    EXPECT_DOUBLE_EQ(f.DiagFunc0(0, 29, -2), -62.0);
    EXPECT_EQ(f.DiagFunc3(Slot, 1), uint8_t{0});
    EXPECT_EQ(f.DiagFunc2(Slot, 1), int16_t{0});
    EXPECT_EQ(f.GetFaultFlags(Slot), PlaceholderFaults);
}

}  // namespace
}  // namespace pelmora::wintest
