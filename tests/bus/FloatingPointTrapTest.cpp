// The commands that carry doubles, on simulated boards, with the
// invalid-operation, division-by-zero and overflow exceptions unmasked as a
// host program may have them: Calibrate, the coefficients and the gage
// calibration value on a standard board, and the span, zero and coefficients
// of the alternate set.  No argument raises an exception, and each gives
// the safe answer the library has for it.
#include <array>
#include <cstring>
#include <vector>

#include "tests/bus/BusBench.h"
#include "src/board/CommandSet.h"
#include "src/convert/SensorTypeTable.h"
#include "src/convert/WireFormat.h"
#include "tests/support/FpTraps.h"
#include "tests/support/HostileDoubles.h"

namespace pelmora::test {
namespace {

using hostile::CountOf;
using hostile::WireReadBackOf;

constexpr uint32_t Base = 0x300;
constexpr int16_t GageType = 26;  // 1.0 per count

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class FloatingPointTraps : public BusBench {
protected:
    sim::BoardFirmware& Attached(int16_t type) { return AttachedPortBoard(type, Base + 0x10 * boardsPlaced++); }

private:
    uint32_t boardsPlaced = 0;
};

TEST_F(FloatingPointTraps, CalibrateSendsTheSaturatedCountOfEveryHostileValue) {
    sim::BoardFirmware& fw = Attached(213);
    for (const hostile::Double& h : hostile::Doubles) {
        SCOPED_TRACE(h.name);
        double word = 0.0;
        double wire = 0.0;
        std::array<int16_t, 2> sent{};
        EXPECT_TRUE(RunsWithoutFpTrap([&] {
            word = Calibrate(0, 1, 3, h.value);  // the board echoes the count as a word ...
            sent[0] = fw.LastCalibrate().count;
            wire = Calibrate(0, 1, 1, h.value);  // ... and as a WireFloat
            sent[1] = fw.LastCalibrate().count;
        }));
        EXPECT_EQ(sent, (std::array<int16_t, 2>{CountOf(h.kind), CountOf(h.kind)}));
        EXPECT_EQ(word, CountOf(h.kind));
        EXPECT_EQ(wire, CountOf(h.kind));
    }
    EXPECT_EQ(GetFaultFlags(0), 0u);
}

TEST_F(FloatingPointTraps, CoefficientsAndGageValuesOfEveryHostileValue) {
    sim::BoardFirmware& fw = Attached(213);
    for (const hostile::Double& h : hostile::Doubles) {
        SCOPED_TRACE(h.name);
        double readValue = -1.0;
        int16_t readWord = 0;
        fw.ClearLog();
        EXPECT_TRUE(RunsWithoutFpTrap([&] {
            SetCoefficients(0, 2, h.value, 1.0, h.value);
            SetGageCal(0, 3, h.value, 0x1234);  // compared with its read-back
            GetGageCal(0, 3, &readValue, &readWord);
        }));
        // The coefficient command: op | 2, then three WireFloats, read as
        // the library reads a WireFloat.
        const std::vector<uint8_t> sent = fw.Commands().at(0);
        ASSERT_EQ(sent.size(), 13u);
        const auto wireAt = [&](std::size_t at) {
            return DecodeWireFloat({sent[at], sent[at + 1], sent[at + 2], sent[at + 3]});
        };
        EXPECT_TRUE(SameBits(wireAt(1), WireReadBackOf(h.kind))) << wireAt(1);
        EXPECT_EQ(wireAt(5), 1.0);
        EXPECT_TRUE(SameBits(wireAt(9), WireReadBackOf(h.kind))) << wireAt(9);
        EXPECT_TRUE(SameBits(readValue, WireReadBackOf(h.kind))) << readValue;
        EXPECT_EQ(readWord, 0x1234);
    }
    EXPECT_EQ(GetFaultFlags(0), 0u);
}

TEST_F(FloatingPointTraps, ReadingsAtBothEndsOfTheCountsOnEveryCurve) {
    sim::BoardFirmware& fw = Attached(213);
    const std::array<int16_t, 4> types{42, 43, 29, 28};
    const std::array<int16_t, 4> raws{-32768, 32767, 0, -1};
    for (int16_t ch = 0; ch < 16; ++ch) {
        SetSensorType(0, ch, types[static_cast<std::size_t>(ch % 4)]);
        fw.Update([&](sim::BoardSettings& s) { s.RawCount(ch) = raws[static_cast<std::size_t>(ch / 4)]; });
    }
    std::array<double, 16> all{};
    std::array<double, 16> single{};
    EXPECT_TRUE(RunsWithoutFpTrap([&] {
        GetAllSensors(0, all.data());
        for (int16_t ch = 0; ch < 16; ++ch) single[static_cast<std::size_t>(ch)] = GetSensorData(0, ch);
    }));
    // Rows: the counts; columns: the sensor types.  The curves hold their
    // end values beyond their intervals (the top one 63/64 of the way along
    // the last segment); type 29 is 31 per count, type 28 0.125.
    constexpr double Expected[4][4] = {
        {-50.0, -40.0, -1015808.0, -4096.0},
        {69.79171752929688, 119.67574265898855, 1015777.0, 4095.875},
        {-50.0, -40.0, 0.0, 0.0},
        {-50.0, -40.0, -31.0, -0.125},
    };
    for (std::size_t ch = 0; ch < 16; ++ch) {
        EXPECT_NEAR(all[ch], Expected[ch / 4][ch % 4], 1e-9) << ch;
        EXPECT_EQ(single[ch], all[ch]) << ch;
    }
}

// Zero at raw 100 on a gage channel (gain 28 x 10000 = 280000, 1.0 per count).
TEST_F(FloatingPointTraps, SpanOfTheAlternateSetNeverDividesByZero) {
    struct Case {
        const char* name;
        int16_t rawAtSpan;
        int16_t span;
        std::array<int16_t, 2> gain;  // multiplier, mantissa
    };
    const Case cases[] = {
        {"reading equals zero", 100, 2000, {0, 0}},
        {"reading equals zero, span 0", 100, 0, {0, 0}},
        {"reading equals zero, negative span", 100, -32768, {0, 0}},
        // G = -1 / 7 x 280000 = -40000: the multiplier truncates to 0.
        {"multiplier 0", 107, -1, {0, 0}},
        // G = 32767 / 1 x 280000: the multiplier 279992 and the mantissa
        // 514049 keep their low 16 bits.
        {"largest gain", 101, 32767, {17848, -10239}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::BoardFirmware& fw = Attached(540);
        SetSensorType(0, 0, GageType);
        fw.Update([&](sim::BoardSettings& s) { s.RawCount(0) = 100; });
        EXPECT_TRUE(RunsWithoutFpTrap([&] {
            SetGageZero(0, 0);
            fw.Update([&](sim::BoardSettings& s) { s.RawCount(0) = c.rawAtSpan; });
            SetGageSpan(0, 0, c.span);
        }));
        EXPECT_EQ((std::array<int16_t, 2>{Record(0).gainMultiplier, Record(0).gainMantissa}), c.gain);
        EXPECT_EQ(fw.Channel(0).sensorParams, (std::array<int16_t, 3>{c.gain[0], c.gain[1], 350}));
        EXPECT_EQ(fw.Channel(0).tareValue, c.span);
        SetBoardAttr(0, 5, 0);
    }
}

TEST_F(FloatingPointTraps, AlternateSetCoefficientsOfEveryHostileValue) {
    sim::BoardFirmware& fw = Attached(541);
    for (const hostile::Double& h : hostile::Doubles) {
        SCOPED_TRACE(h.name);
        EXPECT_TRUE(RunsWithoutFpTrap([&] {
            SetCoefficients(0, 5, h.value, -2.5, h.value);
            Calibrate(0, 6, 3, h.value);
        }));
        EXPECT_EQ(fw.Channel(5).sensorParams, (std::array<int16_t, 3>{CountOf(h.kind), -2, CountOf(h.kind)}));
        EXPECT_EQ(fw.LastCalibrate().count, CountOf(h.kind));
    }
    EXPECT_EQ(GetFaultFlags(0), 0u);
}

}  // namespace
}  // namespace pelmora::test
