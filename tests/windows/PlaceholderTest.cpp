// What every slot answers right after load, when it holds the placeholder
// that process attach put there, and how the placeholder's mode bits behave.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "tests/support/PlaceholderAnswers.h"
#include "tests/windows/LoadedModule.h"

namespace pelmora::wintest {
namespace {

constexpr int32_t HiSpeedOn = 0x0200;
constexpr int32_t LowPowerOn = 0x0400;
constexpr int32_t Reject50HzOn = 0x0800;
// Nonzero and exactly representable in binary, so an exact comparison shows any write, including a
// zero.
constexpr double Untouched = 12345.5;

using Placeholder = LoadedModule;

TEST_F(Placeholder, EverySlotAnswersAsAnEmptyBoardAfterLoad) {
    const Exports& f = Fn();
    for (int32_t slot = 0; slot < SlotCount; ++slot) {
        SCOPED_TRACE(testing::Message() << "slot " << slot);
        // The readings, the output arguments and the set-up exports, which
        // change nothing.
        test::ExpectPlaceholderAnswers(f, slot, PlaceholderFaults);
        EXPECT_EQ(f.DiagFunc3(slot, 1), 0);
        EXPECT_DOUBLE_EQ(f.Calibrate(slot, 0, 1, 2.0), 0.0);
        // Zero is expected whatever the channel: in range, negative, or 65536 + 3, whose low 16
        // bits alone would read as channel 3.
        for (int32_t channel : {0, 5, 31, -1, 65536 + 3}) {
            EXPECT_DOUBLE_EQ(f.GetSensorData(slot, channel), 0.0) << "channel " << channel;
            EXPECT_EQ(f.DiagFunc2(slot, channel), 0) << "channel " << channel;
        }
    }
}

TEST_F(Placeholder, OutputArgumentsAreLeftAloneOrZeroed) {
    const Exports& f = Fn();
    // Every element starts with a nonzero pattern, so a call that merely cleared the buffer would
    // fail the checks below just as one that stored readings would.
    std::array<double, 32> values;
    values.fill(Untouched);
    std::array<int16_t, 32> raw;
    raw.fill(0x5A5A);
    std::array<uint8_t, 128> bytes;
    bytes.fill(0xA5);
    f.GetAllSensors(2, values.data());
    f.DiagFunc1(2, raw.data());
    f.Diagnostic(2, 0, 0x10, 0x20, 8, bytes.data());
    EXPECT_TRUE(std::all_of(values.begin(), values.end(), [](double v) { return v == Untouched; }));
    EXPECT_TRUE(std::all_of(raw.begin(), raw.end(), [](int16_t v) { return v == 0x5A5A; }));
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](uint8_t v) { return v == 0xA5; }));

    // GetGageCal, unlike the three calls above, does write its outputs. Both start nonzero, so the
    // zeros can only come from the call.
    double gageValue = Untouched;
    int16_t gageWord = 77;
    f.GetGageCal(2, 0, &gageValue, &gageWord);
    EXPECT_DOUBLE_EQ(gageValue, 0.0);
    EXPECT_EQ(gageWord, 0);
}

// The status goes 0x0200, 0x0600, 0x0E00, then 0x0A00 once standby is switched off: each setter
// changes its own bit and keeps the others.
TEST_F(Placeholder, ModeBitsShowInStatusUntilResetBoard) {
    const Exports& f = Fn();
    constexpr int32_t slot = 9;
    f.SetHiSpeedMode(slot);
    EXPECT_EQ(f.GetStatusFlags(slot), HiSpeedOn);
    f.SetLoPwrStandby(slot, 2);  // any nonzero flag is on
    EXPECT_EQ(f.GetStatusFlags(slot), HiSpeedOn | LowPowerOn);
    f.SetReject50Hz(slot);
    EXPECT_EQ(f.GetStatusFlags(slot), HiSpeedOn | LowPowerOn | Reject50HzOn);
    f.SetLoPwrStandby(slot, 0);
    EXPECT_EQ(f.GetStatusFlags(slot), HiSpeedOn | Reject50HzOn);
    // Standby goes on again so that all three bits are set, 0x0E00, when the fault flags are read
    // and when the reset has to clear them.
    f.SetLoPwrStandby(slot, 1);
    EXPECT_EQ(f.GetFaultFlags(slot), PlaceholderFaults);

    // A mode bit belongs to one slot; a placeholder shared between slots would show it here.
    for (int32_t other = 0; other < SlotCount; ++other) {
        if (other != slot) {
            EXPECT_EQ(f.GetStatusFlags(other), 0) << "slot " << other;
        }
    }

    // The reset clears the mode bits but not the faults, which stay at 0x58 because the slot still
    // holds a placeholder.
    f.ResetBoard(slot);
    EXPECT_EQ(f.GetStatusFlags(slot), 0);
    EXPECT_EQ(f.GetFaultFlags(slot), PlaceholderFaults);
}

}  // namespace
}  // namespace pelmora::wintest
